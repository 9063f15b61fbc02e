// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parallel-port device: the two registers the programmer uses. Each
// implementation is one small file (ppdev, direct I/O, the simulator).
// Calls are one register access each, carried out at once.

#include <cstdint>
#include <string>

class CPortDevice {
public:
    virtual ~CPortDevice() = default;

    // Data register: the eight output lines D0-D7.
    virtual void WriteData(std::uint8_t value) = 0;
    // Status register; the programmer reads bit 6 (0x40), the chip's data line.
    virtual std::uint8_t ReadStatus() = 0;

    // The first register access that failed, with its cause and the
    // device's name; empty while every access has worked. It stays until
    // the next run clears it: a port that failed once (an adapter
    // unplugged) cannot be trusted for the rest of that transfer.
    const std::string& Failure() const { return m_failure; }
    void ClearFailure() { m_failure.clear(); }
    // The latest access failed (PortWrite and PortReadBit clear this before
    // each access); a port that fails now and then can be asked again.
    bool LastAccessFailed() const { return m_lastAccessFailed; }

protected:
    // Marks the access under way as failed and keeps the first failure's
    // cause; later ones add nothing to it.
    void SetFailure(const std::string& cause)
    {
        m_lastAccessFailed = true;
        if (m_failure.empty())
            m_failure = cause;
    }

private:
    friend void PortWrite(int);
    friend int PortReadBit();

    std::string m_failure;
    bool m_lastAccessFailed = false;
};

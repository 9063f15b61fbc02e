// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parallel-port device: the two registers the programmer uses. Each
// implementation is one small file (ppdev, direct I/O, an FTDI adapter,
// the simulator).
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

    // A device that queues its accesses (a USB adapter, whose every round
    // trip costs a millisecond) takes a read here and fills *status by the
    // next Sync(); false: the device reads at once through ReadStatus.
    virtual bool QueueStatusRead(std::uint8_t* /*status*/) { return false; }
    // True for such a device: a read's answer then costs a round trip, and
    // the engine lets it travel with the accesses that follow it.
    virtual bool QueuesAccesses() const { return false; }
    // Every queued read answered; the accesses queued after the last read
    // may still be on their way to the lines, in order, ahead of any later
    // access (a pause the caller waits for waits for them first).
    virtual void Sync() {}
    // A pause of `ns` the caller is about to wait: a device that makes the
    // pause itself (as bytes at its own rate) returns true and the caller
    // does not wait; false: the caller waits, the device's queue sent.
    virtual bool TakePause(std::int64_t /*ns*/) { return false; }
    // Gives back what the device holds of its own before it is destroyed
    // (the simulated programmer's chip file); false when that could not be
    // kept, and the device has said why.
    virtual bool Release() { return true; }
    // The device as a user reads it, when it knows more than its setting
    // (an adapter's serial number); empty otherwise.
    virtual std::string Name() const { return {}; }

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
    friend void PortReadBitLater(int*);

    std::string m_failure;
    bool m_lastAccessFailed = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parallel port reached by x86 port I/O at a fixed base address: data at
// base, status at base + 1. Needs root or CAP_SYS_RAWIO; used only when
// asked for (NORVIK_PORT=io:BASE), for ports ppdev does not drive.
//
// The I/O permission belongs to the thread that opened the device and to
// threads it starts afterwards; other threads fault on the first access.

#include <memory>
#include <string>

#include "port/PortDevice.h"
#include "port/Wiring.h"

class CDirectIoPortDevice : public CPortDevice {
public:
    // Asks for access to the two registers. `base` is 1..0xFFFE. The
    // wiring's outputs are data lines, its PGD in a status line. On failure
    // returns null and a one-line cause in `error`.
    static std::unique_ptr<CDirectIoPortDevice> Open(unsigned base, std::string& error,
                                                     const SWiring& wiring = BoardWiring());

    // Gives the access back.
    ~CDirectIoPortDevice() override;
    CDirectIoPortDevice(const CDirectIoPortDevice&) = delete;
    CDirectIoPortDevice& operator=(const CDirectIoPortDevice&) = delete;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;

private:
    CDirectIoPortDevice(unsigned short base, const SWiring& wiring)
        : m_base(base), m_wiring(wiring), m_board(wiring == BoardWiring())
    {
    }

    unsigned short m_base;
    SWiring m_wiring;
    bool m_board;  // the board's row: the registers take the link's bytes as they are
};

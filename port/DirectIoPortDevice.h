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

class CDirectIoPortDevice : public CPortDevice {
public:
    // Asks for access to the two registers. `base` is 1..0xFFFE. On failure
    // returns null and a one-line cause in `error`.
    static std::unique_ptr<CDirectIoPortDevice> Open(unsigned base, std::string& error);

    // Gives the access back.
    ~CDirectIoPortDevice() override;
    CDirectIoPortDevice(const CDirectIoPortDevice&) = delete;
    CDirectIoPortDevice& operator=(const CDirectIoPortDevice&) = delete;

    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;

private:
    explicit CDirectIoPortDevice(unsigned short base) : m_base(base) {}

    unsigned short m_base;
};

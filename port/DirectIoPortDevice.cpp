// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/DirectIoPortDevice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/PortSyscalls.h"

namespace {

constexpr unsigned long kRegisters = 2; // data, status

std::string BaseText(unsigned base)
{
    char text[16];
    std::snprintf(text, sizeof text, "io:0x%X", base);
    return text;
}

} // namespace

std::unique_ptr<CDirectIoPortDevice> CDirectIoPortDevice::Open(unsigned base, std::string& error,
                                                               const SWiring& wiring)
{
    if (base < 1 || base > 0xFFFE) {
        error = BaseText(base) + ": base out of range — use 0x1 to 0xFFFE, e.g. io:0x378";
        return nullptr;
    }
    if (Sys().Ioperm(base, kRegisters, 1) != 0) {
        const int err = errno;
        if (err == EPERM)
            error = BaseText(base) + ": direct I/O needs root or CAP_SYS_RAWIO — "
                                     "use a ppdev device instead (unset NORVIK_PORT for /dev/parport0)";
        else if (err == ENOSYS)
            error = BaseText(base) + ": this system does not allow direct port I/O — "
                                     "use a ppdev device instead (unset NORVIK_PORT for /dev/parport0)";
        else
            error = BaseText(base) + ": ioperm: " + std::strerror(err);
        return nullptr;
    }
    error.clear();
    return std::unique_ptr<CDirectIoPortDevice>(new CDirectIoPortDevice(static_cast<unsigned short>(base), wiring));
}

CDirectIoPortDevice::~CDirectIoPortDevice() { Sys().Ioperm(m_base, kRegisters, 0); }

void CDirectIoPortDevice::WriteData(std::uint8_t value)
{
    Sys().Outb(m_board ? value : WiringLines(m_wiring, value), m_base);
}

std::uint8_t CDirectIoPortDevice::ReadStatus()
{
    const std::uint8_t status = Sys().Inb(static_cast<unsigned short>(m_base + 1));
    return m_board ? status : WiringStatus(m_wiring, status);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/PpdevPortDevice.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/ppdev.h> // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>

#include "port/PortSyscalls.h"

namespace {

std::string OpenCause(const std::string& path, int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return path + ": " + std::strerror(err) +
               " — add yourself to group lp (sudo adduser $USER lp), then log in again";
    case ENOENT:
        return path + ": no such device — load the ppdev module (sudo modprobe ppdev) "
                      "or set NORVIK_PORT=sim:chip=$HOME/.local/state/norvik/sim-chip.hex for the simulated "
                      "programmer, whose chip lasts between commands";
    case ENXIO:
    case ENODEV:
        return path + ": " + std::strerror(err) +
               " — no parallel port behind this device; check the port is enabled "
               "or set NORVIK_PORT to another port";
    default:
        return path + ": " + std::strerror(err);
    }
}

std::string ClaimCause(const std::string& path, const char* call, int err)
{
    switch (err) {
    case EBUSY:
        return path + ": the port is in use by another program — close it and try again";
    case ENXIO:
        // The kernel refuses an exclusive claim with ENXIO, not EBUSY, while
        // another driver (usually the printer driver lp) or program holds
        // the port.
        return path + ": the port is held by another driver or program (usually the printer driver lp) — "
                      "unload it (sudo rmmod lp) or close the program, and try again";
    case ENOTTY:
        return path + ": not a parallel-port device — use a ppdev device such as /dev/parport0";
    default:
        return path + ": " + call + ": " + std::strerror(err);
    }
}

} // namespace

std::unique_ptr<CPpdevPortDevice> CPpdevPortDevice::Open(const std::string& path, std::string& error,
                                                         const SWiring& wiring)
{
    const PortSyscalls& sys = Sys();
    const int fd = sys.Open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = OpenCause(path, errno);
        return nullptr;
    }
    // PPEXCL must come before PPCLAIM: it only marks how the claim registers.
    const char* call = "PPEXCL";
    int rc = sys.Ioctl(fd, PPEXCL, nullptr);
    if (rc == 0) {
        call = "PPCLAIM";
        rc = sys.Ioctl(fd, PPCLAIM, nullptr);
    }
    if (rc != 0) {
        const int err = errno;
        sys.Close(fd);
        error = ClaimCause(path, call, err);
        return nullptr;
    }
    error.clear();
    return std::unique_ptr<CPpdevPortDevice>(new CPpdevPortDevice(fd, path, wiring));
}

CPpdevPortDevice::~CPpdevPortDevice()
{
    const PortSyscalls& sys = Sys();
    sys.Ioctl(m_fd, PPRELEASE, nullptr);
    sys.Close(m_fd);
}

void CPpdevPortDevice::Refused(const char* call, const char* what)
{
    const int err = errno;
    SetFailure(m_path + ": " + what + " failed (" + call + ": " + std::strerror(err) + ")");
}

void CPpdevPortDevice::WriteData(std::uint8_t value)
{
    unsigned char byte = m_board ? value : WiringLines(m_wiring, value);
    if (Sys().Ioctl(m_fd, PPWDATA, &byte) != 0)
        Refused("PPWDATA", "writing the data lines");
}

std::uint8_t CPpdevPortDevice::ReadStatus()
{
    unsigned char status = 0;
    if (Sys().Ioctl(m_fd, PPRSTATUS, &status) != 0) {
        Refused("PPRSTATUS", "reading the status lines");
        return 0;
    }
    return m_board ? status : WiringStatus(m_wiring, status);
}

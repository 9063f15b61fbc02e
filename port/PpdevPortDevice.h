// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parallel port through the kernel's ppdev driver (/dev/parportN). Needs
// no root: membership of the device's group (lp) is enough.

#include <memory>
#include <string>

#include "port/PortDevice.h"
#include "port/Wiring.h"

class CPpdevPortDevice : public CPortDevice {
public:
    // Opens `path` and claims the port exclusively, so no printer driver or
    // other program can toggle the lines mid-transfer. The wiring's outputs
    // are data lines, its PGD in a status line. On failure returns null and
    // a one-line cause (what happened and what to do) in `error`.
    static std::unique_ptr<CPpdevPortDevice> Open(const std::string& path, std::string& error,
                                                  const SWiring& wiring = BoardWiring());

    // Releases the claim and closes the device.
    ~CPpdevPortDevice() override;
    CPpdevPortDevice(const CPpdevPortDevice&) = delete;
    CPpdevPortDevice& operator=(const CPpdevPortDevice&) = delete;

    // A refused ioctl (the adapter unplugged, the port taken away) is kept
    // as the device's failure; a failed read returns 0.
    void WriteData(std::uint8_t value) override;
    std::uint8_t ReadStatus() override;

private:
    CPpdevPortDevice(int fd, std::string path, const SWiring& wiring)
        : m_fd(fd), m_path(std::move(path)), m_wiring(wiring), m_board(wiring == BoardWiring())
    {
    }
    void Refused(const char* call, const char* what);

    int m_fd;
    std::string m_path;
    SWiring m_wiring;
    bool m_board;  // the board's row: the registers take the link's bytes as they are
};

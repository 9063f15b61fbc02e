// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gets the program access to the parallel port and gives it back.
//
// The port is chosen by NORVIK_PORT, read once at construction:
//   unset or empty   /dev/parport0 through ppdev
//   /dev/...         that ppdev device
//   io:BASE          direct I/O at BASE (0x378 or 888), needs CAP_SYS_RAWIO
//   ftdi[:OPTIONS]   an FTDI adapter in bit-bang mode (port/FtdiPortDevice.h)
//   sim[:OPTIONS]    the simulated programmer
// and NORVIK_TIMING, when set, applies a timing profile (programmer/Timing.h)
// before the port is opened.

#include <memory>
#include <optional>
#include <string>

#include "base/Types.h"
#include "port/PortDevice.h"

// A port opened from a setting in NORVIK_PORT's form, the environment
// unread: `device` and nothing else on success; else the cause, and
// `badSetting` when the setting itself (or the simulated programmer's chip
// file) was at fault rather than a port driver. `virtualClock`: the
// simulated programmer asked for simulated time, which the caller switches
// on for the whole program.
struct SOpenedPort {
    std::unique_ptr<CPortDevice> device;
    std::string cause;
    bool badSetting = false;
    bool virtualClock = false;
};
// `origin` names where the setting came from, as the cause quotes it
// ("NORVIK_PORT=", "--port ").
SOpenedPort OpenPortSetting(const std::string& setting, const std::string& origin);
// The port a setting names, as a user reads it: "/dev/parport0" for "".
std::string PortSettingName(const std::string& setting);
// What a user is told when the port a setting names could not be opened:
// the cause, then, unless the setting itself was at fault, what to check for
// that kind of port (a ppdev device, direct I/O). In the run's language,
// lines joined by CR LF; the window shows it as its box, the tool as its
// lines.
std::string PortFailureText(const std::string& setting, const std::string& cause, bool badSetting);

// Where ftdi settings find their adapters: libftdi's USB bus unless a test
// installs another. Returns the factory it replaces.
class CFtdiBus;
using FtdiBusFactory = std::unique_ptr<CFtdiBus> (*)();
FtdiBusFactory SetFtdiBusFactory(FtdiBusFactory factory);

// Gives back a device OpenPortSetting opened; false when it was the
// simulated programmer and its chip could not be kept (it has said why).
bool ReleasePortDevice(std::unique_ptr<CPortDevice>& device);

class CGiveIoLoader {
public:
    // 1 while the process holds a port claim it must give back.
    BOOL m_bInstalled;
    // 1 exactly when Device() is the claimed device, ready for use.
    BOOL m_bReady;

    // Clears both flags, then loads (ToggleDriver) and ignores the result.
    CGiveIoLoader();
    // Unloads if still installed.
    ~CGiveIoLoader();
    CGiveIoLoader(const CGiveIoLoader&) = delete;
    CGiveIoLoader& operator=(const CGiveIoLoader&) = delete;

    // Unloads when installed, loads otherwise. Returns 1 when a load left the
    // port usable or an unload gave the port back with all it held kept, 0
    // on failure. A failed load keeps its cause in Cause(), for the program
    // to tell. A failed unload has still given the port back: it is the
    // simulated programmer's chip, whose file could not be saved (the
    // simulator has said why).
    BOOL ToggleDriver();

    // TRUE when an unload in this process (a destructor's included) has
    // failed since the last call, which clears it. A program asks before it
    // exits, so that its exit status tells of the lost chip.
    static BOOL TakeReleaseFailure();

    // Why the last load failed; empty after a successful one.
    const std::string& Cause() const { return m_cause; }
    // TRUE when the last load failed on the value of NORVIK_PORT or
    // NORVIK_TIMING itself, before any device was tried, or on the chip file
    // the simulated programmer was given: no port driver was involved, and
    // the cause alone tells the user what to fix.
    BOOL BadSetting() const { return m_bBadSetting; }
    // PortFailureText of the last failed load.
    std::string FailureText() const { return PortFailureText(m_setting, m_cause, m_bBadSetting); }
    // The port as NORVIK_PORT names it ("/dev/parport0" when unset), or as
    // the device names itself (an adapter with its serial number).
    std::string PortName() const;
    // The device held while installed, else null.
    CPortDevice* Device() const { return m_device.get(); }

private:
    BOOL Load();
    BOOL Unload();

    std::string m_setting; // NORVIK_PORT as read at construction
    std::optional<std::string> m_timing; // NORVIK_TIMING, when set
    BOOL m_bBadSetting = FALSE;
    std::unique_ptr<CPortDevice> m_device;
    std::string m_cause;
};

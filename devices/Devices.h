// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The devices a port setting names, from one registry of kinds:
//   empty            /dev/parport0 through ppdev
//   /dev/...         that ppdev device
//   io:BASE          direct I/O at BASE (0x378 or 888), needs CAP_SYS_RAWIO
//   ftdi[:OPTIONS]   an FTDI adapter in bit-bang mode (port/FtdiPortDevice.h)
//   sim[:OPTIONS]    the simulated programmer (sim/SimPortDevice.h)
// Each device is given its wiring (port/Wiring.h); the board's row unless
// the setting gives another.

#include <memory>
#include <string>

#include "devices/Settings.h"
#include "port/PortDevice.h"

// A device opened from a port setting: `device` and nothing else on
// success; else the cause, and `badSetting` when the setting itself (or the
// simulated programmer's chip file) was at fault rather than a port driver.
// `virtualClock`: the simulated programmer asked for simulated time, which
// the caller switches on for the whole program.
struct SOpenedDevice {
    std::unique_ptr<CPortDevice> device;
    std::string cause;
    bool badSetting = false;
    bool virtualClock = false;
};

// Opens the device a resolved port setting names; the cause quotes the
// setting as `port.where` names it.
SOpenedDevice OpenDevice(const SSetting& port);
// Gives back a device OpenDevice opened and destroys it; false when it
// could not keep what it held (a simulated chip whose file could not be
// saved: the simulator has said why).
bool ReleaseDevice(std::unique_ptr<CPortDevice>& device);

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

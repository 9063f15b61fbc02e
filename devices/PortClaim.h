// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device a program drives for its run: opened from its resolved port
// setting, given back when the run ends.

#include <memory>
#include <string>

#include "devices/Devices.h"

class CPortClaim {
public:
    CPortClaim() = default;
    // Gives the device back if it is still held.
    ~CPortClaim();
    CPortClaim(const CPortClaim&) = delete;
    CPortClaim& operator=(const CPortClaim&) = delete;

    // Opens the device `port` names, after giving back one still held. True
    // when it is ready for use; else Cause() says why. Simulated time that
    // the simulated programmer asks for is switched on for the program.
    bool Open(const SSetting& port);
    // Gives the device back. False when it could not keep what it held: the
    // simulated programmer's chip, whose file could not be saved (the
    // simulator has said why); the device is given back all the same.
    bool Release();

    // TRUE when a release in this process (a destructor's included) has
    // failed since the last call, which clears it. A program asks before it
    // exits, so that its exit status tells of the lost chip.
    static bool TakeReleaseFailure();

    bool Ready() const { return m_device != nullptr; }
    // The device held, else null.
    CPortDevice* Device() const { return m_device.get(); }
    // Why the last open failed; empty after one that worked.
    const std::string& Cause() const { return m_cause; }
    // The last open failed on the setting itself, or on the chip file the
    // simulated programmer was given: no port driver was involved, and the
    // cause alone tells the user what to fix.
    bool BadSetting() const { return m_badSetting; }
    // PortFailureText of the last failed open.
    std::string FailureText() const { return PortFailureText(m_setting, m_cause, m_badSetting); }
    // The port as its setting names it ("/dev/parport0" for the default), or
    // as the device names itself (an adapter with its serial number).
    std::string PortName() const;

private:
    std::string m_setting;
    std::unique_ptr<CPortDevice> m_device;
    std::string m_cause;
    bool m_badSetting = false;
};

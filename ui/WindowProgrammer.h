// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer the window's commands drive: the session the application
// opened at start-up, or one over a test's device. Bound for a scope; the
// one it replaced comes back after it.

#include <memory>
#include <string>

#include "base/CString.h"
#include "base/ScopedHook.h"
#include "port/PortDevice.h"
#include "programmer/Parts.h"
#include "programmer/ProgrammerSession.h"

struct SCommandPort {
    // A device its owner opened and set idle (a test's simulator): the
    // commands drive it through a session of their own that leaves the lines
    // as they are when it opens and closes.
    SCommandPort(CPortDevice* d = nullptr, std::string n = "the port", SPartChoice p = {}, std::string why = {});
    // The application's session.
    SCommandPort(CProgrammerSession& s, SPartChoice p);

    std::shared_ptr<CProgrammerSession> session;  // null: none
    std::string name;         // as the user chose the port ("/dev/parport0", "sim:...")
    SPartChoice part;         // the chip the user said is in it
    std::string unavailable;  // with no session: why the port could not be had
};

// Binds `port`; returns the one it replaces.
SCommandPort SetCommandPort(SCommandPort port);

using CCommandPortBinding = fw::ScopedHook<SetCommandPort>;

// The session bound, or null when there is none, its name and the part.
CProgrammerSession* CommandSession();
const std::string& CommandPortName();
const SPartChoice& CommandPortPart();
const std::string& CommandPortUnavailable();

// What the window says when it has no port: `cause` (the device's words,
// kNoPortOpen when empty), then that images can still be opened and edited,
// and how to choose a port.
CString NoPortText(const std::string& cause);

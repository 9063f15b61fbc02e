// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port device the document's commands drive: the one the application
// claimed at start-up, or a test's. Bound for a scope; the device it
// replaced comes back after it.

#include <string>

#include "framework/CString.h"
#include "framework/ScopedHook.h"
#include "port/PortDevice.h"
#include "programmer/Parts.h"

struct SCommandPort {
    SCommandPort(CPortDevice* d = nullptr, std::string n = "the port", SPartChoice p = {}, std::string why = {})
        : device(d), name(std::move(n)), part(p), unavailable(std::move(why))
    {
    }
    CPortDevice* device;      // null: none
    std::string name;         // as the user chose the port ("/dev/parport0", "sim:...")
    SPartChoice part;         // the chip the user said is in it
    std::string unavailable;  // with no device: why the port could not be had
};

// Binds `port`; returns the one it replaces.
SCommandPort SetCommandPort(SCommandPort port);

using CCommandPortBinding = fw::ScopedHook<SetCommandPort>;

// The device bound, or null when there is none, its name and the part.
CPortDevice* CommandPort();
const std::string& CommandPortName();
const SPartChoice& CommandPortPart();
const std::string& CommandPortUnavailable();

// What the window says when it has no port: `cause` (the device's words,
// kNoPortOpen when empty), then that images can still be opened and edited,
// and how to choose a port.
CString NoPortText(const std::string& cause);

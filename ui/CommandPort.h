#pragma once
// The port device the document's commands drive: the one the application
// claimed at start-up, or a test's. Bound for a scope; the device it
// replaced comes back after it.

#include <string>

#include "framework/ScopedHook.h"
#include "port/PortDevice.h"

struct SCommandPort {
    SCommandPort(CPortDevice* d = nullptr, std::string n = "the port") : device(d), name(std::move(n)) {}
    CPortDevice* device;  // null: none
    std::string name;     // as the user chose the port ("/dev/parport0", "sim:...")
};

// Binds `port`; returns the one it replaces.
SCommandPort SetCommandPort(SCommandPort port);

using CCommandPortBinding = fw::ScopedHook<SetCommandPort>;

// The device bound, or null when there is none, and its name.
CPortDevice* CommandPort();
const std::string& CommandPortName();

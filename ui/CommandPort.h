#pragma once
// The port device the document's commands drive: the one the application
// claimed at start-up, or a test's. Bound for a scope; the device it
// replaced comes back after it.

#include "framework/ScopedHook.h"
#include "port/PortDevice.h"

// Binds `device` (null: none); returns the one it replaces.
CPortDevice* SetCommandPort(CPortDevice* device);

using CCommandPortBinding = fw::ScopedHook<SetCommandPort>;

// The device bound, or null when there is none.
CPortDevice* CommandPort();

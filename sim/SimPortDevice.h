#pragma once
// The simulated programmer with a software PIC16C84, reached only through
// the port-device interface.
//
// Options (NORVIK_PORT=sim:OPT,OPT,...): chip=PATH, clock=virtual, nochip,
// protect, stuck=ADDR.

#include <memory>
#include <string>

#include "programmer/PortDevice.h"

class CSimPortDevice;

// Parses the options text (what follows "sim:", may be empty) and builds the
// device. On bad options returns null and a one-line cause in `error`.
std::unique_ptr<CSimPortDevice> CreateSimPortDevice(const std::string& options, std::string& error);

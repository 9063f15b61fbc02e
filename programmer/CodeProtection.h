// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Removes the chip's code protection with Microchip's disable sequence,
// which erases the whole program memory and data EEPROM.

#include <string>

#include "port/PortDevice.h"
#include "programmer/Parts.h"

// Runs `part`'s sequence on `port` and leaves the lines idle. It reads nothing
// back: returns the port's failure (its name and cause) when an access
// failed on the way, else an empty text.
std::string RemoveCodeProtection(CPortDevice& port, const SPart& part);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Removes the chip's code protection with Microchip's disable sequence,
// which erases the whole program memory and data EEPROM.

#include <optional>

#include "port/PortDevice.h"
#include "programmer/Failure.h"
#include "programmer/Parts.h"

// Runs `part`'s sequence on `port` and leaves the lines idle. It reads nothing
// back: the port's failure when an access failed on the way.
std::optional<SFailure> RemoveCodeProtection(CPortDevice& port, const SPart& part);

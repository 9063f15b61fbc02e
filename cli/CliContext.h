// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every command of norvik-cli is handed: its arguments and the global
// options' choices.

#include <string>
#include <vector>

#include "devices/Settings.h"
#include "programmer/Parts.h"

struct SCommandLine;

using Args = std::vector<std::string>;

// What the global options chose for every command.
struct Context {
    SPartChoice part;       // --part, else NORVIK_PART, else the default
    bool partNamed = false; // by --part or NORVIK_PART
    SSetting port;          // NORVIK_PORT, else the default
    SSetting timing;        // --timing (applied already), else NORVIK_TIMING
    const SCommandLine* line = nullptr;  // the command's options, read against the one table
    bool json = false;      // --json: one JSON object on stdout, nothing else there
};

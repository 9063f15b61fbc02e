// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// norvik-cli batch: a production station. For each port, a station in a
// thread of its own waits for a chip (the probe's check), writes the image
// with a serial number put in, logs the result and waits for the chip to
// be taken out, then for the next.

#include "cli/CliContext.h"

// The command's line in norvik-cli --help.
extern const char kBatchSynopsis[];

int CmdBatch(const Args& args, const Context& context);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// norvik-cli: the program's command-line face. Runs without a display.

// Exit statuses.
enum CliExit : int {
    kExitOk = 0,
    kExitFileError = 1,   // a file could not be opened or saved; a verify error; no chip answered
    kExitUsage = 2,
    kExitNoPort = 3,      // no port access, or the port failed during the command
    // Stopped by a signal: 128 + its number (CStopOnSignals::ExitStatus).
};

int RunCli(int argc, char** argv);

#pragma once
// norvik-cli: the program's command-line face. Runs without a display.

// Exit statuses.
enum CliExit : int {
    kExitOk = 0,
    kExitFileError = 1,   // a file could not be opened or saved; also a verify error
    kExitUsage = 2,
    kExitNoPort = 3,
    kExitInterrupted = 130,
};

int RunCli(int argc, char** argv);

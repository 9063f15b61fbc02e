// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals that could end a program in the middle of a save.
//
// InstallSaveSignals, called as a program starts: SIGXFSZ is ignored, so a
// write past a file-size limit fails with EFBIG and the save reports it
// instead of the process dying with the user's work; SIGHUP, SIGINT and
// SIGTERM still end the program as by default, but first remove the
// temporary file of a save in progress. A signal the program was started
// with ignored (nohup) stays ignored. A handler installed later (the
// command-line tool's stop request during a transfer) takes over until it
// puts this one back.

#include <csignal>

namespace fw {

void InstallSaveSignals();

// A save's temporary file, for the handler to remove. MarkTemporary returns
// the slot to give UnmarkTemporary, or -1 when none is free.
int MarkTemporary(const char* path);
void UnmarkTemporary(int slot);

// Holds SIGHUP, SIGINT and SIGTERM back while it lives, so a temporary file
// is created and marked with no signal in between; one that came meanwhile
// is taken when it ends.
class CSaveSignalsHeld {
public:
    CSaveSignalsHeld();
    ~CSaveSignalsHeld();
    CSaveSignalsHeld(const CSaveSignalsHeld&) = delete;
    CSaveSignalsHeld& operator=(const CSaveSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

} // namespace fw

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A request to stop a running transfer at the next word boundary, safe to
// raise from a signal handler, and the signals that raise it.

#include <csignal>

// Raises the request; `signal` is the signal that asked, 0 for none.
void RequestTransferStop(int signal = 0);
bool TransferStopRequested();
// The signal that raised the request, 0 when none did (or no request).
int TransferStopSignal();
void ClearTransferStop();

// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT raise the stop request
// instead of ending the process, so that a run ends at a word boundary with
// the lines idle and the port released; the dispositions it replaced come
// back after it. It clears any earlier request when it starts.
class CStopOnSignals {
public:
    CStopOnSignals();
    ~CStopOnSignals();
    CStopOnSignals(const CStopOnSignals&) = delete;
    CStopOnSignals& operator=(const CStopOnSignals&) = delete;

    // The exit status for a process a signal stopped: 128 + its number.
    static int ExitStatus(int signal) { return 128 + signal; }

private:
    struct sigaction m_old[4];
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/SaveSignals.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// Read by the handler, so a fixed buffer and a flag: a slot's path is
// complete before its flag is set and is not changed while it is set.
struct Slot {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
};
// One save at a time in practice; a few more for a save made while another
// is open (the simulated chip's file).
Slot g_slots[4];

extern "C" void RemoveTemporariesAndEnd(int sig)
{
    for (const Slot& slot : g_slots)
        if (slot.used)
            ::unlink(slot.path);
    // SA_RESETHAND has put the default action back; the signal, held while
    // this handler runs, ends the program as it would have once it returns.
    ::raise(sig);
}

sigset_t EndingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kEndingSignals)
        sigaddset(&set, sig);
    return set;
}

} // namespace

namespace fw {

void InstallSaveSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = RemoveTemporariesAndEnd;
    sa.sa_mask = EndingSignals();
    sa.sa_flags = SA_RESETHAND;
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(sig, &sa, nullptr);
    }
}

int MarkTemporary(const char* path)
{
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;  // no such name was ever created: open refuses it
    for (int i = 0; i < int(std::size(g_slots)); ++i) {
        Slot& slot = g_slots[i];
        if (slot.used)
            continue;
        std::memcpy(slot.path, path, length + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return i;
    }
    return -1;
}

void UnmarkTemporary(int slot)
{
    if (slot >= 0 && slot < int(std::size(g_slots)))
        g_slots[slot].used = 0;
}

CSaveSignalsHeld::CSaveSignalsHeld()
{
    const sigset_t set = EndingSignals();
    sigprocmask(SIG_BLOCK, &set, &m_previous);
}

CSaveSignalsHeld::~CSaveSignalsHeld() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }

} // namespace fw

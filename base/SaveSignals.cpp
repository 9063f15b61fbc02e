// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SaveSignals.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// Read by the handler, so a fixed buffer and a flag: a slot's path is
// complete before its flag says so and is not changed while it does. The
// flag is a lock-free atomic, so that saves in several threads (the batch's
// stations) each claim a slot of their own and the handler may read it.
enum : int { kFree = 0, kFilling = 1, kMarked = 2 };
struct Slot {
    std::atomic<int> state;
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
// A save per batch station at once, and one made while another is open
// (the simulated chip's file).
Slot g_slots[64];

extern "C" void RemoveTemporariesAndEnd(int sig)
{
    for (const Slot& slot : g_slots)
        if (slot.state.load() == kMarked)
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
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(slot.path, path, length + 1);
        slot.state.store(kMarked);
        return i;
    }
    return -1;
}

void UnmarkTemporary(int slot)
{
    if (slot >= 0 && slot < int(std::size(g_slots)))
        g_slots[slot].state.store(kFree);
}

// The calling thread's mask: the save runs in whichever thread saves.
CSaveSignalsHeld::CSaveSignalsHeld()
{
    const sigset_t set = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

CSaveSignalsHeld::~CSaveSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

} // namespace fw

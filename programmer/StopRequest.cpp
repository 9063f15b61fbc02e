// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/StopRequest.h"

#include <atomic>
#include <iterator>
#include <type_traits>

namespace {

std::atomic<bool> g_stop{false};
std::atomic<int> g_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "raised from a signal handler");

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RaiseStopOnSignal(int signal) { RequestTransferStop(signal); }

} // namespace

void RequestTransferStop(int signal)
{
    if (signal != 0)
        g_signal.store(signal, std::memory_order_relaxed);
    g_stop.store(true, std::memory_order_relaxed);
}

bool TransferStopRequested() { return g_stop.load(std::memory_order_relaxed); }

int TransferStopSignal() { return g_stop.load(std::memory_order_relaxed) ? g_signal.load(std::memory_order_relaxed) : 0; }

void ClearTransferStop()
{
    g_stop.store(false, std::memory_order_relaxed);
    g_signal.store(0, std::memory_order_relaxed);
}

CStopOnSignals::CStopOnSignals() : m_old{}
{
    static_assert(std::size(kStopSignals) == std::extent_v<decltype(m_old)>);
    ClearTransferStop();
    struct sigaction sa {};
    sa.sa_handler = RaiseStopOnSignal;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &sa, &m_old[i]);
}

CStopOnSignals::~CStopOnSignals()
{
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &m_old[i], nullptr);
}

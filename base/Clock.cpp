// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <utility>

#include <sched.h>
#include <sys/prctl.h>

#include "base/Trace.h"

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<std::int64_t> g_virtualNs{0};

std::int64_t RealMonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The kernel wakes a sleeper some microseconds to tens of microseconds
// after the time asked for, and a yield can hand the processor to another
// thread for longer still; over thousands of pauses that adds up to
// percents. So a pause sleeps to an absolute time a margin before its
// deadline and spins on the clock for the rest, which ends it within a
// clock read of the deadline. The margin follows the wake-up latency seen:
// it rises at once to a late wake-up and comes down slowly, so that nearly
// every wake-up comes early, while the spin, which costs processor time,
// stays short. Each thread keeps its own margin, as each run paces its own
// port.
constexpr std::int64_t kMarginReserveNs = 15'000;
constexpr std::int64_t kMarginMinNs = 20'000;
constexpr std::int64_t kMarginMaxNs = 300'000;
thread_local std::int64_t g_wakeMarginNs = 60'000;
thread_local fw::PauseTaker t_pauseTaker = nullptr;

// Tells the processor it is in a spin, where it has an instruction for it.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

void SleepUntil(std::int64_t deadlineNs)
{
    const std::int64_t early = deadlineNs - g_wakeMarginNs;
    if (early > RealMonotonicNs()) {
        const timespec wake{time_t(early / 1'000'000'000), long(early % 1'000'000'000)};
        // An absolute deadline survives signals (EINTR) without drifting.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
        const std::int64_t wanted = std::clamp(RealMonotonicNs() - early + kMarginReserveNs, kMarginMinNs, kMarginMaxNs);
        g_wakeMarginNs = wanted >= g_wakeMarginNs ? wanted : g_wakeMarginNs - (g_wakeMarginNs - wanted) / 32;
    }
    while (RealMonotonicNs() < deadlineNs)
        SpinPause();
}

} // namespace

namespace fw {

std::int64_t MonotonicNs()
{
    return g_virtual.load(std::memory_order_relaxed) ? g_virtualNs.load(std::memory_order_relaxed)
                                                     : RealMonotonicNs();
}

bool SetVirtualClock(bool on)
{
    const bool previous = g_virtual.load();
    if (on && !previous)
        g_virtualNs.store(RealMonotonicNs());
    g_virtual.store(on);
    return previous;
}

bool IsVirtualClock() { return g_virtual.load(); }

void AdvanceVirtualClock(std::int64_t ns)
{
    if (g_virtual.load(std::memory_order_relaxed))
        g_virtualNs.fetch_add(ns, std::memory_order_relaxed);
}

PauseTaker SetThreadPauseTaker(PauseTaker taker) { return std::exchange(t_pauseTaker, taker); }

void LowerTimerSlack()
{
    // The default 50 us slack is harmless for 1 ms waits, but the 1 ns slack
    // keeps the sum of thousands of pauses close to what the protocol asks.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

} // namespace fw

void Sleep(unsigned ms)
{
    fw::TraceSleep(ms);
    if (t_pauseTaker && t_pauseTaker(std::int64_t(ms) * 1'000'000))
        return;
    if (fw::IsVirtualClock()) {
        fw::AdvanceVirtualClock(std::int64_t(ms) * 1'000'000);
        return;
    }
    if (ms == 0) {
        sched_yield();
        return;
    }
    SleepUntil(RealMonotonicNs() + std::int64_t(ms) * 1'000'000);
}

void ShortPause(std::int64_t ns)
{
    if (ns <= 0)
        return;
    fw::TraceShortPause(ns);
    if (t_pauseTaker && t_pauseTaker(ns))
        return;
    if (fw::IsVirtualClock()) {
        fw::AdvanceVirtualClock(ns);
        return;
    }
    const std::int64_t deadline = RealMonotonicNs() + ns;
    while (RealMonotonicNs() < deadline)
        SpinPause();
}

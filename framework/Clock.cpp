#include "framework/Clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

#include <sched.h>
#include <sys/prctl.h>

#include "framework/Trace.h"

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<std::int64_t> g_virtualNs{0};

std::int64_t RealMonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The kernel wakes a sleeper some tens of microseconds after its deadline,
// which over thousands of 1 ms pauses adds up to several percent. So sleep
// until a little before the deadline, by the wake-up latency seen so far,
// and yield the processor for the rest. The estimate follows the observed
// latency and keeps a small reserve, so that most wake-ups come early.
// Each thread keeps its own estimate, as each run paces its own port.
thread_local std::int64_t g_wakeLatencyNs = 50'000;
constexpr std::int64_t kLatencyReserveNs = 10'000;
constexpr std::int64_t kLatencyMaxNs = 300'000;

void SleepUntil(std::int64_t deadlineNs)
{
    const std::int64_t early = deadlineNs - g_wakeLatencyNs - kLatencyReserveNs;
    if (early > RealMonotonicNs()) {
        const timespec wake{time_t(early / 1'000'000'000), long(early % 1'000'000'000)};
        // An absolute deadline survives signals (EINTR) without drifting.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
        const std::int64_t latency = std::min(RealMonotonicNs() - early, kLatencyMaxNs);
        g_wakeLatencyNs += (latency - g_wakeLatencyNs) / 8;
    }
    while (RealMonotonicNs() < deadlineNs)
        sched_yield();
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
    if (fw::IsVirtualClock()) {
        fw::AdvanceVirtualClock(ns);
        return;
    }
    const std::int64_t deadline = RealMonotonicNs() + ns;
    while (RealMonotonicNs() < deadline) {
    }
}

#include "framework/Clock.h"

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

} // namespace

namespace fw {

std::int64_t MonotonicNs()
{
    return g_virtual.load(std::memory_order_relaxed) ? g_virtualNs.load(std::memory_order_relaxed)
                                                     : RealMonotonicNs();
}

void SetVirtualClock(bool on)
{
    if (on && !g_virtual.load())
        g_virtualNs.store(RealMonotonicNs());
    g_virtual.store(on);
}

bool IsVirtualClock() { return g_virtual.load(); }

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
    if (g_virtual.load(std::memory_order_relaxed)) {
        g_virtualNs.fetch_add(std::int64_t(ms) * 1'000'000, std::memory_order_relaxed);
        return;
    }
    if (ms == 0) {
        sched_yield();
        return;
    }
    // An absolute deadline survives signals (EINTR) without drifting.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += long(ms % 1000) * 1'000'000;
    if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

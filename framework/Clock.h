#pragma once
// Time for the programming protocol. All device timing rests on Sleep; a
// test or the simulator can make the clock virtual, so that Sleep advances
// simulated time at once instead of waiting.

#include <cstdint>

namespace fw {

// Monotonic time in nanoseconds: CLOCK_MONOTONIC, or the virtual clock's time.
std::int64_t MonotonicNs();

// Switches between real and virtual time. The virtual clock starts at the
// real clock's current reading and then moves only through Sleep.
void SetVirtualClock(bool on);
bool IsVirtualClock();

// Lowers the process's timer slack so that short sleeps overshoot little.
// Called once at program start.
void LowerTimerSlack();

} // namespace fw

// Sleep(0) gives up the processor (sched_yield); Sleep(n) waits at least n ms.
// Every call is recorded in the port trace as "S n".
void Sleep(unsigned ms);

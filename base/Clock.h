// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time for the programming protocol. All device timing rests on Sleep; a
// test or the simulator can make the clock virtual, so that Sleep advances
// simulated time at once instead of waiting.

#include <cstdint>

namespace fw {

// Monotonic time in nanoseconds: CLOCK_MONOTONIC, or the virtual clock's time.
std::int64_t MonotonicNs();

// Switches between real and virtual time; returns the setting it replaces.
// The virtual clock starts at the real clock's current reading and then
// moves only through Sleep, ShortPause and AdvanceVirtualClock.
bool SetVirtualClock(bool on);
bool IsVirtualClock();
// Moves the virtual clock on by ns (nothing on the real clock): the time a
// simulated device's port access takes.
void AdvanceVirtualClock(std::int64_t ns);

// The calling thread's pause taker: Sleep and ShortPause offer it each
// pause first (after tracing it) and wait only when it returns false. A
// port device that paces its own lines installs one while it is bound.
// Returns the taker it replaces; null: none.
using PauseTaker = bool (*)(std::int64_t ns);
PauseTaker SetThreadPauseTaker(PauseTaker taker);

// Lowers the process's timer slack so that short sleeps overshoot little.
// Called once at program start.
void LowerTimerSlack();

} // namespace fw

// Sleep(0) gives up the processor (sched_yield); Sleep(n) waits at least n ms.
// Every call is recorded in the port trace as "S n".
void Sleep(unsigned ms);

// Waits at least ns nanoseconds, for pauses well below a scheduler tick:
// spins on the monotonic clock instead of sleeping, so it overshoots only
// by one clock read (tens of nanoseconds) and never by a timer wake-up.
// Recorded in the port trace as "U n" (n in microseconds). On the virtual
// clock it advances the time by exactly ns.
void ShortPause(std::int64_t ns);

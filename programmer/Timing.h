// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timing profiles of the serial link. Both hold every minimum time of the
// chip's program/verify mode, whatever the port's own speed, with short
// waits spun on the monotonic clock: they give up no processor time to the
// scheduler between clock edges, so a busy machine cannot stretch a run.
//
//   standard  (the default; "spec" is taken as a synonym) the protocol's own
//         pauses: the shortest wait between clock edges (the chip's
//         minimum times the default margin) and 1 ms after every command.
//   fast  the chip's minimum delays from Microchip's AC table (DS30189) times
//         a safety margin everywhere, the 1 ms after a command included.
//
// Both keep the two 100 ms steps of entering program/verify mode (the
// programmer's supplies settle), the 10 ms program cycle, the 10 ms after a
// block and the 100 ms at the end of code-protection removal.

#include <cstdint>
#include <string>

enum class ETimingProfile { Standard, Fast };

// The margin on every minimum when none is given: the table's figures are
// for the chip alone, while a programmer's drivers, a metre of cable and a
// slow edge on RB6 each eat into them.
constexpr double kDefaultTimingMargin = 2.0;

struct STiming {
    ETimingProfile profile = ETimingProfile::Standard;
    double margin = kDefaultTimingMargin;  // the factor on every minimum
    // ns: after the clock rises, after it falls, and after a data frame
    // (in the fast profile also after a command's bits) before the next
    // clock rises. The standard profile's values are the default margin's.
    std::int64_t clockHighNs = 200;
    std::int64_t clockLowNs = 200;
    std::int64_t gapNs = 2000;

    bool Fast() const { return profile == ETimingProfile::Fast; }
};

// Applies a profile: "standard", "fast" or "fast:margin=N" (N a decimal number
// from 1 to 100, as in fast:margin=1.5; below 1 the chip's minimums would be
// broken). Returns an empty text on success, else the cause: what is wrong
// and what is accepted, without the text itself, which each caller names
// with where it came from. The profile in force is then left as it was.
// Each face applies the profile its settings resolve to (--timing,
// NORVIK_TIMING, the window's settings key), all through this.
std::string ApplyTimingProfile(const std::string& text);

// The profile in force.
const STiming& CurrentTiming();
// Puts `timing` in force; returns the profile it replaces.
STiming SetTiming(const STiming& timing);
// Its name as ApplyTimingProfile takes it: "standard", "fast:margin=2".
std::string TimingProfileName();

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timing profiles of the serial link.
//
//   standard  (the default; "spec" is taken as a synonym) the protocol's own
//         pauses: a yield (Sleep(0)) between clock edges and 1 ms after
//         every command.
//   fast  the chip's minimum delays from Microchip's AC table (DS30189) times
//         a safety margin, as short pauses on the monotonic clock, in place
//         of those.
//
// Both keep the two 100 ms steps of entering program/verify mode (the
// programmer's supplies settle), the 10 ms program cycle, the 10 ms after a
// block and the 100 ms at the end of code-protection removal.

#include <cstdint>
#include <string>

enum class ETimingProfile { Standard, Fast };

struct STiming {
    ETimingProfile profile = ETimingProfile::Standard;
    double margin = 0;  // fast only: the factor on every minimum
    // Fast only, ns: after the clock rises, after it falls, and after a
    // command's bits or a data frame before the next clock rises.
    std::int64_t clockHighNs = 0;
    std::int64_t clockLowNs = 0;
    std::int64_t gapNs = 0;

    bool Fast() const { return profile == ETimingProfile::Fast; }
};

// The margin of the fast profile when none is given.
constexpr double kDefaultTimingMargin = 2.0;

// Applies a profile: "standard", "fast" or "fast:margin=N" (N a decimal number
// from 0.1 to 100, as in fast:margin=1.5). Returns an empty text on success,
// else the cause: what is wrong and what is accepted, without the text
// itself, which each caller names with where it came from. The profile in
// force is then left as it was. The GUI applies its settings key, the
// loader NORVIK_TIMING, the command-line tool --timing, all through this.
std::string ApplyTimingProfile(const std::string& text);

// The profile in force.
const STiming& CurrentTiming();
// Puts `timing` in force; returns the profile it replaces.
STiming SetTiming(const STiming& timing);
// Its name as ApplyTimingProfile takes it: "standard", "fast:margin=2".
std::string TimingProfileName();

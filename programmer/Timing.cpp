// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/Timing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace {

// Minimum times of program/verify mode from the AC characteristics table
// "Timing requirements for program/verify mode" of Microchip's PIC16C84
// EEPROM memory programming specification (DS30189; the same figures in
// DS30262 for the PIC16F8X):
//   TSET1  data in setup time before clock falls       100 ns
//   THLD1  data in hold time after clock falls         100 ns
//   TDLY1  data input not driven to next clock input   1 us (command to data)
//   TDLY2  clock falling to clock rising of the next
//          command or data                             1 us
// The link changes the data bit together with the rising clock, so the
// clock's high time is the data setup time and its low time the hold time.
constexpr double kTset1Ns = 100;
constexpr double kThld1Ns = 100;
constexpr double kTdly1Ns = 1000;
constexpr double kTdly2Ns = 1000;

STiming g_timing;

STiming FastTiming(double margin)
{
    STiming t;
    t.profile = ETimingProfile::Fast;
    t.margin = margin;
    auto ns = [margin](double figure) { return std::int64_t(std::ceil(figure * margin)); };
    t.clockHighNs = ns(kTset1Ns);
    t.clockLowNs = ns(kThld1Ns);
    t.gapNs = ns(std::max(kTdly1Ns, kTdly2Ns));
    return t;
}

// The standard profile's short waits are the table's minimums times the
// default margin, as the fast profile's are.
constexpr STiming kStandard{};
static_assert(kStandard.clockHighNs == kTset1Ns * kDefaultTimingMargin &&
              kStandard.clockLowNs == kThld1Ns * kDefaultTimingMargin &&
              kStandard.gapNs == std::max(kTdly1Ns, kTdly2Ns) * kDefaultTimingMargin);

// Below a margin of 1 the pauses break the chip's minimums.
constexpr double kMinMargin = 1;
constexpr double kMaxMargin = 100;

constexpr char kAccepted[] =
    "use standard, fast or fast:margin=N (N from 1 to 100, e.g. fast:margin=3)";

} // namespace

std::string ApplyTimingProfile(const std::string& text)
{
    const std::string_view t = text;
    // "spec" names the standard profile too: settings files may hold it.
    if (t == "standard" || t == "spec") {
        g_timing = STiming{};
        return {};
    }
    if (t == "fast") {
        g_timing = FastTiming(kDefaultTimingMargin);
        return {};
    }
    if (t.starts_with("fast:margin=")) {
        // from_chars, not strtod: the GUI runs under the user's locale,
        // where strtod would stop at the '.' of "1.5".
        const std::string_view number = t.substr(12);
        double margin = NAN;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), margin);
        if (error == std::errc() && end == number.data() + number.size() && margin >= kMinMargin && margin <= kMaxMargin) {
            g_timing = FastTiming(margin);
            return {};
        }
        return std::string("the margin must be a number from 1 to 100; ") + kAccepted;
    }
    return std::string("not a timing profile; ") + kAccepted;
}

const STiming& CurrentTiming() { return g_timing; }

STiming SetTiming(const STiming& timing) { return std::exchange(g_timing, timing); }

std::string TimingProfileName()
{
    if (!g_timing.Fast())
        return "standard";
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, g_timing.margin).ptr;
    return "fast:margin=" + std::string(number, end);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/Probe.h"

#include <algorithm>

#include "base/Clock.h"
#include "port/Port.h"
#include "port/Wiring.h"
#include "programmer/ProgrammingLink.h"

using namespace wiring;

namespace {

// Long enough for the lines and a cable's capacitance to settle.
constexpr unsigned kSettleMs = 1;

int StatusAfter(int byte)
{
    PortWrite(byte);
    Sleep(kSettleMs);
    return PortReadBit();
}

} // namespace

bool SProbeResult::AllZero() const
{
    return config == 0 && deviceId == 0 && std::all_of(id.begin(), id.end(), [](WORD w) { return w == 0; });
}

bool SProbeResult::AllOnes() const
{
    return config == 0x3FFF && std::all_of(id.begin(), id.end(), [](WORD w) { return w == 0x3FFF; });
}

SLoopback CheckLoopback()
{
    SLoopback l;
    l.drivenHigh = StatusAfter(kPowerMclrLow | kDataRb7);
    l.drivenLow = StatusAfter(kPowerMclrLow);
    return l;
}

int ReleasedLevel() { return StatusAfter(kPowerMclrLow | kReleaseRb7); }

SProbeResult ProbeProgrammer(CPortDevice& port)
{
    CPortBinding binding(port);
    binding.ClearFailure();
    SProbeResult r;
    const SLoopback loopback = CheckLoopback();
    r.drivenHigh = loopback.drivenHigh;
    r.drivenLow = loopback.drivenLow;
    r.released = ReleasedLevel();
    r.programmerAnswered = loopback.Followed();
    if (r.programmerAnswered) {
        EnterProgramMode();
        PicCommand(kLoadConfiguration, 0x3FFF);  // address 0x2000, the first ID word
        for (WORD& w : r.id) {
            w = WORD(PicCommand(kReadData, 0));
            PicCommand(kIncrementAddress, 0);
        }
        AdvanceAddress(2);  // 0x2004 -> 0x2006
        r.deviceId = WORD(PicCommand(kReadData, 0));
        PicCommand(kIncrementAddress, 0);  // 0x2007
        r.config = WORD(PicCommand(kReadData, 0));
    }
    SetIdleLines();
    r.portFailure = PortFailure();
    return r;
}

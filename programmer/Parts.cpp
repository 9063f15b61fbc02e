// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/Parts.h"

#include <algorithm>
#include <cctype>

#include "base/CString.h"
#include "base/Translate.h"
#include "port/Port.h"
#include "programmer/Probe.h"
#include "programmer/ProgrammingLink.h"

namespace {

// The disable sequence is the same on all four: Load Configuration with
// the CP bits set, commands 1, 7 and Begin Programming, then 1 and 7.
constexpr SPart kParts[] = {
    {EPart::pic16c84, "16c84", "PIC16C84", 1024, 64, 0, 0x001F, 0x0010, true, 10, 10, 0x3FF0, {1, 7, 8}, {1, 7},
     false, false, false, 10},
    {EPart::pic16f84, "16f84", "PIC16F84", 1024, 64, 0, 0x3FFF, 0x3FF0, false, 10, 20, 0x3FF0, {1, 7, 8}, {1, 7},
     true, true, true, 10},
    {EPart::pic16f84a, "16f84a", "PIC16F84A", 1024, 64, 0x0560, 0x3FFF, 0x3FF0, false, 8, 8, 0x3FF0, {1, 7, 8},
     {1, 7}, true, true, false, 10},
    {EPart::pic16f83, "16f83", "PIC16F83", 512, 64, 0, 0x3FFF, 0x3FF0, false, 10, 20, 0x3FF0, {1, 7, 8}, {1, 7},
     true, true, true, 10},
};

} // namespace

const char kAcceptedParts[] = "16c84, 16f84, 16f84a, 16f83, auto";

const SPart& PartInfo(EPart part)
{
    for (const SPart& p : kParts)
        if (p.part == part)
            return p;
    return kParts[0];
}

std::optional<int> FirstWordPastTheEnd(const SPart& part, const CDeviceImage& image)
{
    const auto end = std::cend(image.m_wProgram);
    const auto beyond = std::find_if(std::cbegin(image.m_wProgram) + part.programWords, end,
                                     [](WORD w) { return (w & 0x3FFF) != 0x3FFF; });
    if (beyond == end)
        return std::nullopt;
    return int(beyond - std::cbegin(image.m_wProgram));
}

bool ConfigVerifies(const SPart& part, bool c84OrF84, WORD image, WORD chip)
{
    if (c84OrF84)
        return PartInfo(EPart::pic16f84).SameConfig(image, chip) || PartInfo(EPart::pic16c84).SameConfig(image, chip);
    return part.SameConfig(image, chip);
}

SConfigFuses ConfigFuses(const SPart& part, WORD config)
{
    return {EOscillator(config & 0x3), (config & 0x0004) != 0, part.PowerUpTimerOn(config),
            part.CodeProtected(config)};
}

WORD ConfigWithFuses(const SPart& part, WORD config, const SConfigFuses& fuses)
{
    WORD w = WORD((config & ~0x000F) | WORD(fuses.oscillator) | (fuses.watchdog ? 0x0004 : 0));
    if (fuses.powerUpTimer == part.pwrteOnWhenSet)
        w |= 0x0008;
    if (fuses.codeProtected != part.CodeProtected(config))
        w = fuses.codeProtected ? WORD(w & ~part.cpBits) : WORD(w | part.cpBits);
    return part.ChipConfig(w);
}

const char* OscillatorName(WORD config)
{
    static const char* const kOscillator[] = {"LP", "XT", "HS", "RC"};
    return kOscillator[config & 0x3];
}

std::string DescribeConfig(const SPart& part, WORD config)
{
    return CString::Formatted(fw::Tr(NT("oscillatore %s, watchdog %s, power-up timer %s, protezione %s")),
                              OscillatorName(config), fw::Tr(config & 0x0004 ? NT("acceso") : NT("spento")),
                              fw::Tr(part.PowerUpTimerOn(config) ? NT("acceso") : NT("spento")),
                              fw::Tr(part.CodeProtected(config) ? NT("attiva") : NT("disattivata")))
        .str();
}

std::optional<SPartChoice> ParsePart(const std::string& text)
{
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (t.starts_with("pic"))
        t.erase(0, 3);
    if (t == "auto")
        return SPartChoice{true, kDefaultPart};
    for (const SPart& p : kParts)
        if (t == p.key)
            return SPartChoice{false, p.part};
    return std::nullopt;
}

std::optional<int> F84aRevision(WORD id)
{
    if ((id & 0x3FE0) != PartInfo(EPart::pic16f84a).deviceId)
        return std::nullopt;
    return id & 0x001F;
}

bool SPartCheck::AllZero() const
{
    return word0 == 0 && word512 == 0 && deviceId == 0 && config == 0 &&
           std::all_of(std::begin(id), std::end(id), [](WORD w) { return w == 0; });
}

bool SPartCheck::AllOnes() const
{
    return word0 == 0x3FFF && (!aliasPairRead || word512 == 0x3FFF) && deviceId == 0x3FFF && config == 0x3FFF &&
           std::all_of(std::begin(id), std::end(id), [](WORD w) { return w == 0x3FFF; });
}

SPartCheck CheckPart(CPortDevice& port, bool aliasPair, bool loopback)
{
    CPortBinding binding(port);
    binding.ClearFailure();
    SPartCheck r;
    EnterProgramMode();
    r.word0 = WORD(PicCommand(kReadData, 0));
    if (aliasPair) {
        AdvanceAddress(512);
        r.word512 = WORD(PicCommand(kReadData, 0));
        r.aliasPairRead = true;
    }
    PicCommand(kLoadConfiguration, 0x3FFF);  // address 0x2000, the first ID word
    for (WORD& w : r.id) {
        w = WORD(PicCommand(kReadData, 0));
        PicCommand(kIncrementAddress, 0);
    }
    AdvanceAddress(kDeviceIdAddress - 0x2004);
    r.deviceId = WORD(PicCommand(kReadData, 0));
    PicCommand(kIncrementAddress, 0);  // 0x2007
    r.config = WORD(PicCommand(kReadData, 0));
    if (loopback && r.AllOnes() && !PortFailed()) {
        const SLoopback loopback = CheckLoopback();
        r.loopbackRead = true;
        r.programmerAnswered = loopback.Followed();
        r.pullsHigh = r.programmerAnswered && ReleasedLevel() != 0;
    }
    SetIdleLines();
    r.portFailure = PortFailure();
    return r;
}

// A PIC16F83 reads word 512 as word 0; a 1024-word chip whose two words
// differ cannot be one. Words that read alike leave the size open: a blank
// chip reads 3FFF at both. The configuration word tells an F8x part from a
// PIC16C84 when it has a bit the 16C84 does not implement clear.
SPartDecision DecidePart(const SPartChoice& choice, const SPartCheck& check)
{
    using EFound = SPartDecision::EFound;
    SPartDecision d;
    const bool f84a = F84aRevision(check.deviceId).has_value();
    const bool notC84 = PartInfo(EPart::pic16c84).ConfigImpossible(check.config);
    const bool words1024 = check.aliasPairRead && check.word0 != check.word512;
    const bool sizeOpen = check.aliasPairRead && !words1024;
    auto contradict = [&](EFound found) {
        d.contradicted = choice.part;
        d.found = found;
        return d;
    };
    if (!choice.autoDetect) {
        d.part = choice.part;
        if (f84a && choice.part != EPart::pic16f84a)
            return contradict(EFound::f84a);
        if (!f84a && choice.part == EPart::pic16f84a)
            return contradict(EFound::noDeviceId);
        if (notC84 && choice.part == EPart::pic16c84)
            return contradict(EFound::notC84);
        if (words1024 && choice.part == EPart::pic16f83)
            return contradict(EFound::words1024);
        d.sizeOpen = sizeOpen && choice.part != EPart::pic16f83;
        return d;
    }
    if (f84a) {
        d.part = EPart::pic16f84a;
        return d;
    }
    d.part = notC84 ? EPart::pic16f84 : EPart::pic16c84;
    d.c84OrF84 = !notC84;
    d.sizeOpen = sizeOpen;
    return d;
}

std::string PartFoundText(const SPartCheck& c, SPartDecision::EFound found)
{
    using EFound = SPartDecision::EFound;
    switch (found) {
    case EFound::f84a:
        return CString::Formatted(fw::Tr(NT("il chip risponde con il device ID di un PIC16F84A (%04X)")),
                                  unsigned(c.deviceId))
            .str();
    case EFound::noDeviceId:
        return CString::Formatted(fw::Tr(NT("il chip non ha il device ID di un PIC16F84A (a 0x2006 legge %04X): e` un "
                                            "PIC16C84, PIC16F84 o PIC16F83")),
                                  unsigned(c.deviceId))
            .str();
    case EFound::notC84:
        return CString::Formatted(fw::Tr(NT("la configuration word del chip, %04X, ha azzerati bit che un PIC16C84 "
                                            "legge sempre 1: e` un PIC16F84 o PIC16F83")),
                                  unsigned(c.config))
            .str();
    case EFound::words1024:
        return CString::Formatted(fw::Tr(NT("le word 0x0000 e 0x0200 del chip differiscono (%04X, %04X), percio` ha "
                                            "1024 word")),
                                  unsigned(c.word0), unsigned(c.word512))
            .str();
    case EFound::smallChip:
        break;
    }
    return fw::Tr(NT("la word 0x0200 del chip ha riletto la word 0x0000: e` un PIC16F83, di 512 word"));
}

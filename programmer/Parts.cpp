// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/Parts.h"

#include <algorithm>
#include <cctype>

#include "port/Port.h"
#include "programmer/SerialLink.h"

namespace {

constexpr SPart kParts[] = {
    {EPart::pic16c84, "16c84", "PIC16C84", 1024, 0x001F, 0x0010, true},
    {EPart::pic16f84, "16f84", "PIC16F84", 1024, 0x3FFF, 0x3FF0, false},
    {EPart::pic16f84a, "16f84a", "PIC16F84A", 1024, 0x3FFF, 0x3FF0, false},
    {EPart::pic16f83, "16f83", "PIC16F83", 512, 0x3FFF, 0x3FF0, false},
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
    if ((id & 0x3FE0) != kF84aDeviceId)
        return std::nullopt;
    return id & 0x001F;
}

SDeviceIdRead ReadDeviceId(CPortDevice& port)
{
    CPortBinding binding(port);
    binding.ClearFailure();
    SDeviceIdRead r;
    EnterProgramMode();
    PicCommand(kLoadConfiguration, 0x3FFF);  // address 0x2000
    AdvanceAddress(6);                       // 0x2006, the device ID
    r.id = WORD(PicCommand(kReadData, 0));
    SetIdleLines();
    r.portFailure = PortFailure();
    return r;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/ChipCompare.h"

#include <algorithm>

#include "programmer/Parts.h"

std::vector<SDifference> Differences(const STransferRequest& request, const CDeviceImage& expected,
                                     const CDeviceImage& chip)
{
    using memmap::ESection;
    const SPart& part = PartInfo(request.part);
    std::vector<SDifference> out;
    auto walk = [&](bool on, ESection block, UINT from, UINT to, WORD mask, auto same) {
        const WORD* e = expected.Words(block);
        const WORD* c = chip.Words(block);
        for (UINT i = from; on && i <= to; ++i)
            if (!(part.*same)(e[i], c[i]))
                out.push_back({block, int(i), WORD(e[i] & mask), WORD(c[i] & mask)});
    };
    walk(request.program, ESection::program, request.progFrom, request.progTo, 0x3FFF, &SPart::SameProgram);
    walk(request.data, ESection::data, request.dataFrom, request.dataTo, 0x00FF, &SPart::SameData);
    walk(request.id, ESection::id, 0, memmap::kIdWords - 1, 0x3FFF, &SPart::SameId);
    if (request.config && !ConfigVerifies(part, request.c84OrF84, expected.m_wConfig, chip.m_wConfig))
        out.push_back({ESection::config, 0, part.ChipConfig(expected.m_wConfig), WORD(chip.m_wConfig & 0x3FFF)});
    return out;
}

bool ProgramWrapsAt512(const STransferRequest& request, const CDeviceImage& chip)
{
    constexpr UINT kHalf = 512;
    if (!request.program || request.progTo < kHalf)
        return false;
    bool pair = false, written = false;
    for (UINT i = std::max(request.progFrom + kHalf, kHalf); i <= request.progTo; ++i) {
        const WORD low = chip.m_wProgram[i - kHalf] & 0x3FFF, high = chip.m_wProgram[i] & 0x3FFF;
        if (low != high)
            return false;
        pair = true;
        written = written || low != memmap::kBlankProgramWord;
    }
    return pair && written;
}

void DropWrappedCopies(std::vector<SDifference>& differences, const CDeviceImage& expected)
{
    std::erase_if(differences, [&](const SDifference& d) {
        return d.block == memmap::ESection::program && d.index >= 512 &&
               (expected.m_wProgram[d.index] & 0x3FFF) == memmap::kBlankProgramWord;
    });
}

CDeviceImage ErasedImage()
{
    CDeviceImage erased;
    std::fill(std::begin(erased.m_wId), std::end(erased.m_wId), memmap::kBlankProgramWord);
    erased.m_wConfig = memmap::kBlankProgramWord;
    return erased;
}

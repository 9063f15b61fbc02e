// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/ChipCompare.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/CString.h"
#include "base/Translate.h"
#include "programmer/Parts.h"

const char kNothingCompared[] = NT("non si e` confrontato nulla");

namespace {

// printf into a string.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    return CString::Formatted(format, args...).str();
}

} // namespace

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

bool ReadsAsWrappedPic16f83(const SPartChoice& choice, const SPartCheck& check, const STransferRequest& request,
                            const CDeviceImage& chip)
{
    // A protected chip reads zeros everywhere: its halves tell nothing.
    return choice.autoDetect && !F84aRevision(check.deviceId) && !PartInfo(request.part).CodeProtected(check.config) &&
           ProgramWrapsAt512(request, chip);
}

bool TakeWrappedCopies(SComparison& comparison, const SPartChoice& choice, const SPartCheck& check,
                       const STransferRequest& request, const CDeviceImage& expected, const CDeviceImage& chip)
{
    if (comparison.protectedChip || !ReadsAsWrappedPic16f83(choice, check, request, chip))
        return false;
    DropWrappedCopies(comparison.differences, expected);
    comparison.wrapsAt512 = true;
    return true;
}

const char kWrappedSaved[] = NT("si sono salvate le prime 512");
const char kWrappedCompared[] = NT("dalla 0x0200 si sono confrontate solo le word che il file vi tiene");
const char kWrappedListed[] = NT("si sono elencate solo le sue 512 word");

std::string WrappedChipText(const char* consequence, const std::string& namingF84)
{
    return CString::Formatted(fw::Tr(NT("le word da 0x0200 ripetono quelle da 0x0000: il chip e` un PIC16F83, di 512 "
                                        "word (o un chip di 1024 che tiene due volte la stessa meta`, e le word non "
                                        "li distinguono); %s; %s le prende tutte e 1024")),
                              fw::Tr(consequence), namingF84.c_str())
        .str();
}

CDeviceImage ErasedImage()
{
    CDeviceImage erased;
    std::fill(std::begin(erased.m_wId), std::end(erased.m_wId), memmap::kBlankProgramWord);
    erased.m_wConfig = memmap::kBlankProgramWord;
    return erased;
}

SComparison CompareWithImage(const STransferRequest& request, const CDeviceImage& image, const CDeviceImage& chip,
                             const SPart& part, const SPartCheck& check)
{
    SComparison c;
    c.config = check.config;
    c.blankOrEmpty = check.BlankOrEmpty();
    // A protected chip reads its program memory and EEPROM as zeros: only
    // its ID words and configuration word can be compared.
    c.protectedChip = part.CodeProtected(check.config);
    STransferRequest compared = request;
    if (c.protectedChip) {
        c.unread = request.program || request.data;
        compared.program = compared.data = false;
    }
    c.differences = Differences(compared, image, chip);
    return c;
}

SComparison CompareWithBlank(const STransferRequest& request, const CDeviceImage& chip, const SPart& part,
                             const SPartCheck& check)
{
    SComparison c;
    c.config = check.config;
    c.blankOrEmpty = check.BlankOrEmpty();
    c.protectedChip = c.unread = part.CodeProtected(check.config);
    if (!c.protectedChip)
        c.differences = Differences(request, ErasedImage(), chip);
    return c;
}

SCompareVerdict VerifyVerdict(const SComparison& c, const std::string& image, const SFaceWords& face)
{
    SCompareVerdict v;
    if (!c.differences.empty()) {
        v.clauses.push_back(Format(fw::TrN(NT("il chip differisce da %s in %zu word"),
                                           NT("il chip differisce da %s in %zu words"), c.differences.size()),
                                   image.c_str(), c.differences.size()));
        if (c.protectedChip)
            v.clauses.push_back(Format(fw::Tr(NT("il chip e` protetto (configuration word %04X): la memoria di "
                                                 "programma e l'EEPROM non si possono rileggere; %s toglie la "
                                                 "protezione, cancellando il chip")),
                                       unsigned(c.config), face.unprotect.c_str()));
        return v;
    }
    if (c.unread) {
        v.clauses.push_back(Format(fw::Tr(NT("il chip e` protetto (configuration word %04X): la memoria di "
                                             "programma e l'EEPROM si leggono come zeri e non si sono confrontate; "
                                             "corrispondono a %s solo le ID word e la configuration word. %s toglie "
                                             "la protezione, cancellando il chip")),
                                   unsigned(c.config), image.c_str(), face.unprotect.c_str()));
        return v;
    }
    if (c.blankOrEmpty) {
        SRunReport doubt = Report(EFinding::blankOrEmpty);
        doubt.subject = Format(fw::Tr(NT("il chip corrisponde a %s")), image.c_str());
        v.clauses.push_back(FindingText(doubt, face));
        return v;
    }
    v.passed = true;
    v.done = Format(fw::Tr(NT("Il chip corrisponde a %s.")), image.c_str());
    return v;
}

SCompareVerdict BlankVerdict(const SComparison& c, const SFaceWords& face)
{
    SCompareVerdict v;
    if (c.unread) {
        v.clauses.push_back(Format(fw::Tr(NT("il chip e` protetto (configuration word %04X), percio` non e` "
                                             "vergine, e la sua memoria si legge come zeri; %s toglie la "
                                             "protezione, cancellando il chip")),
                                   unsigned(c.config), face.unprotect.c_str()));
        return v;
    }
    if (!c.differences.empty()) {
        v.clauses.push_back(Format(fw::TrN(NT("il chip non e` vergine: %zu word non e` cancellata"),
                                           NT("il chip non e` vergine: %zu words non sono cancellate"),
                                           c.differences.size()),
                                   c.differences.size()));
        return v;
    }
    if (c.blankOrEmpty) {
        SRunReport doubt = Report(EFinding::blankOrEmpty);
        doubt.subject = fw::Tr(NT("il chip si legge vergine"));
        v.clauses.push_back(FindingText(doubt, face));
        return v;
    }
    v.passed = true;
    v.done = fw::Tr(NT("Il chip e` vergine."));
    return v;
}

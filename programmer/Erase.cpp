// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/Erase.h"

#include <algorithm>
#include <vector>

#include "base/CString.h"
#include "base/Translate.h"
#include "image/DeviceImage.h"
#include "port/Port.h"
#include "programmer/CodeProtection.h"
#include "programmer/ProgrammingLink.h"
#include "programmer/TransferEngine.h"

using memmap::ESection;

namespace {

// The erase runs to its end: one broken off halfway helps nobody.
class CToTheEnd : public CTransferObserver {};

STransferRequest Walk(const SPart& part, const SEraseRequest& e, bool write)
{
    STransferRequest r;
    r.write = write;
    r.part = e.part;
    r.c84OrF84 = e.c84OrF84;
    r.programWords = part.programWords;
    r.progTo = UINT(part.programWords - 1);
    return r;
}

// One bulk erase in a stay of its own in program/verify mode, its address
// at 0 so that the ID words stay: Load Data 3FFF where the part needs it,
// the command, Begin Programming and the erase cycle.
std::string BulkErase(CPortDevice& port, const SPart& way, int command)
{
    CPortBinding binding(port);
    binding.ClearFailure();
    EnterProgramMode();
    if (way.bulkEraseLoadsOnes)
        PicCommand(kLoadData, 0x3FFF);
    PicCommand(command, 0);
    BeginProgramming(way.eraseCycleMs);
    SetIdleLines();
    return PortFailure();
}

} // namespace

SEraseResult RunErase(CPortDevice& port, const SEraseRequest& e)
{
    SEraseResult result;
    const SPart& part = PartInfo(e.part);
    // Which way each memory goes: a chip that may be a PIC16C84 the
    // PIC16C84's way, which a PIC16F84 takes too.
    const SPart& way = e.c84OrF84 ? PartInfo(EPart::pic16c84) : part;
    result.maybeC84 = e.c84OrF84;
    result.wholeChip = e.chipProtected || (e.program && !way.bulkEraseProgram);
    result.program = e.program || result.wholeChip;
    result.data = e.data || result.wholeChip;
    result.id = result.config = result.wholeChip;
    CToTheEnd toTheEnd;
    auto failed = [&](const std::string& failure) {
        result.outcome = EEraseOutcome::portFailed;
        result.portFailure = failure;
        return result;
    };
    // A read that did not complete: the port failed, or nothing answered.
    auto unread = [&](const STransferResult& read) {
        if (read.outcome == ETransferOutcome::noProgrammer) {
            result.outcome = EEraseOutcome::noProgrammer;
            return result;
        }
        return failed(read.portFailure);
    };

    if (result.wholeChip) {
        // What was not asked for is read first, and written back after the
        // sequence, unless protection hides it.
        CDeviceImage kept;
        STransferRequest keep = Walk(part, e, false);
        keep.data = !e.data;
        keep.id = keep.config = true;
        if (!e.chipProtected) {
            const STransferResult read = RunTransfer(port, keep, kept, toTheEnd);
            if (read.outcome != ETransferOutcome::completed)
                return unread(read);
        }
        if (const std::optional<SFailure> failure = RemoveCodeProtection(port, way))
            return failed(failure->cause);
        if (!e.chipProtected) {
            keep.write = true;
            const STransferResult written = RunTransfer(port, keep, kept, toTheEnd);
            if (written.outcome == ETransferOutcome::portFailed)
                return failed(written.portFailure);
            if (written.outcome != ETransferOutcome::completed) {
                result.outcome = EEraseOutcome::notRestored;
                result.firstBlock = written.failedBlock;
                result.firstIndex = written.failedIndex;
                return result;
            }
            result.restored = true;
            result.data = e.data;
            result.id = result.config = false;
        }
    } else {
        if (e.program)
            if (const std::string failure = BulkErase(port, way, kBulkEraseProgram); !failure.empty())
                return failed(failure);
        if (e.data && way.bulkEraseData) {
            if (const std::string failure = BulkErase(port, way, kBulkEraseData); !failure.empty())
                return failed(failure);
        } else if (e.data) {
            // No bulk erase for the EEPROM: FF into every byte that is not.
            CDeviceImage blank;
            STransferRequest bytes = Walk(part, e, true);
            bytes.data = true;
            const STransferResult written = RunTransfer(port, bytes, blank, toTheEnd);
            if (written.outcome == ETransferOutcome::portFailed)
                return failed(written.portFailure);
        }
    }

    // The read that confirms it: every erased word blank.
    CDeviceImage chip;
    STransferRequest check = Walk(part, e, false);
    check.program = result.program;
    check.data = result.data;
    check.id = result.id;
    check.config = result.config;
    const STransferResult read = RunTransfer(port, check, chip, toTheEnd);
    if (read.outcome != ETransferOutcome::completed)
        return unread(read);
    auto scan = [&](bool erased, ESection block, const WORD* words, int count, WORD blank) {
        if (!erased)
            return;
        for (int i = 0; i < count; ++i)
            if (words[i] != blank && result.notBlank++ == 0) {
                result.firstBlock = block;
                result.firstIndex = i;
            }
    };
    scan(result.program, ESection::program, chip.m_wProgram, part.programWords, 0x3FFF);
    scan(result.data, ESection::data, chip.m_wData, memmap::kDataWords, 0xFF);
    scan(result.id, ESection::id, chip.m_wId, memmap::kIdWords, 0x3FFF);
    // Erased, a configuration word reads 3FFF on every part.
    scan(result.config, ESection::config, &chip.m_wConfig, 1, 0x3FFF);
    if (result.notBlank > 0)
        result.outcome = EEraseOutcome::notBlank;
    return result;
}

namespace {

std::string Listed(const SEraseResult& r)
{
    std::vector<std::string> names;
    if (r.program)
        names.push_back(fw::Tr(NT("memoria di programma")));
    if (r.data)
        names.push_back(fw::Tr(NT("EEPROM dati")));
    if (r.id)
        names.push_back(fw::Tr(NT("ID word")));
    if (r.config)
        names.push_back(fw::Tr(NT("configuration word")));
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? fw::Tr(NT(" e ")) : ", ") + names[i];
    return text;
}

const char* BlockName(ESection block)
{
    switch (block) {
    case ESection::program: return NT("la word di programma 0x%04X");
    case ESection::data: return NT("il byte di EEPROM 0x%02X");
    case ESection::id: return NT("la ID word %d");
    case ESection::config: break;
    }
    return NT("la configuration word");
}

} // namespace

std::string EraseReportText(const SEraseResult& r, const SPart& part)
{
    const std::string first = CString::Formatted(fw::Tr(BlockName(r.firstBlock)), r.firstIndex).str();
    switch (r.outcome) {
    case EEraseOutcome::portFailed:
        return CString::Formatted(fw::Tr(NT("La porta non risponde: %s; la cancellazione potrebbe non essere "
                                            "finita. Controllare il cavo e l'alimentazione del programmatore, poi "
                                            "riprovare.")),
                                  r.portFailure.c_str())
            .str();
    case EEraseOutcome::noProgrammer:
        return fw::Tr(NT("Nessun programmatore ha risposto alla rilettura: ogni word valeva tutti uno e la linea di "
                         "stato non ha seguito RB7, percio` non si sa se il chip e` cancellato. Controllare il cavo e "
                         "l'alimentazione del programmatore, poi riprovare."));
    case EEraseOutcome::notRestored:
        return CString::Formatted(fw::Tr(NT("Il chip e` stato cancellato tutto, ma riscrivendo cio` che non si doveva "
                                            "cancellare %s non ha riletto il suo valore: quel contenuto e` perso.")),
                                  first.c_str())
            .str();
    case EEraseOutcome::notBlank:
        return CString::Formatted(fw::TrN(NT("Cancellazione non riuscita: %d word non si rilegge vergine, la prima "
                                             "e` %s. Controllare la tensione di programmazione e riprovare."),
                                          NT("Cancellazione non riuscita: %d words non si rileggono vergini, la "
                                             "prima e` %s. Controllare la tensione di programmazione e riprovare."),
                                          unsigned(r.notBlank)),
                                  r.notBlank, first.c_str())
            .str();
    case EEraseOutcome::confirmed:
        break;
    }
    std::string text =
        CString::Formatted(fw::Tr(NT("Cancellato e riletto vergine: %s.")), Listed(r).c_str()).str();
    if (r.wholeChip && r.restored && r.maybeC84)
        text += std::string(" ") +
                fw::Tr(NT("Il chip puo` essere un PIC16C84 (non ha device ID, e la configuration word non lo "
                          "esclude), che cancella la memoria di programma solo con la sequenza che toglie la "
                          "protezione, che cancella tutto il chip: il resto e` stato riscritto com'era e verificato."));
    else if (r.wholeChip && r.restored)
        text += " " + CString::Formatted(fw::Tr(NT("Il %s cancella la memoria di programma solo con la sequenza che "
                                                   "toglie la protezione, che cancella tutto il chip: il resto e` "
                                                   "stato riscritto com'era e verificato.")),
                                         part.name)
                          .str();
    else if (r.wholeChip)
        text += std::string(" ") + fw::Tr(NT("Il chip era protetto: lo cancella solo la sequenza che toglie la protezione, e "
                                "tutto."));
    return text;
}

std::string EraseQuestion(bool program, bool data)
{
    SEraseResult chosen;
    chosen.program = program;
    chosen.data = data;
    return CString::Formatted(fw::Tr(NT("Procedendo si cancellera` dal chip: %s. Continuare?")), Listed(chosen).c_str())
        .str();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/RunReport.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "base/Translate.h"
#include "programmer/Probe.h"

namespace {

// printf into a string.
std::string Format(const char* format, ...)
{
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(size_t(std::max(n, 0)) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return buffer.data();
}

bool AllZero(const WORD* words, UINT from, UINT to)
{
    return std::all_of(words + from, words + to + 1, [](WORD w) { return w == 0; });
}

} // namespace

SRunReport Report(EFinding finding, const STransferResult& result, bool write, WORD config)
{
    SRunReport report;
    report.finding = finding;
    report.result = result;
    report.write = write;
    report.config = config;
    return report;
}

bool EveryWordReadIsZero(const STransferRequest& r, const CDeviceImage& image)
{
    return (!r.program || AllZero(image.m_wProgram, r.progFrom, r.progTo)) &&
           (!r.data || AllZero(image.m_wData, r.dataFrom, r.dataTo)) &&
           (!r.id || AllZero(image.m_wId, 0, memmap::kIdWords - 1)) && (!r.config || image.m_wConfig == 0);
}

SRunReport OutcomeReport(const STransferRequest& request, const STransferResult& result)
{
    SRunReport report;
    report.write = request.write;
    report.result = result;
    switch (result.outcome) {
    case ETransferOutcome::completed: report.finding = EFinding::done; break;
    case ETransferOutcome::stopped: report.finding = EFinding::stopped; break;
    case ETransferOutcome::verifyError: report.finding = EFinding::verifyError; break;
    case ETransferOutcome::portFailed: report.finding = EFinding::portFailed; break;
    case ETransferOutcome::noProgrammer: report.finding = EFinding::noProgrammer; break;
    case ETransferOutcome::smallChip:
        // Only a write that may change word 0 on a chip that could be a
        // PIC16F83 tests word 512; it may go on there only for auto.
        report.finding = request.smallChipMayFit ? EFinding::smallChipPast : EFinding::smallChipNamed;
        report.named = request.part;
        break;
    }
    return report;
}

SRunReport DiagnoseRun(CPortDevice& port, const STransferRequest& request, const STransferResult& result,
                       const CDeviceImage& image, const SPart& part)
{
    SRunReport report = OutcomeReport(request, result);
    if (report.finding != EFinding::done && report.finding != EFinding::verifyError)
        return report;
    // A protected chip's program memory and EEPROM read as zeros, so does an
    // empty socket; a dead programmer fails the first word written.
    const bool looksDead = request.write ? result.outcome == ETransferOutcome::verifyError && result.Written() == 0
                                         : result.done > 0 && (EveryWordReadIsZero(request, image) ||
                                                               (request.program && AllZero(image.m_wProgram,
                                                                                           request.progFrom,
                                                                                           request.progTo)));
    if (!looksDead)
        return report;
    const SProbeResult probe = ProbeProgrammer(port);
    if (!probe.portFailure.empty()) {
        report.finding = EFinding::portFailed;
        report.result.portFailure = probe.portFailure;
    } else if (!probe.programmerAnswered) {
        report.finding = EFinding::noProgrammer;
    } else if (probe.AllZero()) {
        report.finding = EFinding::noChip;
    } else if (part.CodeProtected(probe.config)) {
        report.finding = EFinding::protectedChip;
        report.config = probe.config;
    }
    return report;
}

SRunReport UnprotectReport(const STransferResult& check, WORD config, const SPart& part)
{
    SRunReport report;
    report.result = check;
    report.config = config;
    switch (check.outcome) {
    case ETransferOutcome::stopped: report.finding = EFinding::stopped; return report;
    case ETransferOutcome::portFailed: report.finding = EFinding::portFailed; return report;
    case ETransferOutcome::noProgrammer: report.finding = EFinding::noProgrammer; return report;
    default: break;
    }
    report.finding = config == 0                ? EFinding::noChipConfig
                     : part.CodeProtected(config) ? EFinding::stillProtected
                                                  : EFinding::unprotected;
    return report;
}

std::string FindingText(const SRunReport& report, const SFaceWords& face)
{
    const STransferResult& r = report.result;
    switch (report.finding) {
    case EFinding::done:
    case EFinding::verifyError:
        return {};
    case EFinding::stopped:
        return fw::Tr(report.write ? NT("interrotto; il chip e` scritto solo in parte, scriverlo di nuovo")
                                   : NT("interrotto; la lettura non e` finita"));
    case EFinding::portFailed:
        return Format(fw::TrN(NT("la porta non risponde: %s. Il trasferimento si e` fermato dopo %d word; "
                                 "controllare il cavo e l'alimentazione del programmatore, poi riprovare"),
                              NT("la porta non risponde: %s. Il trasferimento si e` fermato dopo %d words; "
                                 "controllare il cavo e l'alimentazione del programmatore, poi riprovare"),
                              unsigned(r.done)),
                      r.portFailure.c_str(), r.done);
    case EFinding::noProgrammer:
        return Format(fw::Tr(NT("nessun programmatore ha risposto su %s: ogni word letta valeva tutti uno e la linea "
                                "di stato non ha seguito RB7; controllare il cavo, l'alimentazione del programmatore "
                                "e che NORVIK_PORT nomini la porta a cui e` collegato")),
                      face.portName.c_str());
    case EFinding::noChip:
        return Format(fw::Tr(NT("nessun chip ha risposto: ogni word letta valeva 0. C'e` %s")),
                      fw::Tr(NT("un chip nello zoccolo, orientato nel verso giusto?")));
    case EFinding::protectedChip:
        return Format(fw::Tr(NT("il chip e` protetto (configuration word %04X), percio` la sua memoria si legge come "
                                "zeri; %s toglie la protezione, cancellando il chip")),
                      unsigned(report.config), face.unprotect.c_str());
    case EFinding::unprotected:
        return fw::Tr(NT("Protezione rimossa; il chip e` cancellato."));
    case EFinding::stillProtected:
        return Format(fw::Tr(NT("il chip e` ancora protetto (configuration word %04X); controllare la tensione di "
                                "programmazione e ripetere %s")),
                      unsigned(report.config), face.unprotect.c_str());
    case EFinding::noChipConfig:
        return Format(fw::Tr(NT("nessun chip ha risposto: la configuration word valeva 0. C'e` %s")),
                      fw::Tr(NT("un chip nello zoccolo, orientato nel verso giusto?")));
    case EFinding::notProtected:
        return Format(fw::Tr(NT("Il chip non era protetto (configuration word %04X); la sequenza lo ha cancellato "
                                "comunque: memoria di programma, EEPROM, ID word e configuration word.")),
                      unsigned(report.config));
    case EFinding::wrongPart:
        return Format(fw::Tr(NT("%s nomina un %s, ma %s; non si e` fatto nulla. Dare la parte giusta, o %s")),
                      face.partSetting.c_str(), PartInfo(report.named).name,
                      PartFoundText(report.check, report.found).c_str(), face.partAuto.c_str());
    case EFinding::protectedRefused:
        return Format(fw::Tr(NT("il chip e` protetto (configuration word %04X): non si puo` scrivere; %s toglie la "
                                "protezione, cancellando il chip. Non si e` scritto nulla")),
                      unsigned(report.config), face.unprotect.c_str());
    case EFinding::sizeUntold:
        return Format(fw::Tr(NT("le word 0x0000 e 0x0200 del chip valgono entrambe %04X, come su un PIC16F83, le cui "
                                "word oltre la 511 sono di nuovo le prime, e questa scrittura non cambia la word "
                                "0x0000 che lo mostrerebbe: un PIC16F83 e un chip di 1024 word non si distinguono. "
                                "Non si e` scritto nulla; nominare il chip con %s (16f83, o 16c84, 16f84 per 1024 "
                                "word)")),
                      unsigned(report.config), face.partSetting.c_str());
    case EFinding::zerosNotC84:
        return Format(fw::Tr(NT("nessun chip ha risposto: ogni word letta valeva 0, e un PIC16C84 legge 1 i bit 13-5 "
                                "della configuration word. C'e` %s; non si e` fatto nulla")),
                      fw::Tr(NT("un chip nello zoccolo, orientato nel verso giusto?")));
    case EFinding::zerosUntold:
        return Format(fw::Tr(NT("ogni word letta valeva 0: nessun chip ha risposto, o il chip e` un PIC16F84 o "
                                "PIC16F83 protetto con configuration word e ID word 0000, e le word lette non "
                                "distinguono i due casi. C'e` %s; non si e` fatto nulla")),
                      fw::Tr(NT("un chip nello zoccolo, orientato nel verso giusto?")));
    case EFinding::smallChipPast:
        return Format(fw::Tr(NT("%s; %s contiene word di programma oltre la 0x01FF, che non vi stanno: sono scritte le "
                                "word 0x0000-0x01FF, nulla oltre")),
                      PartFoundText(report.check, SPartDecision::EFound::smallChip).c_str(), face.image.c_str());
    case EFinding::smallChipNamed:
        return Format(fw::Tr(NT("%s nomina un %s, ma %s; sono scritte le word 0x0000-0x01FF, nulla oltre. Dare la "
                                "parte giusta, o %s")),
                      face.partSetting.c_str(), PartInfo(report.named).name,
                      PartFoundText(report.check, SPartDecision::EFound::smallChip).c_str(), face.partAuto.c_str());
    case EFinding::wordPastTheEnd: {
        const SPart& part = PartInfo(report.named);
        return Format(fw::Tr(NT("%s contiene la word di programma 0x%04X (%04X), oltre la memoria del %s, di %d word: "
                                "finirebbe sulla word 0x%04X, percio` non si e` scritto nulla")),
                      face.image.c_str(), report.address, unsigned(report.word), part.name, part.programWords,
                      report.address % part.programWords);
    }
    case EFinding::blankOrEmpty:
        return Format(fw::Tr(NT("%s, ma ogni word letta valeva 3FFF e questo programmatore tiene alta la linea di "
                                "stato: un chip vergine e uno zoccolo vuoto si leggono allo stesso modo, e il "
                                "confronto non li distingue; norvik-cli probe dice cosa vede il programmatore")),
                      report.subject.c_str());
    case EFinding::blankOrEmptyRead:
        return Format(fw::Tr(NT("ogni word letta valeva 3FFF e questo programmatore tiene alta la linea di stato: un "
                                "chip vergine e uno zoccolo vuoto si leggono allo stesso modo, e la lettura non li "
                                "distingue. %s; norvik-cli probe dice cosa vede il programmatore")),
                      report.subject.c_str());
    case EFinding::blankOrEmptyUnprotect:
        return fw::Tr(NT("la configuration word vale 3FFF, prima e dopo, e questo programmatore tiene alta la linea "
                         "di stato: un chip vergine e uno zoccolo vuoto si leggono allo stesso modo, percio` non si "
                         "sa se c'era un chip da cancellare; norvik-cli probe dice cosa vede il programmatore"));
    }
    return {};
}

std::string UnfinishedText(const SRunReport& report, const SFaceWords& face, const std::string& consequence)
{
    switch (report.finding) {
    case EFinding::stopped:
        return Format(fw::Tr(NT("interrotto; %s")), consequence.c_str());
    case EFinding::noProgrammer:
    case EFinding::portFailed:
        return FindingText(report, face) + "; " + consequence;
    default:
        return FindingText(report, face);
    }
}

SFaceOutcome FaceOutcome(const SRunReport& report, int signal)
{
    const STransferResult& r = report.result;
    static const char* const kBlock[] = {"prog", "eeprom", "id", "config"};  // as the verify errors name them
    const char* const kNothing = "; nothing programmed";
    switch (report.finding) {
    case EFinding::done:
    case EFinding::unprotected:
    case EFinding::notProtected:
        return {EExitClass::ok, "ok", {}};
    case EFinding::stopped:
        if (signal == 0)
            return {EExitClass::stopped, "stopped", Format("stopped by the operator after %d words", r.done)};
        return {EExitClass::stopped, "stopped", Format("stopped by signal %d after %d words", signal, r.done)};
    case EFinding::verifyError:
        return {EExitClass::chipFault, "verify-error",
                Format("%s 0x%04X did not verify", kBlock[int(r.failedBlock)], r.failedIndex)};
    case EFinding::portFailed:
        return {EExitClass::portFault, "port-failed", r.portFailure};
    case EFinding::noProgrammer:
        return {EExitClass::portFault, "port-failed", "no programmer answered: every word read as all ones"};
    case EFinding::noChip:
    case EFinding::noChipConfig:
    case EFinding::zerosNotC84:
    case EFinding::zerosUntold:
        return {EExitClass::chipFault, "verify-error", "no chip answered: every word read as 0"};
    case EFinding::protectedChip:
    case EFinding::stillProtected:
        return {EExitClass::chipFault, "verify-error",
                Format("code-protected (configuration word %04X)", unsigned(report.config))};
    case EFinding::wrongPart:
        return {EExitClass::portFault, "wrong-part",
                Format("not a %s: the chip contradicts the part named%s", PartInfo(report.named).name, kNothing)};
    case EFinding::protectedRefused:
        return {EExitClass::chipFault, "wrong-part",
                Format("code-protected (configuration word %04X)%s", unsigned(report.config), kNothing)};
    case EFinding::sizeUntold:
        return {EExitClass::portFault, "wrong-part",
                std::string("words 0x0000 and 0x0200 read alike and this write does not change word 0: a PIC16F83 "
                            "cannot be told from a 1024-word chip; name the part") +
                    kNothing};
    case EFinding::smallChipPast:
    case EFinding::smallChipNamed:
        return {report.finding == EFinding::smallChipPast ? EExitClass::chipFault : EExitClass::portFault,
                "wrong-part", "a PIC16F83 (word 0x0200 read back word 0x0000): nothing at or past 0x0200 programmed"};
    case EFinding::wordPastTheEnd:
        return {EExitClass::usage, "wrong-part",
                Format("program word 0x%04X is past the %s's memory%s", report.address, PartInfo(report.named).name,
                       kNothing)};
    case EFinding::blankOrEmpty:
    case EFinding::blankOrEmptyRead:
    case EFinding::blankOrEmptyUnprotect:
        return {EExitClass::chipFault, "verify-error", "every word read as 3FFF: a blank chip or an empty socket"};
    }
    return {};
}

std::optional<SRunReport> DecideWrite(const SPartChoice& choice, const SPartCheck& check, STransferRequest& request,
                                      const CDeviceImage& image)
{
    const SPartDecision decision = DecidePart(choice, check);
    const SPart& part = PartInfo(decision.part);
    SRunReport refusal;
    refusal.write = true;
    refusal.check = check;
    refusal.config = check.config;
    if (decision.contradicted) {
        refusal.finding = EFinding::wrongPart;
        refusal.named = *decision.contradicted;
        refusal.found = decision.found;
        return refusal;
    }
    if (part.CodeProtected(check.config)) {
        refusal.finding = EFinding::protectedRefused;
        return refusal;
    }
    request.part = part.part;
    request.c84OrF84 = decision.c84OrF84;
    request.programWords = part.programWords;
    request.progTo = std::min(request.progTo, UINT(part.programWords - 1));
    if (decision.sizeOpen && request.program && !AliasingHarmless(request, image)) {
        // Words 0 and 512 read alike: only a change of word 0 that shows at
        // word 512 tells a PIC16F83; a part named is taken at its word.
        if (request.progFrom == 0 && !part.SameProgram(image.m_wProgram[0], check.word0)) {
            request.word0Before = check.word0;
            request.smallChipMayFit = choice.autoDetect;
        } else if (choice.autoDetect) {
            refusal.finding = EFinding::sizeUntold;
            refusal.config = check.word0;
            return refusal;
        }
    }
    return std::nullopt;
}

std::optional<SRunReport> WordPastTheEnd(const SPart& part, const CDeviceImage& image)
{
    const std::optional<int> address = FirstWordPastTheEnd(part, image);
    if (!address)
        return std::nullopt;
    SRunReport report = Report(EFinding::wordPastTheEnd, {}, true);
    report.named = part.part;
    report.address = *address;
    report.word = image.m_wProgram[*address];
    return report;
}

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

SRunReport DiagnoseRun(CPortDevice& port, const STransferRequest& request, const STransferResult& result,
                       const CDeviceImage& image, const SPart& part)
{
    SRunReport report;
    report.write = request.write;
    report.result = result;
    switch (result.outcome) {
    case ETransferOutcome::completed: report.finding = EFinding::done; break;
    case ETransferOutcome::stopped: report.finding = EFinding::stopped; return report;
    case ETransferOutcome::verifyError: report.finding = EFinding::verifyError; break;
    case ETransferOutcome::portFailed: report.finding = EFinding::portFailed; return report;
    case ETransferOutcome::noProgrammer: report.finding = EFinding::noProgrammer; return report;
    case ETransferOutcome::smallChip: report.finding = EFinding::refused; return report;
    }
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
    case EFinding::refused:
        return report.refusal;
    }
    return {};
}

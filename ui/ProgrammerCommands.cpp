// SPDX-License-Identifier: GPL-3.0-or-later
// The "Interfaccia" menu's commands: "Scrivi..." and "Leggi..." (the
// transfer dialog preset from the document, and what follows it),
// "Verifica..." and "Controllo vuoto..." (the same dialog, then the compare
// window), "Rimuovi protezione...", "Cancella...".

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>

#include <QCoreApplication>
#include <QSettings>

#include "base/Translate.h"
#include "framework/CWinApp.h"
#include "programmer/ChipCompare.h"
#include "programmer/Erase.h"
#include "programmer/RunReport.h"
#include "programmer/StopRequest.h"
#include "resources/Texts.h"
#include "ui/WindowProgrammer.h"
#include "ui/CompareWindow.h"
#include "ui/DlgIO.h"
#include "ui/EraseDlg.h"
#include "ui/NorvikDoc.h"

namespace {

// The chip the commands program: its program memory sets the ranges.
const SPart& CommandPart() { return PartInfo(CommandPortPart().part); }

void PresetPart(CDlgIO& dlg)
{
    dlg.m_nProgramWords = CommandPart().programWords;
    dlg.m_nProgTo = UINT(dlg.m_nProgramWords - 1);
}

} // namespace

void PresetWrite(CDlgIO& dlg, CNorvikDoc& doc)
{
    PresetPart(dlg);
    dlg.m_bProgram = doc.m_bProgramLoaded;
    dlg.m_bData = doc.m_bDataLoaded;
    dlg.m_bId = doc.m_bIdLoaded;
    dlg.m_bConfig = doc.m_bConfigLoaded;
    dlg.m_bWrite = TRUE;
    dlg.m_pDoc = &doc;
}

void PresetVerify(CDlgIO& dlg, CNorvikDoc& doc)
{
    PresetWrite(dlg, doc);
    dlg.m_bWrite = FALSE;
    dlg.m_eCompare = CDlgIO::ECompare::verify;
}

void PresetBlank(CDlgIO& dlg, CNorvikDoc& doc)
{
    PresetRead(dlg, doc);
    dlg.m_eCompare = CDlgIO::ECompare::blank;
}

void PresetRead(CDlgIO& dlg, CNorvikDoc& doc)
{
    PresetPart(dlg);
    dlg.m_bProgram = TRUE;
    dlg.m_bData = TRUE;
    dlg.m_bId = TRUE;
    dlg.m_bConfig = TRUE;
    dlg.m_bWrite = FALSE;
    dlg.m_pDoc = &doc;
}

namespace {

// The words the window's advice uses: the port, and the menu command that
// removes protection.
SFaceWords WindowWords() { return WindowFaceWords(); }

// A finding's clause as a box says it: a sentence, capital first, stop last.
CString Sentence(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.' && text.back() != '?' && text.back() != '!')
        text += '.';
    return CString(text);
}

// The write's counts, as the "Info" box and a failure's detail show them.
CString Counts(const SRunReport& report)
{
    return CString::Formatted(fw::Tr(kWriteResultFormat), report.result.Written(), report.result.unchanged);
}

// What a failed or stopped run found, what to do, then `detail`.
CString FindingBoxText(const SRunReport& report, const CString& detail)
{
    CString text;
    if (report.finding == EFinding::verifyError) {
        text = CString::Formatted(fw::Tr(kVerifyErrorFormats[int(report.result.failedBlock)]),
                                  report.result.failedIndex);
    } else {
        std::string finding = FindingText(report, WindowWords());
        // As the tool says it: with nothing on the port, nothing was written.
        if (report.finding == EFinding::noProgrammer && report.write)
            finding += std::string("; ") + fw::Tr(NT("non si e` scritto nulla"));
        text = Sentence(finding);
    }
    if (!detail.IsEmpty())
        text += CString("\r\n\r\n") + detail;
    return text;
}

// The box of a run that did not do its work: a stop is a warning, the rest
// errors.
void ShowFindingBox(const SRunReport& report, const CString& detail)
{
    const bool stopped = report.finding == EFinding::stopped;
    FwMessageBox(AfxGetMainWnd(), FindingBoxText(report, detail), stopped ? NT("Interrotto") : NT("Errore"),
                 MB_OK | (stopped ? MB_ICONEXCLAMATION : MB_ICONERROR));
}

// The image as a compare names it: its file's name, or "the image".
std::string ImageName(const CNorvikDoc& doc)
{
    const std::string path = doc.GetPathName().str();
    if (path.empty())
        return fw::Tr(NT("l'immagine"));
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A compare's verdict as a box or the window says it: its sentences.
CString VerdictText(const SCompareVerdict& verdict)
{
    if (verdict.passed)
        return CString(verdict.done);
    CString text;
    for (const std::string& clause : verdict.clauses)
        text += (text.IsEmpty() ? CString() : CString(" ")) + Sentence(clause);
    return text;
}

// What a compare found: its differences in the compare window, and a box
// for a verdict without any, `detail` first (a write's counts).
void ShowComparison(CNorvikDoc& doc, bool blank, const SComparison& comparison, const CString& detail = CString())
{
    const SCompareVerdict verdict =
        blank ? BlankVerdict(comparison, WindowWords()) : VerifyVerdict(comparison, ImageName(doc), WindowWords());
    CString text = VerdictText(verdict);
    if (comparison.wrapsAt512)
        text = Sentence(WrappedChipText(blank ? kWrappedListed : kWrappedCompared,
                                        fw::Tr(NT("il PIC16F84 scelto in Interfaccia > Chip")))) +
               " " + text;
    if (!comparison.differences.empty())
        ShowCompareWindow(doc, {blank, comparison.differences, text});
    FwMessageBox(AfxGetMainWnd(), detail.IsEmpty() ? text : detail + "\r\n\r\n" + text,
                 verdict.passed ? NT("Info") : NT("Errore"), MB_OK | (verdict.passed ? MB_ICONINFORMATION : MB_ICONERROR));
}

// A compare that did not get to its words: why, `detail` first.
void ShowUnfinishedComparison(const SRunReport& report, const CString& detail = CString())
{
    const bool stopped = report.finding == EFinding::stopped;
    const CString text = Sentence(UnfinishedText(report, WindowWords(), fw::Tr(kNothingCompared)));
    FwMessageBox(AfxGetMainWnd(), detail.IsEmpty() ? text : detail + "\r\n\r\n" + text,
                 stopped ? NT("Interrotto") : NT("Errore"), MB_OK | (stopped ? MB_ICONEXCLAMATION : MB_ICONERROR));
}

// The settings key of "Verifica dopo la scrittura": the write dialog opens
// with the choice the last write made.
const char kVerifyAfterKey[] = "Write/verifyAfter";

BOOL VerifyAfterSetting()
{
    const CWinApp* app = AfxGetApp();
    const std::unique_ptr<QSettings> settings = app ? app->GetSettings() : nullptr;
    return settings && settings->value(kVerifyAfterKey, false).toBool();
}

void KeepVerifyAfterSetting(BOOL on)
{
    const CWinApp* app = AfxGetApp();
    if (const std::unique_ptr<QSettings> settings = app ? app->GetSettings() : nullptr) {
        settings->setValue(kVerifyAfterKey, bool(on));
        settings->sync();
    }
}

// With no port, a programmer command says why again and how to choose one.
BOOL PortMissing()
{
    if (CommandSession())
        return FALSE;
    FwMessageBox(AfxGetMainWnd(), NoPortText(CommandPortUnavailable()), NT("Errore"), MB_OK | MB_ICONERROR);
    return TRUE;
}

// A signal that stopped the run ends the program as it asked, 128 + its
// number, once the command is back in the event loop; the lines are idle
// and the port is released on the way out. FALSE when no signal came.
BOOL EndForSignal()
{
    const int signal = TransferStopSignal();
    if (signal == 0)
        return FALSE;
    QCoreApplication::exit(CStopOnSignals::ExitStatus(signal));
    return TRUE;
}

} // namespace

CString NoPortText(const std::string& cause)
{
    CString text = Sentence(cause.empty() ? std::string(NoPortCause()) : cause);
    text += CString("\r\n\r\n") +
            fw::Tr(NT("Le immagini si possono aprire, modificare e salvare anche senza programmatore. Per "
                      "programmare, scegliere la porta con Interfaccia > Porta e tempi..., che la prova e la apre "
                      "subito; NORVIK_PORT, se impostata nell'ambiente, prevale su quella scelta."));
    return text;
}

void CNorvikDoc::OnWrite()
{
    if (PortMissing())
        return;
    // A small chip aliases addresses past its end onto its first words: a
    // program word there would silently overwrite them, and verify.
    if (m_bProgramLoaded && !CommandPortPart().autoDetect)
        if (const std::optional<SRunReport> refusal = WordPastTheEnd(CommandPart(), *this)) {
            ShowFindingBox(*refusal, CString());
            return;
        }
    // The words of the lines the open rejected would be programmed blank.
    if (m_rejectedLines > 0 &&
        FwMessageBox(AfxGetMainWnd(),
                     CString::Formatted(fw::Tr(NT("Il file aperto aveva righe rifiutate (%llu): le loro word "
                                                  "resterebbero vergini nel chip. Scrivere lo stesso?")),
                                        static_cast<unsigned long long>(m_rejectedLines)),
                     NT("Attenzione"), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    CDlgIO dlg;
    PresetWrite(dlg, *this);
    dlg.m_bVerifyAfter = VerifyAfterSetting();
    if (dlg.DoModal() != IDOK)
        return;  // closed before any run: nothing to tell
    KeepVerifyAfterSetting(dlg.m_bVerifyAfter);

    const SRunReport& report = dlg.m_report;
    // Also a signal taken in the last word: the run ends as it asked.
    if (EndForSignal())
        return;
    // Refused before anything was programmed, or a PIC16F83 found at word
    // 512 before anything there was programmed over word 0: no counts.
    switch (report.finding) {
    case EFinding::wrongPart:
    case EFinding::protectedRefused:
    case EFinding::sizeUntold:
    case EFinding::smallChipPast:
    case EFinding::smallChipNamed:
        ShowFindingBox(report, CString());
        return;
    default:
        break;
    }
    if (report.finding == EFinding::done) {
        // The compare after the walk, when asked for: its verdict after the counts.
        if (dlg.m_comparison)
            ShowComparison(*this, false, *dlg.m_comparison, Counts(report));
        else if (dlg.m_bVerifyAfter)
            ShowUnfinishedComparison(dlg.m_compareReport, Counts(report));
        else
            FwMessageBox(AfxGetMainWnd(), Counts(report), NT("Info"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The counts of a run the port broke off, or of one with nothing on the
    // port, would claim words the port never carried: the report alone.
    const bool countsMeanNothing = report.finding == EFinding::portFailed || report.finding == EFinding::noProgrammer;
    ShowFindingBox(report, countsMeanNothing ? CString() : Counts(report));
}

void CNorvikDoc::OnRead()
{
    if (PortMissing())
        return;
    // Words read from a failed port, an empty socket or a protected chip say
    // nothing about the chip's contents, and a half-read image marked
    // modified would be saved as if it were a good read: after such a run
    // the image goes back to what it was.
    const auto program = std::to_array(m_wProgram);
    const auto data = std::to_array(m_wData);
    const auto id = std::to_array(m_wId);
    const WORD config = m_wConfig;
    const BOOL modified = IsModified();

    CDlgIO dlg;
    PresetRead(dlg, *this);
    const int result = dlg.DoModal();
    const SRunReport& report = dlg.m_report;
    const bool failed = result == IDOK && report.finding != EFinding::done;
    if (failed) {
        std::ranges::copy(program, m_wProgram);
        std::ranges::copy(data, m_wData);
        std::ranges::copy(id, m_wId);
        m_wConfig = config;
        SetModifiedFlag(modified);
    }
    // Under auto, a chip whose words from 0x0200 repeat those below is a
    // PIC16F83 reading its first words again: the image keeps its own words
    // there, and the chip found is the F83 (a PIC16F84A's device ID, when a
    // Detect read it, says otherwise).
    bool wrapped = false;
    if (result == IDOK && !failed && CommandPortPart().autoDetect &&
        !(FoundPart() && FoundPart()->part == EPart::pic16f84a)) {
        const STransferRequest read = dlg.Request();
        if (ProgramWrapsAt512(read, *this)) {
            for (UINT i = std::max(read.progFrom, 512u); i <= read.progTo; ++i)
                m_wProgram[i] = program[i];
            SFoundPart found;
            found.part = EPart::pic16f83;
            NoteFoundPart(found);
            wrapped = true;
        }
    }
    UpdateAllViews(nullptr, 0, nullptr);  // after Cancel too
    if (EndForSignal())
        return;  // a stop, or a signal taken in the last word
    if (wrapped)
        FwMessageBox(AfxGetMainWnd(),
                     Sentence(WrappedChipText(NT("le word dell'immagine da 0x0200 sono rimaste com'erano"),
                                              fw::Tr(NT("il PIC16F84 scelto in Interfaccia > Chip")))),
                     NT("Info"), MB_OK | MB_ICONINFORMATION);
    if (!failed)
        return;
    CString detail;
    if (report.finding == EFinding::stopped)
        detail = CString::Formatted(fw::TrN(NT("Letta %d word di %d."), NT("Lette %d words di %d."),
                                            unsigned(report.result.done)),
                                    report.result.done, dlg.ProgressTotal()) +
                 "\r\n";
    detail += fw::Tr(NT("L'immagine e` rimasta com'era prima della lettura."));
    ShowFindingBox(report, detail);
}

namespace {

// "Verifica..." and "Controllo vuoto...": the dialog chooses the blocks,
// the compare runs as the tool's verify and blank run it.
void RunCompareCommand(CNorvikDoc& doc, bool blank)
{
    if (PortMissing())
        return;
    // The words of the lines the open rejected would be compared as blank.
    if (!blank && doc.m_rejectedLines > 0 &&
        FwMessageBox(AfxGetMainWnd(),
                     CString::Formatted(fw::Tr(NT("Il file aperto aveva righe rifiutate (%llu): le loro word si "
                                                  "confronterebbero come vergini. Verificare lo stesso?")),
                                        static_cast<unsigned long long>(doc.m_rejectedLines)),
                     NT("Attenzione"), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    CDlgIO dlg;
    blank ? PresetBlank(dlg, doc) : PresetVerify(dlg, doc);
    if (dlg.DoModal() != IDOK)
        return;  // closed before any run
    if (EndForSignal())
        return;
    if (dlg.m_comparison)
        ShowComparison(doc, blank, *dlg.m_comparison);
    else
        ShowUnfinishedComparison(dlg.m_compareReport);
}

} // namespace

void CNorvikDoc::OnVerify() { RunCompareCommand(*this, false); }

void CNorvikDoc::OnBlankCheck() { RunCompareCommand(*this, true); }

void CNorvikDoc::OnRemoveProtection()
{
    if (PortMissing())
        return;
    if (FwMessageBox(AfxGetMainWnd(), fw::Tr(kUnprotectQuestion), NT("Attenzione"),
                     MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    CProgrammerSession* session = CommandSession();
    const SPart part = CommandPart();
    std::optional<SFailure> failure;
    SRunReport report;
    // The sequence runs to its end even when a signal comes: an erase
    // broken off halfway helps nobody. It reads nothing back, so the
    // configuration word is read after it to see what it did. Both run
    // on a thread of their own, the window live meanwhile.
    {
        const CStopOnSignals stopOnSignals;
        // The status line says which step runs and for how long so far.
        std::atomic<bool> checking{false};
        const auto start = std::chrono::steady_clock::now();
        CWnd* main = AfxGetMainWnd();
        auto tick = [&] {
            if (!main)
                return;
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            main->SetMessageText(CString::Formatted(
                fw::Tr(checking ? NT("Lettura di controllo della configuration word... %.1f s")
                                : NT("Rimozione della protezione: cancellazione del chip... %.1f s")),
                s));
        };
        RunWhileLive(
            [&] {
                failure = session->Unprotect(part);
                if (failure)
                    return;
                checking = true;
                WORD config = 0;
                const STransferResult check = session->ReadConfigurationWord(config);
                report = UnprotectReport(check, config, part);
            },
            tick, CDlgIO::kProgressIntervalMs);
        if (main)
            main->SetIdleText();
        if (EndForSignal())
            return;
    }
    if (failure) {
        report.finding = EFinding::portFailed;
        report.result.portFailure = failure->cause;
        FwMessageBox(AfxGetMainWnd(),
                     Sentence(CString::Formatted(fw::Tr(NT("la porta non risponde: %s; %s")), failure->cause.c_str(),
                                     fw::Tr(NT("controllare il cavo e l'alimentazione del programmatore, poi "
                                               "riprovare")))
                                  .str()) +
                         "\r\n\r\n" + fw::Tr(NT("La protezione potrebbe non essere stata rimossa.")),
                     NT("Errore"), MB_OK | MB_ICONERROR);
        return;
    }
    if (report.finding == EFinding::unprotected) {
        FwMessageBox(AfxGetMainWnd(), Sentence(FindingText(report, WindowWords())), NT("Info"),
                     MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowFindingBox(report, CString());
}

void CNorvikDoc::OnErase()
{
    if (PortMissing())
        return;
    CEraseDlg dlg(AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return;
    if (FwMessageBox(AfxGetMainWnd(), EraseQuestion(dlg.m_bProgram, dlg.m_bData).c_str(), NT("Attenzione"),
                     MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    CProgrammerSession* session = CommandSession();
    const SPartChoice choice = CommandPortPart();
    std::string refusal;
    std::string text;
    bool confirmed = false;
    // The check at the start, the erase and the read that confirms it run
    // on a thread of their own, the window live meanwhile; they run to
    // their end even when a signal comes, as the protection removal does.
    {
        const CStopOnSignals stopOnSignals;
        const auto start = std::chrono::steady_clock::now();
        CWnd* main = AfxGetMainWnd();
        auto tick = [&] {
            if (!main)
                return;
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            main->SetMessageText(CString::Formatted(fw::Tr(NT("Cancellazione del chip... %.1f s")), s));
        };
        RunWhileLive(
            [&] {
                const SPartCheck check =
                    session->CheckPart(!choice.autoDetect && choice.part == EPart::pic16f83, false);
                if (!check.portFailure.empty()) {
                    SEraseResult failed;
                    failed.outcome = EEraseOutcome::portFailed;
                    failed.portFailure = check.portFailure;
                    text = EraseReportText(failed, PartInfo(choice.part));
                    return;
                }
                if (check.AllZero()) {
                    refusal = FindingText(Report(EFinding::noChip), WindowWords());
                    return;
                }
                const SPartDecision decision = DecidePart(choice, check);
                if (decision.contradicted) {
                    refusal = CString::Formatted(fw::Tr(NT("Il chip nominato nelle impostazioni, %s, non e` quello "
                                                           "nello zoccolo: %s. Non si e` cancellato nulla.")),
                                                 PartInfo(*decision.contradicted).name,
                                                 PartFoundText(check, decision.found).c_str())
                                  .str();
                    return;
                }
                const SPart& part = PartInfo(decision.part);
                const SEraseResult result = RunErase(
                    session->Device(), {bool(dlg.m_bProgram), bool(dlg.m_bData), part.part, decision.c84OrF84,
                            part.CodeProtected(check.config)});
                confirmed = result.outcome == EEraseOutcome::confirmed;
                text = EraseReportText(result, part);
            },
            tick, CDlgIO::kProgressIntervalMs);
        if (main)
            main->SetIdleText();
        if (EndForSignal())
            return;
    }
    if (!refusal.empty())
        text = Sentence(refusal).str();
    FwMessageBox(AfxGetMainWnd(), CString(text), confirmed ? NT("Info") : NT("Errore"),
                 MB_OK | (confirmed ? MB_ICONINFORMATION : MB_ICONERROR));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The "Interfaccia" menu's commands: "Scrivi..." and "Leggi..." (the
// transfer dialog preset from the document, and what follows it) and
// "Rimuovi protezione...".

#include <algorithm>
#include <array>

#include <QCoreApplication>

#include "port/Port.h"

#include "framework/Translate.h"
#include "programmer/CodeProtection.h"
#include "programmer/StopRequest.h"
#include "resources/Texts.h"
#include "ui/CommandPort.h"
#include "ui/DlgIO.h"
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

void PresetRead(CDlgIO& dlg, CNorvikDoc& doc)
{
    PresetPart(dlg);
    dlg.m_bProgram = TRUE;
    dlg.m_bData = TRUE;
    dlg.m_bId = FALSE;
    dlg.m_bConfig = FALSE;
    dlg.m_bWrite = FALSE;
    dlg.m_pDoc = &doc;
}

namespace {

const char kPortRetryAdvice[] = NT("controllare il cavo e l'alimentazione del programmatore, poi riprovare.");

// Shows in the main window's "Errore" box which port access failed and why
// (the device's own words), then `consequence`: what it means for the chip.
void ShowPortFailureBox(const CString& failure, const CString& consequence)
{
    const CString text = CString(fw::Tr(NT("La porta parallela non risponde piu`: "))) + failure + ".\r\n" + consequence;
    FwMessageBox(AfxGetMainWnd(), text, NT("Errore"), MB_OK | MB_ICONERROR);
}

// The consequence of a port failure for a run that had handled `done` words.
CString StoppedAfter(int done)
{
    return CString::Formatted(fw::TrN(NT("Il trasferimento si e` fermato dopo %d word; %s"),
                                      NT("Il trasferimento si e` fermato dopo %d words; %s"), unsigned(done)),
                              done, fw::Tr(kPortRetryAdvice));
}

// A run that read only ones on a status line that did not follow RB7.
CString NoProgrammerFailure()
{
    return CString::Formatted(fw::Tr(NT("nessun programmatore ha risposto su %s: ogni word letta valeva 3FFF e la "
                                        "linea di stato non ha seguito RB7")),
                              CommandPortName().c_str());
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

void CNorvikDoc::OnWrite()
{
    // A small chip aliases addresses past its end onto its first words: a
    // program word there would silently overwrite them, and verify.
    const SPart& part = CommandPart();
    if (const std::optional<int> address = FirstWordPastTheEnd(part, *this);
        address && m_bProgramLoaded && !CommandPortPart().autoDetect) {
        FwMessageBox(AfxGetMainWnd(),
                     CString::Formatted(fw::Tr(NT("L'immagine contiene la word di programma 0x%04X (%04X), oltre le "
                                                  "%d del %s: finirebbe sulla word 0x%04X, percio` non si scrive "
                                                  "nulla.")),
                                        *address, unsigned(m_wProgram[*address]), part.programWords, part.name,
                                        *address % part.programWords),
                     NT("Errore"), MB_OK | MB_ICONERROR);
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
    dlg.DoModal();  // Cancel, a complete run and a verify error all end here

    // Also a signal taken in the last word: the run ends as it asked.
    if (EndForSignal())
        return;
    // The counts of a run the port broke off would claim words the port may
    // never have carried: the report alone is shown.
    if (dlg.m_nOutcome == ETransferOutcome::portFailed) {
        ShowPortFailureBox(dlg.m_strPortFailure, StoppedAfter(dlg.m_nDone));
        return;
    }
    if (dlg.m_nOutcome == ETransferOutcome::noProgrammer) {
        ShowPortFailureBox(NoProgrammerFailure(),
                           CString(fw::Tr(NT("Nessuna word e` stata scritta; "))) + fw::Tr(kPortRetryAdvice));
        return;
    }
    // Refused before anything was programmed, or a PIC16F83 found at word
    // 512 before anything there was programmed over word 0.
    if (dlg.m_nOutcome == ETransferOutcome::smallChip) {
        const CString found = PartFoundText({}, SPartDecision::EFound::smallChip).c_str();
        const CString text =
            !dlg.m_strRefusal.IsEmpty() ? dlg.m_strRefusal
            : CommandPortPart().autoDetect
                ? CString::Formatted(fw::Tr(NT("%s; l'immagine ha word di programma oltre la 0x01FF, che non vi "
                                               "stanno: sono scritte le word 0x0000-0x01FF, nulla oltre.")),
                                     found.str().c_str())
                : CString::Formatted(fw::Tr(NT("Il chip nominato nelle impostazioni, %s, non e` quello nello "
                                               "zoccolo: %s; sono scritte le word 0x0000-0x01FF, nulla oltre.")),
                                     CommandPart().name, found.str().c_str());
        FwMessageBox(AfxGetMainWnd(), text, NT("Errore"), MB_OK | MB_ICONERROR);
        return;
    }
    CString text;
    text.Format(fw::Tr(kWriteResultFormat), dlg.m_nDone - dlg.m_nUnchanged, dlg.m_nUnchanged);
    FwMessageBox(AfxGetMainWnd(), text, NT("Info"), MB_OK | MB_ICONINFORMATION);
}

void CNorvikDoc::OnRead()
{
    // Words read from a failed port, or with nothing on the port, say
    // nothing about the chip, and a half-read image marked modified would be
    // saved as if it were a good read: after a port failure, no programmer
    // or a stop the image goes back to what it was.
    const auto program = std::to_array(m_wProgram);
    const auto data = std::to_array(m_wData);
    const auto id = std::to_array(m_wId);
    const WORD config = m_wConfig;
    const BOOL modified = IsModified();

    CDlgIO dlg;
    PresetRead(dlg, *this);
    dlg.DoModal();
    const bool failed = dlg.m_nOutcome == ETransferOutcome::portFailed ||
                        dlg.m_nOutcome == ETransferOutcome::noProgrammer ||
                        dlg.m_nOutcome == ETransferOutcome::stopped;
    if (failed) {
        std::ranges::copy(program, m_wProgram);
        std::ranges::copy(data, m_wData);
        std::ranges::copy(id, m_wId);
        m_wConfig = config;
        SetModifiedFlag(modified);
    }
    UpdateAllViews(nullptr, 0, nullptr);  // after Cancel too
    const CString imageKept = fw::Tr(NT("L'immagine e` rimasta com'era prima della lettura."));
    if (EndForSignal())
        return;  // a stop, or a signal taken in the last word
    if (dlg.m_nOutcome == ETransferOutcome::portFailed)
        ShowPortFailureBox(dlg.m_strPortFailure, StoppedAfter(dlg.m_nDone) + "\r\n\r\n" + imageKept);
    else if (dlg.m_nOutcome == ETransferOutcome::noProgrammer)
        ShowPortFailureBox(NoProgrammerFailure(), CString(fw::Tr(kPortRetryAdvice)) + "\r\n\r\n" + imageKept);
}

void CNorvikDoc::OnRemoveProtection()
{
    if (FwMessageBox(AfxGetMainWnd(), fw::Tr(kUnprotectQuestion), NT("Attenzione"), MB_YESNO | MB_ICONEXCLAMATION) ==
        IDNO)
        return;
    // The sequence reads nothing back: a port that failed on the way is
    // the only sign that it did not reach the chip.
    CPortDevice* port = CommandPort();
    std::string failure = kNoPortOpen;
    if (port) {
        // The sequence runs to its end even when a signal comes: an erase
        // broken off halfway helps nobody. The program ends after it.
        const CStopOnSignals stopOnSignals;
        failure = RemoveCodeProtection(*port, CommandPart());
        if (EndForSignal())
            return;
    }
    if (!failure.empty())
        ShowPortFailureBox(failure, CString(fw::Tr(NT("La protezione potrebbe non essere stata rimossa; "))) +
                                        fw::Tr(kPortRetryAdvice));
}

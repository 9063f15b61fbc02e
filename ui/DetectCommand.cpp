// SPDX-License-Identifier: GPL-3.0-or-later
// "Rileva chip": the checks of norvik-cli probe on the window's programmer,
// then the size of the chip's program memory, told in a box and in the
// status bar's pane. It reads and changes nothing on the chip.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "base/Translate.h"
#include "programmer/ProbeReport.h"
#include "programmer/RunReport.h"
#include "ui/DlgIO.h"
#include "ui/NorvikDoc.h"
#include "ui/WindowProgrammer.h"

namespace {

// What the program memory's size showed.
enum class ESize {
    open,       // nothing read tells: blank, protected, or words 0 and 512 alike with the halves unread
    told,       // the device ID tells it: a PIC16F84A, 1024 words
    words1024,  // words 0 and 512 differ
    halvesDiffer,
    words512,   // word 512 reads word 0 and the two halves read alike
};

struct SDetection {
    SProbeResult probe;
    SPartCheck check;  // with word 512
    bool checked = false;
    ESize size = ESize::open;
    std::string portFailure;
};

// Reads the whole 1024-word range: a PIC16F83, whose addresses alias
// modulo 512, reads its second half as its first. A 1024-word chip whose
// word 512 happens to equal word 0 hardly has two equal halves.
ESize CompareHalves(CProgrammerSession& session, std::string& portFailure)
{
    STransferRequest request;
    request.program = true;
    request.progFrom = 0;
    request.progTo = memmap::kProgramLast;
    request.programWords = memmap::kProgramWords;
    request.part = EPart::pic16f84;
    CDeviceImage image;
    CTransferObserver quiet;
    const STransferResult result = session.Transfer(request, image, quiet);
    if (result.outcome != ETransferOutcome::completed) {
        portFailure = result.portFailure;
        return ESize::open;
    }
    const WORD* first = image.m_wProgram;
    const WORD* half = first + memmap::kProgramWords / 2;
    return std::equal(first, half, half, [](WORD a, WORD b) { return ((a ^ b) & 0x3FFF) == 0; })
               ? ESize::words512
               : ESize::halvesDiffer;
}

SDetection Detect(CProgrammerSession& session)
{
    SDetection d;
    d.probe = session.Probe();
    if (!d.probe.portFailure.empty()) {
        d.portFailure = d.probe.portFailure;
        return d;
    }
    if (!d.probe.programmerAnswered || (d.probe.AllZero() && d.probe.released == 0))
        return d;
    d.check = session.CheckPart(true, false);
    if (!d.check.portFailure.empty()) {
        d.portFailure = d.check.portFailure;
        return d;
    }
    d.checked = true;
    // A protected chip reads its program memory as zeros, a blank one as
    // ones: both halves alike, whatever the size.
    const bool protectedChip = PartInfo(EPart::pic16f84).CodeProtected(d.check.config) ||
                               PartInfo(EPart::pic16c84).CodeProtected(d.check.config);
    if (F84aRevision(d.check.deviceId))
        d.size = ESize::told;
    else if (d.check.word0 != d.check.word512)
        d.size = ESize::words1024;
    else if (d.check.word0 != 0x3FFF && !protectedChip)
        d.size = CompareHalves(session, d.portFailure);
    return d;
}

// A clause as a box says it: capital first, stop last.
std::string Sentence(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.' && text.back() != '?')
        text += '.';
    return text;
}

std::string SizeLine(ESize size)
{
    switch (size) {
    case ESize::told: return {};
    case ESize::words1024:
        return fw::Tr(NT("Memoria programma: 1024 word (le word 0x0000 e 0x0200 differiscono)"));
    case ESize::halvesDiffer:
        return fw::Tr(NT("Memoria programma: 1024 word (le due meta` della memoria programma differiscono)"));
    case ESize::words512:
        return fw::Tr(NT("Memoria programma: 512 word, un PIC16F83 (la word 0x0200 rilegge la word 0x0000 e le due "
                         "meta` della memoria programma si leggono uguali)"));
    case ESize::open: break;
    }
    return fw::Tr(NT("Memoria programma: 512 o 1024 word; le word lette non lo dicono (un chip vergine o protetto si "
                     "legge uguale alle due meta`): una scrittura che cambia la word 0 lo stabilisce"));
}

} // namespace

void CNorvikDoc::OnDetect()
{
    CProgrammerSession* session = CommandSession();
    if (!session) {
        FwMessageBox(AfxGetMainWnd(), NoPortText(CommandPortUnavailable()), NT("Errore"), MB_OK | MB_ICONERROR);
        return;
    }
    const SPartChoice choice = CommandPortPart();
    SDetection d;
    {
        CWnd* main = AfxGetMainWnd();
        const auto start = std::chrono::steady_clock::now();
        auto tick = [&] {
            if (!main)
                return;
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            main->SetMessageText(CString::Formatted(fw::Tr(NT("Rilevamento del chip... %.1f s")), s));
        };
        RunWhileLive([&] { d = Detect(*session); }, tick, CDlgIO::kProgressIntervalMs);
        if (main)
            main->SetIdleText();
    }
    auto errorBox = [](const std::string& text) {
        FwMessageBox(AfxGetMainWnd(), CString(text), NT("Errore"), MB_OK | MB_ICONERROR);
    };
    if (!d.portFailure.empty()) {
        NoteFoundPart(std::nullopt);
        errorBox(Sentence(CString::Formatted(fw::Tr(NT("la porta non risponde: %s; %s")), d.portFailure.c_str(),
                                             fw::Tr(NT("controllare il cavo e l'alimentazione del programmatore, "
                                                       "poi riprovare")))
                              .str()));
        return;
    }
    // A PIC16F83 found decodes as one.
    std::optional<EPart> decodeAs;
    if (!choice.autoDetect)
        decodeAs = choice.part;
    else if (d.size == ESize::words512)
        decodeAs = EPart::pic16f83;
    const SProbeReport probe = DescribeProbe(d.probe, CommandPortName(), decodeAs);
    std::string lines;
    for (const std::string& line : probe.lines)
        lines += (lines.empty() ? "" : "\r\n") + line;
    if (!d.checked) {
        // No programmer, or no chip: what the probe's last line says, then why.
        NoteFoundPart(std::nullopt);
        errorBox(lines + "\r\n\r\n" + Sentence(probe.problem));
        return;
    }

    SPartDecision decision = DecidePart(choice, d.check);
    // A part named that word 512 and the two halves show to be a PIC16F83.
    if (!choice.autoDetect && !decision.contradicted && choice.part != EPart::pic16f83 && d.size == ESize::words512) {
        decision.contradicted = choice.part;
        decision.found = SPartDecision::EFound::smallChip;
    }
    SFoundPart found = FoundPartOf(d.check, decision);
    found.sizeOpen = d.size == ESize::open;
    if (d.size == ESize::words512 && choice.autoDetect) {
        found.part = EPart::pic16f83;
        found.c84OrF84 = false;
    }
    if (decision.contradicted) {
        // As a run refuses it: the part named, what the chip showed.
        found.contradicted = true;
        NoteFoundPart(found);
        SRunReport refusal;
        refusal.finding = EFinding::wrongPart;
        refusal.named = *decision.contradicted;
        refusal.found = decision.found;
        refusal.check = d.check;
        errorBox(Sentence(FindingText(refusal, WindowFaceWords())) + "\r\n\r\n" + lines);
        return;
    }
    NoteFoundPart(found);
    std::string text = lines;
    if (const std::string size = SizeLine(d.size); !size.empty())
        text += "\r\n" + size;
    text += "\r\n\r\n" + CString::Formatted(fw::Tr(NT("Chip in uso: %s")), PartPaneText().str().c_str()).str();
    // What the words cannot tell, as the tool says it.
    if (choice.autoDetect && found.c84OrF84)
        text += std::string("\r\n") + fw::Tr(NT("Un PIC16C84 e un PIC16F84 rispondono allo stesso modo (nessun device ID): il bit "
                                   "del power-up timer vale il contrario e il PIC16C84 tiene solo i bit 4-0 della "
                                   "configuration word; Interfaccia > Chip ne nomina uno."));
    FwMessageBox(AfxGetMainWnd(), CString(text), NT("Info"), MB_OK | MB_ICONINFORMATION);
}

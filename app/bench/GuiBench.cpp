// SPDX-License-Identifier: GPL-3.0-or-later
// The window's runs against the engine's own: the transfer dialog on Qt's
// offscreen platform, "Go!" pressed, timed from the press to the dialog's
// end, beside the same transfer run as the command-line tool runs it (the
// engine with an observer that draws nothing), on the simulated programmer
// in real time. The window's extra cost is its progress, drawn at most
// every CDlgIO::kProgressIntervalMs, and the thread the engine runs on.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "base/Clock.h"
#include "framework/WidgetDialogs.h"
#include "programmer/ProgrammerSession.h"
#include "programmer/Timing.h"
#include "resources/Resource.h"
#include "sim/SimPortDevice.h"
#include "ui/WindowProgrammer.h"
#include "ui/DlgIO.h"
#include "ui/NorvikDoc.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The engine alone, as norvik-cli runs it.
double EngineRun(CPortDevice& port, const STransferRequest& request, CDeviceImage& image)
{
    CTransferObserver quiet;
    const Clock::time_point start = Clock::now();
    RunTransfer(port, request, image, quiet);
    return SecondsSince(start);
}

// The dialog's run: "Go!" pressed once the dialog is up, until it ends.
double WindowRun(CNorvikDoc& doc, const STransferRequest& request)
{
    CDlgIO dlg;
    dlg.m_pDoc = &doc;
    dlg.m_bWrite = request.write;
    dlg.m_bProgram = dlg.m_bData = dlg.m_bId = dlg.m_bConfig = TRUE;
    dlg.m_bAuto = request.autoSkip;
    Clock::time_point start;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window)
            return;
        start = Clock::now();
        if (auto* go = qobject_cast<QAbstractButton*>(fw::WidgetOf(dlg.GetDlgItem(IDOK))))
            go->click();
    });
    dlg.DoModal();
    return SecondsSince(start);
}

void Row(const char* profile, const char* name, double window, double engine)
{
    std::printf("%-8s %-22s window %7.3f s  engine %7.3f s  ratio %.4f  goal <= 1.02 %s\n", profile, name, window,
                engine, window / engine, window / engine <= 1.02 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fw::LowerTimerSlack();  // as norvik-cli has it
    QApplication app(argc, argv);
    InstallNorvikResources();
    fw::InstallWidgetDialogs();
    std::string error;
    const std::unique_ptr<CSimPortDevice> sim = CreateSimPortDevice("", error);
    if (!sim) {
        std::fprintf(stderr, "norvik-gui-bench: %s\n", error.c_str());
        return 1;
    }
    CProgrammerSession session(*sim, "sim");
    // The part named, as the engine's run below knows it: under auto the
    // simulated chip, without a device ID, may be a PIC16C84 or a PIC16F84,
    // and a write then keeps the longer cycles of the two, as the tool's
    // does; the figure is the window's own cost.
    const CCommandPortBinding bound(SCommandPort(session, SPartChoice{false, EPart::pic16c84}));
    CNorvikDoc doc;
    doc.OnNewDocument();
    for (int i = 0; i < memmap::kProgramWords; ++i)
        doc.m_wProgram[i] = WORD((i * 0x2F1) & 0x3FFF);
    for (int i = 0; i < memmap::kDataWords; ++i)
        doc.m_wData[i] = WORD(i * 3);

    {
        const char* profile = "fast";
        ApplyTimingProfile(profile);
        STransferRequest request;
        request.program = request.data = request.id = request.config = true;
        request.write = false;
        // A read is short: the best of five of each, so that a stray
        // scheduling delay does not decide the figure.
        double engineRead = 1e9, windowRead = 1e9;
        for (int i = 0; i < 5; ++i) {
            CDeviceImage scratch = doc;
            engineRead = std::min(engineRead, EngineRun(*sim, request, scratch));
            windowRead = std::min(windowRead, WindowRun(doc, request));
        }
        Row(profile, "full read, best of 5", windowRead, engineRead);
        request.write = true;
        request.autoSkip = false;
        const double engineWrite = EngineRun(*sim, request, doc);
        Row(profile, "full write, auto off", WindowRun(doc, request), engineWrite);
    }
    return sim->ViolationCount() + sim->ConflictCount() > 0 ? 1 : 0;
}

// Timing of the programming protocol on the simulated programmer in real
// time: how close the wall time of a transfer comes to the pauses the
// protocol asks for, and how much processor it takes meanwhile.

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "framework/Clock.h"
#include "framework/Trace.h"
#include "image/NorvikDoc.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"
#include "sim/SimPortDevice.h"
#include "ui/DlgIO.h"

namespace {

double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The sum of the "S n" lines of a trace, in seconds.
double PausesAskedFor(const std::string& trace)
{
    long ms = 0;
    for (size_t p = 0; (p = trace.find("S ", p)) != std::string::npos; p += 2)
        if (p == 0 || trace[p - 1] == '\n')
            ms += std::strtol(trace.c_str() + p + 2, nullptr, 10);
    return double(ms) / 1000.0;
}

void Measure(const char* name, CDlgIO& dlg)
{
    std::string trace;
    trace.reserve(64 << 20);
    fw::SetTraceBuffer(&trace);
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    dlg.m_nDone = dlg.m_nUnchanged = 0;
    dlg.RunTransfer();
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    fw::SetTraceBuffer(nullptr);
    const double pauses = PausesAskedFor(trace);
    std::printf("%-26s words %4d  wall %7.3f s  pauses %7.3f s  ratio %.4f  cpu/wall %5.2f %%\n", name, dlg.m_nDone, wall,
                pauses, wall / pauses, 100.0 * cpu / wall);
}

} // namespace

int main()
{
    fw::LowerTimerSlack();
    std::string error;
    std::unique_ptr<CSimPortDevice> sim = CreateSimPortDevice("", error);
    if (!sim) {
        std::fprintf(stderr, "norvik-bench: %s\n", error.c_str());
        return 1;
    }
    SetCurrentPortDevice(sim.get());
    SetIdleLines();

    CNorvikDoc doc;
    doc.OnNewDocument();
    for (int i = 0; i < 1024; ++i)
        doc.m_wProgram[i] = WORD((i * 0x2F1) & 0x3FFF);
    for (int i = 0; i < 64; ++i)
        doc.m_wData[i] = WORD(i * 3);
    for (int i = 0; i < 4; ++i)
        doc.m_wId[i] = WORD(i + 1);

    CDlgIO dlg;
    dlg.m_pDoc = &doc;
    dlg.m_bProgram = dlg.m_bData = dlg.m_bId = dlg.m_bConfig = TRUE;
    dlg.m_bWrite = TRUE;
    dlg.m_bAuto = FALSE;
    Measure("full write, auto off", dlg);
    dlg.m_bAuto = TRUE;
    Measure("full rewrite, auto on", dlg);
    dlg.m_bWrite = FALSE;
    Measure("full read", dlg);

    SetCurrentPortDevice(nullptr);
    return 0;
}

// Timing of the programming protocol on the simulated programmer in real
// time, for each timing profile: how close the wall time of a transfer comes
// to the pauses it asks for, and how much processor it takes meanwhile. The
// simulated port takes no time of its own; on real hardware each access
// (about 1 us through ppdev) adds to the bit-banging.

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "framework/Clock.h"
#include "framework/Trace.h"
#include "image/NorvikDoc.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"
#include "programmer/Timing.h"
#include "sim/SimPortDevice.h"
#include "ui/DlgIO.h"

namespace {

double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The sum of the "S n" (ms) and "U n" (us) lines of a trace, in seconds.
double PausesAskedFor(const std::string& trace)
{
    double seconds = 0;
    for (size_t p = 0; p + 2 < trace.size(); p = trace.find('\n', p) + 1) {
        if (trace[p] == 'S')
            seconds += std::strtod(trace.c_str() + p + 2, nullptr) / 1e3;
        else if (trace[p] == 'U')
            seconds += std::strtod(trace.c_str() + p + 2, nullptr) / 1e6;
        if (trace.find('\n', p) == std::string::npos)
            break;
    }
    return seconds;
}

struct Figures {
    double wall, pauses, cpu;
};

Figures Measure(const char* profile, const char* name, CDlgIO& dlg)
{
    std::string trace;
    trace.reserve(64 << 20);
    fw::SetTraceBuffer(&trace);
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    dlg.RunTransfer();
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    fw::SetTraceBuffer(nullptr);
    const double pauses = PausesAskedFor(trace);
    std::printf("%-5s %-22s words %4d  wall %7.3f s  pauses %7.3f s  ratio %.4f  cpu/wall %5.2f %%\n", profile, name,
                dlg.m_nDone, wall, pauses, wall / pauses, 100.0 * cpu / wall);
    return {wall, pauses, cpu};
}

void Goal(const char* what, double value, double limit, const char* unit)
{
    std::printf("  goal %-34s %8.3f %-3s <= %6.3f %-3s %s\n", what, value, unit, limit, unit,
                value <= limit ? "met" : "MISSED");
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

    for (const char* profile : {"spec", "fast"}) {
        ApplyTimingProfile(profile);
        CDlgIO dlg;
        dlg.m_pDoc = &doc;
        dlg.m_bProgram = dlg.m_bData = dlg.m_bId = dlg.m_bConfig = TRUE;
        dlg.m_bWrite = TRUE;
        dlg.m_bAuto = FALSE;
        const Figures write = Measure(profile, "full write, auto off", dlg);
        dlg.m_bAuto = TRUE;
        const Figures rewrite = Measure(profile, "full rewrite, auto on", dlg);
        dlg.m_bWrite = FALSE;
        const Figures read = Measure(profile, "full read", dlg);
        if (std::string(profile) == "fast") {
            Goal("full write: wall / pauses", write.wall / write.pauses, 1.02, "");
            Goal("full write: cpu / wall", 100 * write.cpu / write.wall, 10, "%");
            Goal("full read: wall", read.wall, 0.35, "s");
            Goal("unchanged rewrite with Auto: wall", rewrite.wall, 0.8, "s");
        }
    }
    if (sim->ViolationCount() + sim->ConflictCount() > 0)
        std::printf("the simulated chip saw faults (reported below)\n");

    SetCurrentPortDevice(nullptr);
    return 0;
}

// Timing of the programming protocol on the simulated programmer in real
// time, for each timing profile: how close the wall time of a transfer comes
// to the pauses it asks for, and how much processor it takes meanwhile. The
// simulated port takes no time of its own; on real hardware each access
// (about 1 us through ppdev) adds to the bit-banging.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>
#include <memory>
#include <string>

#include "framework/Clock.h"
#include "framework/Trace.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"
#include "programmer/Timing.h"
#include "programmer/Transfer.h"
#include "sim/SimPortDevice.h"

namespace {

double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The sum of the "S n" (ms) and "U n" (us) lines of a trace, in seconds.
double SumOfPauses(const std::string& trace)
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

// The pauses a transfer asks for, in seconds: the sum of its trace's pauses,
// from the same transfer on a simulated chip of its own on the virtual
// clock holding what `chip` holds, so that the timed run carries no trace.
double PausesAskedFor(CSimPortDevice& chip, const STransferRequest& request, const CDeviceImage& image)
{
    const bool wasVirtual = fw::SetVirtualClock(true);
    std::string error, trace;
    const std::unique_ptr<CSimPortDevice> sim = CreateSimPortDevice("", error);
    sim->SetMemory(chip.Memory());
    CDeviceImage copy = image;
    CTransferObserver observer;
    fw::SetTraceBuffer(&trace);
    RunTransfer(*sim, request, copy, observer);
    fw::SetTraceBuffer(nullptr);
    fw::SetVirtualClock(wasVirtual);
    return SumOfPauses(trace);
}

struct Figures {
    double wall, pauses, cpu;
};

Figures Measure(const char* profile, const char* name, CSimPortDevice& port, const STransferRequest& request,
                CDeviceImage& image)
{
    const double pauses = PausesAskedFor(port, request, image);
    CTransferObserver observer;
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const STransferResult result = RunTransfer(port, request, image, observer);
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::printf("%-8s %-22s words %4d  wall %7.3f s  pauses %7.3f s  ratio %.4f  cpu/wall %5.2f %%\n", profile, name,
                result.done, wall, pauses, wall / pauses, 100.0 * cpu / wall);
    return {wall, pauses, cpu};
}

// How late `count` pauses of `ms` end after their deadlines: mean, 99th
// percentile and worst, in microseconds, and the processor time they take.
void MeasurePauses(unsigned ms, int count)
{
    std::vector<double> late;
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < count; ++i) {
        const double start = Seconds(CLOCK_MONOTONIC);
        Sleep(ms);
        late.push_back((Seconds(CLOCK_MONOTONIC) - start - ms / 1e3) * 1e6);
    }
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    double mean = 0;
    for (double l : late)
        mean += l / count;
    std::sort(late.begin(), late.end());
    const long over = std::count_if(late.begin(), late.end(), [](double l) { return l > 5; });
    std::printf("pause    Sleep(%-2u) x %-5d late by  mean %6.2f us  p99 %6.2f us  max %8.2f us  over 5 us %4.1f %%  "
                "cpu/wall %5.2f %%\n", ms, count, mean, late[size_t(count) * 99 / 100], late.back(),
                100.0 * double(over) / count, 100.0 * cpu / wall);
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
    {
        const CPortBinding binding(*sim);
        SetIdleLines();
    }

    CDeviceImage image;
    for (int i = 0; i < memmap::kProgramWords; ++i)
        image.m_wProgram[i] = WORD((i * 0x2F1) & 0x3FFF);
    for (int i = 0; i < memmap::kDataWords; ++i)
        image.m_wData[i] = WORD(i * 3);
    for (int i = 0; i < memmap::kIdWords; ++i)
        image.m_wId[i] = WORD(i + 1);

    MeasurePauses(1, 3000);
    MeasurePauses(10, 300);
    for (const char* profile : {"standard", "fast"}) {
        ApplyTimingProfile(profile);
        STransferRequest request;
        request.program = request.data = request.id = request.config = true;
        request.write = true;
        request.autoSkip = false;
        const Figures write = Measure(profile, "full write, auto off", *sim, request, image);
        request.autoSkip = true;
        const Figures rewrite = Measure(profile, "full rewrite, auto on", *sim, request, image);
        request.write = false;
        const Figures read = Measure(profile, "full read", *sim, request, image);
        if (std::string(profile) == "standard") {
            Goal("full write: wall / pauses", write.wall / write.pauses, 1.01, "");
            Goal("full write: cpu / wall", 100 * write.cpu / write.wall, 10, "%");
        }
        if (std::string(profile) == "fast") {
            Goal("full write: wall / pauses", write.wall / write.pauses, 1.02, "");
            Goal("full write: cpu / wall", 100 * write.cpu / write.wall, 10, "%");
            Goal("full read: wall", read.wall, 0.35, "s");
            Goal("unchanged rewrite with Auto: wall", rewrite.wall, 0.8, "s");
        }
    }
    if (sim->ViolationCount() + sim->ConflictCount() > 0)
        std::printf("the simulated chip saw faults (reported below)\n");
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Timing of the programming protocol on the simulated programmer in real
// time, for each timing profile: how close the wall time of a transfer comes
// to the pauses it asks for, and how much processor it takes meanwhile. The
// simulated port takes no time of its own; on real hardware each access
// (about 1 us through ppdev) adds to the bit-banging.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>

#include "framework/Clock.h"
#include "framework/Trace.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"
#include "programmer/SimChipFile.h"
#include "programmer/Timing.h"
#include "programmer/Transfer.h"
#include "sim/SimFtdiBus.h"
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

// Runs norvik-cli batch with `stations` simulated trays of `chips` each in
// real time, every chip written with `image`; returns its wall and CPU
// seconds, or nothing when it did not end with status 0.
std::optional<Figures> RunBatch(const std::string& image, const std::string& dir, int stations, int chips)
{
    std::filesystem::create_directories(dir);
    std::vector<std::string> args{NORVIK_CLI_PATH, "batch", image, "--timing", "standard", "--serial", "1",
                                  "--count", std::to_string(stations * chips), "--state", dir + "/state",
                                  "--log", dir + "/log.csv"};
    for (int s = 0; s < stations; ++s)
        args.insert(args.end(), {"--port", "sim:tray=" + dir + "/tray" + std::to_string(s) + ":" + std::to_string(chips)});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const double wall0 = Seconds(CLOCK_MONOTONIC);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const std::string& a : args)
            command += " " + a;
        std::fprintf(stderr, "norvik-bench: the batch ended with status %d:%s\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), command.c_str());
        return std::nullopt;
    }
    std::printf("batch    %d station%s x %d chips         wall %7.3f s  per chip %6.3f s  cpu/wall %5.2f %%\n", stations,
                stations == 1 ? " " : "s", chips, wall, wall / chips, 100.0 * cpu / wall);
    return Figures{wall, 0, cpu};
}

void Goal(const char* what, double value, double limit, const char* unit)
{
    std::printf("  goal %-34s %8.3f %-3s <= %6.3f %-3s %s\n", what, value, unit, limit, unit,
                value <= limit ? "met" : "MISSED");
}

// The pauses of the same transfer under `profile`, traced on a chip of its
// own on the virtual clock.
double PausesUnder(const char* profile, const STransferRequest& request, const CDeviceImage& image)
{
    const STiming kept = CurrentTiming();
    ApplyTimingProfile(profile);
    std::string error;
    const std::unique_ptr<CSimPortDevice> blank = CreateSimPortDevice("", error);
    const double pauses = PausesAskedFor(*blank, request, image);
    SetTiming(kept);
    return pauses;
}

struct FtdiFigures {
    double wall;
    long transfers, bytes;
};

// A full write through the FTDI adapter, its cost modelled on the virtual
// clock: a round trip of 1 ms per transfer (latency 1) and each byte 1/rate
// at the chip; the simulated chip checks the timing meanwhile.
std::optional<FtdiFigures> MeasureFtdi(const char* profile, const char* wiring, int rate, const STransferRequest& request,
                                       const CDeviceImage& image, double pauses)
{
    const bool wasVirtual = fw::SetVirtualClock(true);
    SSimFtdiSetup setup;
    setup.rate = rate;
    std::string error;
    std::optional<SFtdiWiring> row = ParseFtdiWiring(wiring, error);
    std::optional<SFtdiOptions> options =
        ParseFtdiOptions("wiring=" + std::string(wiring) + ",rate=" + std::to_string(rate), "", error);
    std::unique_ptr<CSimFtdiBus> bus;
    std::unique_ptr<CFtdiPortDevice> device;
    if (row && options) {
        setup.wiring = *row;
        bus = CSimFtdiBus::Create(setup, error);
        if (bus)
            device = CFtdiPortDevice::Open(*options, *bus, error);
    }
    if (!device) {
        fw::SetVirtualClock(wasVirtual);
        std::fprintf(stderr, "norvik-bench: ftdi: %s\n", error.c_str());
        return std::nullopt;
    }
    CDeviceImage copy = image;
    CTransferObserver observer;
    const std::int64_t start = fw::MonotonicNs();
    const STransferResult result = RunTransfer(*device, request, copy, observer);
    const FtdiFigures f{double(fw::MonotonicNs() - start) / 1e9, bus->Log().transfers, bus->Log().bytes};
    fw::SetVirtualClock(wasVirtual);
    std::printf("ftdi %-8s %-5s %7d B/s  words %4d  modelled %7.3f s  floor %7.3f s  ratio %.4f  transfers %5ld  "
                "bytes %8ld%s\n",
                profile, wiring, rate, result.done, f.wall, pauses, f.wall / pauses, f.transfers, f.bytes,
                bus->Sim().ViolationCount() + bus->Sim().ConflictCount() ? "  (the chip saw faults)" : "");
    return f;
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
    // The FTDI adapter, modelled: the standard write against its pauses,
    // the fast write against the chip's floor (the fast profile's pauses
    // at margin 1: the program cycles, the entry steps and the AC minimums).
    {
        STransferRequest request;
        request.program = request.data = request.id = request.config = true;
        request.write = true;
        request.autoSkip = false;
        const double standardPauses = PausesUnder("standard", request, image);
        const double floor = PausesUnder("fast:margin=1", request, image);
        for (const int rate : {500'000, 750'000, 2'500'000}) {
            ApplyTimingProfile("standard");
            const auto standard = MeasureFtdi("standard", "board", rate, request, image, standardPauses);
            ApplyTimingProfile("fast");
            const auto fast = MeasureFtdi("fast", "board", rate, request, image, floor);
            const auto icsp = MeasureFtdi("fast", "icsp", rate, request, image, floor);
            if (!standard || !fast || !icsp)
                return 1;
            if (rate == 500'000) {
                Goal("ftdi standard write: modelled / pauses", standard->wall / standardPauses, 1.05, "");
                Goal("ftdi fast write: modelled / chip floor", fast->wall / floor, 1.10, "");
            }
        }
    }

    // Production stations on simulated trays in real time, the standard
    // profile, every word of the image programmed on each chip.
    ApplyTimingProfile("standard");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("norvik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    SChipMemory memory = SChipMemory::Blank();
    std::copy(std::begin(image.m_wProgram), std::end(image.m_wProgram), memory.program.begin());
    std::transform(std::begin(image.m_wData), std::end(image.m_wData), memory.data.begin(),
                   [](WORD w) { return BYTE(w); });
    std::copy(std::begin(image.m_wId), std::end(image.m_wId), memory.id.begin());
    memory.config = 0x3FF1;
    CSimChipFile imageFile;
    const std::string imagePath = (dir / "image.hex").string();
    if (!imageFile.Save(imagePath, memory, error)) {
        std::fprintf(stderr, "norvik-bench: %s: %s\n", imagePath.c_str(), error.c_str());
        return 1;
    }
    const std::optional<Figures> one = RunBatch(imagePath, (dir / "one").string(), 1, 3);
    const std::optional<Figures> eight = one ? RunBatch(imagePath, (dir / "eight").string(), 8, 3) : std::nullopt;
    if (!one || !eight)
        return 1;  // the files are left for a look
    std::filesystem::remove_all(dir);
    Goal("batch: 8 stations / 1 station, wall", eight->wall / one->wall, 1.10, "");

    if (sim->ViolationCount() + sim->ConflictCount() > 0)
        std::printf("the simulated chip saw faults (reported below)\n");
    return 0;
}

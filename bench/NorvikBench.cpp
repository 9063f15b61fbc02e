// SPDX-License-Identifier: GPL-3.0-or-later
// Timing of the programming protocol on the simulated programmer in real
// time, for each timing profile: how close the wall time of a transfer comes
// to the pauses it asks for, and how much processor it takes meanwhile. The
// simulated port takes no time of its own; on real hardware each access
// (about 1 us through ppdev) adds to the bit-banging.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <ctime>
#include <filesystem>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>

#include "cli/BatchDatabase.h"
#include "production/SerialCounter.h"
#include "base/Clock.h"
#include "base/Trace.h"
#include "programmer/ProgrammerSession.h"
#include "sim/SimChipFile.h"
#include "programmer/Timing.h"
#include "programmer/TransferEngine.h"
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

// A process that keeps one core busy at the ordinary priority, as a
// compiler or a browser tab would: pinned to `cpu`, it spins until killed.
pid_t StartBusyProcess(int cpu)
{
    const pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
        for (;;)
            asm volatile("" ::: "memory");
    }
    return pid;
}

// The standard read alone and then with a busy process on its own core,
// both with the bench pinned to that core: the second's wall time over the
// first's. A link that gives up the processor between clock edges waits
// out the busy process's time slice each time.
double ReadOnABusyCore(CSimPortDevice& port, CDeviceImage& image)
{
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);

    STransferRequest request;
    request.program = request.data = request.id = request.config = true;
    const Figures alone = Measure("standard", "full read, core alone", port, request, image);
    const pid_t busy = StartBusyProcess(cpu);
    const double busy0 = Seconds(CLOCK_MONOTONIC);
    const Figures shared = Measure("standard", "full read, core busy", port, request, image);
    if (busy > 0) {
        kill(busy, SIGKILL);
        rusage usage{};
        wait4(busy, nullptr, 0, &usage);
        // What the busy process had of the core meanwhile: the condition held.
        std::printf("         the busy process on core %d                cpu/wall %5.2f %%\n", cpu,
                    100.0 * (double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6) /
                        (Seconds(CLOCK_MONOTONIC) - busy0));
    }
    sched_setaffinity(0, sizeof all, &all);
    return shared.wall / alone.wall;
}

void Goal(const char* what, double value, double limit, const char* unit)
{
    std::printf("  goal %-34s %8.3f %-3s <= %6.3f %-3s %s\n", what, value, unit, limit, unit,
                value <= limit ? "met" : "MISSED");
}

// The state file's cost per chip: one number handed out, the file saved
// and synced; milliseconds.
double StateFileMsPerChip(const std::string& dir, int chips)
{
    std::string error;
    const std::unique_ptr<CSerialCounter> counter =
        CSerialCounter::Open(1, 1, 1'000'000, dir + "/allocation.state", error);
    if (!counter)
        return -1;
    const double t0 = Seconds(CLOCK_MONOTONIC);
    for (int i = 0; i < chips; ++i)
        if (!counter->Take(error))
            return -1;
    return (Seconds(CLOCK_MONOTONIC) - t0) * 1e3 / chips;
}

// The database's cost per chip as a station pays it: the number claimed
// before the write and the result recorded after, `chips` times on each of
// `stations` threads sharing the program's one connection. Milliseconds per
// chip and station, or a negative number when the store did not open or a
// claim failed.
double DatabaseMsPerChip(const std::string& url, const std::string& batch, int stations, int chips)
{
    const SBatchDefinition definition{batch, 0xE656, 1, 1, "data:0x30:4", 0xFFFFFFFF};
    int status = 0;
    // The store's line that it created the batch is not the bench's.
    const int savedErr = ::dup(STDERR_FILENO), devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    const std::unique_ptr<CBatchStore> store = OpenBatchDatabase(url, definition, status);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedErr);
    ::close(devNull);
    if (!store)
        return -1;
    std::atomic<bool> failed{false};
    const double t0 = Seconds(CLOCK_MONOTONIC);
    std::vector<std::thread> threads;
    for (int s = 1; s <= stations; ++s)
        threads.emplace_back([&, s] {
            for (int i = 0; i < chips && !failed; ++i) {
                SBatchRecord chip;
                chip.station = s;
                chip.port = "sim:tray=bench" + std::to_string(s) + ":" + std::to_string(chips);
                chip.part = "PIC16C84";
                std::string error;
                if (!store->Claim(chip, error)) {
                    failed = true;
                    break;
                }
                chip.checksum = 0xE656;
                chip.written = 25;
                chip.unchanged = 1068;
                chip.result = "ok";
                if (!store->Record(chip, error))
                    failed = true;
            }
        });
    for (std::thread& t : threads)
        t.join();
    return failed ? -1 : (Seconds(CLOCK_MONOTONIC) - t0) * 1e3 / chips;
}

// `programs` processes of `stations` stations each, every station claiming
// and recording `chips` numbers of one batch at once; the numbers handed out
// per second, from the moment all are connected to the last one's end.
std::optional<double> DatabaseNumbersPerSecond(const std::string& url, int programs, int stations, int chips)
{
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
        return std::nullopt;
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A program of its own: its connection opened, it says so and
            // waits for the start, as every other does.
            ::close(ready[0]);
            ::close(go[1]);
            const SBatchDefinition definition{"bench-load", 0xE656, 1, 1, "data:0x30:4", 0xFFFFFFFF};
            int status = 0;
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDERR_FILENO);
            const std::unique_ptr<CBatchStore> store = OpenBatchDatabase(url, definition, status);
            (void)!::write(ready[1], store ? "y" : "n", 1);
            char c;
            (void)!::read(go[0], &c, 1);
            std::atomic<bool> failed{!store};
            std::vector<std::thread> threads;
            for (int s = 1; s <= stations && store; ++s)
                threads.emplace_back([&, s] {
                    for (int i = 0; i < chips && !failed; ++i) {
                        SBatchRecord chip;
                        chip.station = s;
                        chip.port = "sim:tray=load" + std::to_string(p) + "-" + std::to_string(s);
                        chip.part = "PIC16C84";
                        std::string error;
                        chip.result = "ok";
                        if (!store->Claim(chip, error) || !store->Record(chip, error))
                            failed = true;
                    }
                });
            for (std::thread& t : threads)
                t.join();
            ::_exit(failed ? 1 : 0);
        }
        children.push_back(pid);
    }
    ::close(ready[1]);
    ::close(go[0]);
    bool allReady = true;
    for (int p = 0; p < programs; ++p) {
        char c = 'n';
        allReady = ::read(ready[0], &c, 1) == 1 && c == 'y' && allReady;
    }
    const double t0 = Seconds(CLOCK_MONOTONIC);
    ::close(go[1]);
    bool ok = allReady;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double wall = Seconds(CLOCK_MONOTONIC) - t0;
    ::close(ready[0]);
    if (!ok)
        return std::nullopt;
    return double(programs) * stations * chips / wall;
}

// The database rows: run by `make bench` under pg_virtualenv, which gives
// NORVIK_BENCH_DB a database of a throw-away server. `chipSeconds`: what one
// chip takes a station, from the batch rows.
bool MeasureDatabase(const std::string& dir, double chipSeconds)
{
    const double fileMs = StateFileMsPerChip(dir, 200);
    std::printf("alloc    state file, 1 station x 200 chips  per chip %7.3f ms\n", fileMs);
    const char* url = std::getenv("NORVIK_BENCH_DB");
    if (!url || !*url) {
        std::printf("alloc    database rows skipped: no PostgreSQL server (make bench runs them under pg_virtualenv,\n"
                    "         from postgresql-common; scripts/install-deps installs it)\n");
        return true;
    }
    const double dbMs = DatabaseMsPerChip(url, "bench-one", 1, 200);
    if (dbMs < 0 || fileMs < 0) {
        std::fprintf(stderr, "norvik-bench: the allocation rows failed\n");
        return false;
    }
    std::printf("alloc    database, 1 station x 200 chips    per chip %7.3f ms  (claim and record)  / state file %6.2f\n",
                dbMs, dbMs / fileMs);
    const double eightMs = DatabaseMsPerChip(url, "bench-eight", 8, 100);
    std::printf("alloc    database, 8 stations x 100 chips   per chip %7.3f ms  (each station's wait, one connection)\n",
                eightMs);
    const std::optional<double> rate = DatabaseNumbersPerSecond(url, 4, 8, 100);
    if (!rate || eightMs < 0) {
        std::fprintf(stderr, "norvik-bench: the database load row failed\n");
        return false;
    }
    // 32 stations each ask for a number once a chip.
    const double needed = 32 / chipSeconds;
    std::printf("alloc    database, 4 programs x 8 stations  %8.0f numbers/s; 32 stations at %.2f s a chip need %.2f/s"
                "  ratio %.0f\n",
                *rate, chipSeconds, needed, *rate / needed);
    // The database never the slowest step: a number costs a station a
    // thousandth of its chip, and the server serves ten times what 32
    // stations ask.
    Goal("db per chip / chip, per mille", dbMs / chipSeconds, 1, "");
    Goal("db: 32 stations' need / served", 100 * needed / *rate, 10, "%");
    return true;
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
                                       const CDeviceImage& image, double pauses, const char* note = "")
{
    const bool wasVirtual = fw::SetVirtualClock(true);
    SSimFtdiSetup setup;
    setup.rate = rate;
    std::string error;
    std::optional<SWiring> row = ParseWiring(wiring, error);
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
                "bytes %8ld%s%s\n",
                profile, wiring, rate, result.done, f.wall, pauses, f.wall / pauses, f.transfers, f.bytes, note,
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
    // The lines idle from here to the end, as a face's session keeps them.
    const CProgrammerSession session(*sim, "sim");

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
            Goal("full read: busy core / alone, wall", ReadOnABusyCore(*sim, image), 1.10, "");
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
                // With Auto every word is read before it is programmed, and
                // Auto must have that answer before it decides: a round
                // trip a word, against its own pauses on the blank chip.
                STransferRequest withAuto = request;
                withAuto.autoSkip = true;
                ApplyTimingProfile("standard");
                if (!MeasureFtdi("standard", "board", rate, withAuto, image, PausesUnder("standard", withAuto, image),
                                 "  auto on, blank chip"))
                    return 1;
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
    Goal("batch: 8 stations / 1 station, wall", eight->wall / one->wall, 1.10, "");
    // Serial numbers and records: the state file against the database.
    if (!MeasureDatabase(dir.string(), one->wall / 3))
        return 1;
    std::filesystem::remove_all(dir);

    if (sim->ViolationCount() + sim->ConflictCount() > 0)
        std::printf("the simulated chip saw faults (reported below)\n");
    return 0;
}

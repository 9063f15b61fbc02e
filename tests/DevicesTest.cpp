// SPDX-License-Identifier: GPL-3.0-or-later
// The devices a port setting names, and the claim a program makes on one,
// against a stand-in kernel: every system call they make is logged, and a
// case can make any of them fail. Then the settings that choose the port,
// the timing and the part.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/ppdev.h> // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "devices/PortClaim.h"
#include "devices/Settings.h"
#include "port/DirectIoPortDevice.h"
#include "programmer/ProgrammingLink.h"
#include "port/Port.h"
#include "port/PortSyscalls.h"
#include "port/PpdevPortDevice.h"
#include "programmer/ProgrammingLink.h"
#include "sim/SimPortDevice.h"
#include "tests/EnvironmentClaim.h"
#include "tests/TestSupport.h"

namespace {

using Log = std::vector<std::string>;

constexpr int kFd = 7;

struct FakeKernel {
    Log log;
    int openErrno = 0;
    std::map<std::string, int> ioctlErrno; // by request name
    int failuresLeft = -1;                 // how many more of those calls fail; -1: every one
    int iopermErrno = 0;
    unsigned char status = 0;
};

FakeKernel g_kernel;

std::string Hex(unsigned value, const char* format = "%02X")
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string RequestName(unsigned long request)
{
    switch (request) {
    case PPEXCL: return "PPEXCL";
    case PPCLAIM: return "PPCLAIM";
    case PPRELEASE: return "PPRELEASE";
    case PPWDATA: return "PPWDATA";
    case PPRSTATUS: return "PPRSTATUS";
    default: return "ioctl#" + Hex(static_cast<unsigned>(request), "%X");
    }
}

int Fail(int err)
{
    errno = err;
    return -1;
}

int FakeOpen(const char* path, int flags)
{
    const std::string mode = flags == (O_RDWR | O_CLOEXEC) ? "rw,cloexec" : "flags=" + Hex(flags, "%X");
    g_kernel.log.push_back(std::string("open ") + path + " " + mode);
    return g_kernel.openErrno ? Fail(g_kernel.openErrno) : kFd;
}

int FakeIoctl(int fd, unsigned long request, void* arg)
{
    const std::string name = RequestName(request);
    std::string line = "ioctl " + std::to_string(fd) + " " + name;
    if (request == PPWDATA)
        line += " " + Hex(*static_cast<unsigned char*>(arg));
    g_kernel.log.push_back(line);
    if (const auto it = g_kernel.ioctlErrno.find(name); it != g_kernel.ioctlErrno.end() && g_kernel.failuresLeft != 0) {
        if (g_kernel.failuresLeft > 0)
            --g_kernel.failuresLeft;
        return Fail(it->second);
    }
    if (request == PPRSTATUS)
        *static_cast<unsigned char*>(arg) = g_kernel.status;
    return 0;
}

int FakeClose(int fd)
{
    g_kernel.log.push_back("close " + std::to_string(fd));
    return 0;
}

int FakeIoperm(unsigned long from, unsigned long num, int turnOn)
{
    g_kernel.log.push_back("ioperm " + Hex(static_cast<unsigned>(from), "0x%X") + " " + std::to_string(num) + " " +
                           std::to_string(turnOn));
    return turnOn && g_kernel.iopermErrno ? Fail(g_kernel.iopermErrno) : 0;
}

void FakeOutb(unsigned char value, unsigned short port)
{
    g_kernel.log.push_back("outb " + Hex(value) + " " + Hex(port, "0x%X"));
}

unsigned char FakeInb(unsigned short port)
{
    g_kernel.log.push_back("inb " + Hex(port, "0x%X"));
    return g_kernel.status;
}

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override { g_kernel = FakeKernel{}; }

    // The flags, the installed device and stderr must all tell the same story.
    static void ExpectConsistent(const CPortClaim& claim, const std::string& stderrText)
    {
        if (claim.Ready()) {
            EXPECT_NE(claim.Device(), nullptr);
            EXPECT_EQ(claim.Cause(), "");
            EXPECT_EQ(stderrText, "");
        } else {
            EXPECT_EQ(claim.Device(), nullptr);
            EXPECT_NE(claim.Cause(), "");
            EXPECT_EQ(stderrText, "") << "the program tells the cause, not the claim";
        }
    }

    CPortSyscallsGuard m_fakes{{FakeOpen, FakeIoctl, FakeClose, FakeIoperm, FakeOutb, FakeInb}};
};

const std::string kOpen = "open /dev/parport0 rw,cloexec";
const std::string kExcl = "ioctl 7 PPEXCL";
const std::string kClaim = "ioctl 7 PPCLAIM";
const std::string kRelease = "ioctl 7 PPRELEASE";
const std::string kClose = "close 7";

TEST_F(DevicesTest, PpdevClaimsExclusivelyAndGivesBackAtDestruction)
{
    struct Case {
        const char* name;
        int openErrno;
        std::map<std::string, int> ioctlErrno;
        bool ready;
        Log log; // load, then destruction
        std::string cause;
    };
    const Case cases[] = {
        {"claimed", 0, {}, true, {kOpen, kExcl, kClaim, kRelease, kClose}, ""},
        {"open EACCES", EACCES, {}, false, {kOpen},
         "/dev/parport0: Permission denied — add yourself to group lp"},
        {"open ENOENT", ENOENT, {}, false, {kOpen},
         "/dev/parport0: no such device — load the ppdev module (sudo modprobe ppdev) "
         "or set NORVIK_PORT=sim"},
        {"PPEXCL fails", 0, {{"PPEXCL", EINVAL}}, false, {kOpen, kExcl, kClose},
         "/dev/parport0: PPEXCL: Invalid argument"},
        {"PPCLAIM EBUSY", 0, {{"PPCLAIM", EBUSY}}, false, {kOpen, kExcl, kClaim, kClose},
         "/dev/parport0: the port is in use by another program — close it"},
        {"PPCLAIM ENXIO", 0, {{"PPCLAIM", ENXIO}}, false, {kOpen, kExcl, kClaim, kClose},
         "/dev/parport0: the port is held by another driver or program (usually the printer driver lp) — "
         "unload it (sudo rmmod lp)"},
    };
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_kernel = FakeKernel{};
        g_kernel.openErrno = c.openErrno;
        g_kernel.ioctlErrno = c.ioctlErrno;
        {
            testing::internal::CaptureStderr();
            EnvironmentClaim claim;
            const std::string stderrText = testing::internal::GetCapturedStderr();
            EXPECT_EQ(claim.Ready(), c.ready);
            EXPECT_EQ(claim.Cause().substr(0, c.cause.size()), c.cause);
            ExpectConsistent(claim, stderrText);
        }
        EXPECT_EQ(g_kernel.log, c.log);
    }
}

TEST_F(DevicesTest, ReleaseGivesThePortBackAndOpenClaimsItAgain)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    EnvironmentClaim claim;
    ASSERT_TRUE(claim.Ready());

    EXPECT_TRUE(claim.Release());
    EXPECT_FALSE(claim.Ready());
    EXPECT_EQ(claim.Device(), nullptr);
    EXPECT_EQ(g_kernel.log, (Log{kOpen, kExcl, kClaim, kRelease, kClose}));

    g_kernel.log.clear();
    EXPECT_TRUE(claim.Open(PortFromEnvironment()));
    EXPECT_TRUE(claim.Ready());
    EXPECT_NE(claim.Device(), nullptr);
    EXPECT_EQ(g_kernel.log, (Log{kOpen, kExcl, kClaim}));
}

TEST_F(DevicesTest, PortCallsReachTheClaimedDevice)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    EnvironmentClaim claim;
    ASSERT_TRUE(claim.Ready());
    const CPortBinding binding(claim.Device());

    // The low 8 bits, all of them.
    const struct {
        int value;
        const char* written;
    } writes[] = {{0x124, "24"}, {0x1A5, "A5"}, {0xFF, "FF"}};
    for (const auto& w : writes) {
        g_kernel.log.clear();
        PortWrite(w.value);
        EXPECT_EQ(g_kernel.log, (Log{std::string("ioctl 7 PPWDATA ") + w.written}));
    }

    const struct {
        unsigned char status;
        int bit;
    } reads[] = {{0x40, 1}, {0xFF, 1}, {0x00, 0}, {0xBF, 0}};
    for (const auto& r : reads) {
        SCOPED_TRACE("status " + Hex(r.status));
        g_kernel.status = r.status;
        g_kernel.log.clear();
        EXPECT_EQ(PortReadBit(), r.bit);
        EXPECT_EQ(g_kernel.log, (Log{"ioctl 7 PPRSTATUS"}));
    }
}

TEST_F(DevicesTest, FirstRefusedAccessIsKeptWithItsCause)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    EnvironmentClaim claim;
    ASSERT_TRUE(claim.Ready());
    std::optional<CPortBinding> binding(claim.Device());
    PortWrite(0x24);
    EXPECT_EQ(PortReadBit(), 0);
    EXPECT_FALSE(PortFailed());
    EXPECT_EQ(PortFailure(), "");

    g_kernel.ioctlErrno = {{"PPWDATA", ENODEV}};
    PortWrite(0x08);
    EXPECT_TRUE(PortFailed());
    g_kernel.status = 0x40;
    g_kernel.ioctlErrno = {{"PPRSTATUS", EIO}};
    EXPECT_EQ(PortReadBit(), 0) << "a failed read reads 0";
    g_kernel.ioctlErrno.clear();
    PortWrite(0x24);
    EXPECT_EQ(PortReadBit(), 1);
    EXPECT_TRUE(PortFailed()) << "a port that failed once stays failed";
    EXPECT_EQ(PortFailure(), "/dev/parport0: writing the data lines failed (PPWDATA: No such device)")
        << "the first failure is the one kept";

    // A failed status read alone is a failure too.
    binding.reset();
    claim.Release();
    claim.Open(PortFromEnvironment());
    binding.emplace(claim.Device());
    g_kernel.ioctlErrno = {{"PPRSTATUS", EIO}};
    EXPECT_EQ(PortReadBit(), 0);
    EXPECT_EQ(PortFailure(), "/dev/parport0: reading the status lines failed (PPRSTATUS: Input/output error)");
}

// A port that refuses a few writes and then takes them again (a USB
// adapter's hiccup) still gets the idle byte: the programming voltage must
// come off the chip. A port that stays dead is asked a bounded number of times.
TEST_F(DevicesTest, TheIdleByteIsWrittenAgainWhileThePortRefusesIt)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    EnvironmentClaim claim;
    ASSERT_TRUE(claim.Ready());
    const CPortBinding binding(claim.Device());
    const struct {
        int refused;   // writes refused before the port works again; -1: for ever
        int attempts;  // idle bytes written
    } cases[] = {{0, 1}, {3, 4}, {-1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        g_kernel.log.clear();
        g_kernel.ioctlErrno = {{"PPWDATA", EIO}};
        g_kernel.failuresLeft = c.refused;
        SetIdleLines();
        EXPECT_EQ(std::count(g_kernel.log.begin(), g_kernel.log.end(), "ioctl 7 PPWDATA 24"), c.attempts);
        EXPECT_EQ(LastPortAccessFailed(), c.refused < 0) << "the last idle byte went out";
        EXPECT_EQ(PortFailed(), c.refused != 0) << "a refused write is a failure all the same";
        claim.Device()->ClearFailure();
    }
}

TEST_F(DevicesTest, AccessWithoutADeviceIsAFailure)
{
    for (bool write : {true, false}) {
        const CPortBinding none(nullptr);
        EXPECT_FALSE(PortFailed());
        if (write)
            PortWrite(0x24);
        else
            EXPECT_EQ(PortReadBit(), 0);
        EXPECT_TRUE(PortFailed());
        EXPECT_EQ(PortFailure(), "no parallel port is open");
    }
    // A thread with no binding at all reaches no port either.
    EXPECT_TRUE(PortFailed());
    EXPECT_EQ(PortFailure(), "no parallel port is open");
}

TEST_F(DevicesTest, DirectIoUsesDataAtBaseAndStatusAtBasePlusOne)
{
    ScopedEnv port("NORVIK_PORT", "io:0x278");
    {
        EnvironmentClaim claim;
        ASSERT_TRUE(claim.Ready());
        const CPortBinding binding(claim.Device());
        PortWrite(0x5A);
        g_kernel.status = 0x40;
        EXPECT_EQ(PortReadBit(), 1);
    }
    EXPECT_EQ(g_kernel.log, (Log{"ioperm 0x278 2 1", "outb 5A 0x278", "inb 0x279", "ioperm 0x278 2 0"}));

    g_kernel = FakeKernel{};
    g_kernel.iopermErrno = EPERM;
    testing::internal::CaptureStderr();
    EnvironmentClaim claim;
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(claim.Cause(), "io:0x278: direct I/O needs root or CAP_SYS_RAWIO — use a ppdev device instead "
                              "(unset NORVIK_PORT for /dev/parport0)");
    // What the faces tell: the cause, then what applies to direct I/O.
    EXPECT_EQ(claim.FailureText(),
              "io:0x278: direct I/O needs root or CAP_SYS_RAWIO — use a ppdev device instead (unset NORVIK_PORT for "
              "/dev/parport0)\r\n\r\n"
              "Impossibile usare la porta parallela io:0x278. Da controllare:\r\n"
              "-l'accesso diretto alle porte vuole root o la capacita` CAP_SYS_RAWIO;\r\n"
              "-NORVIK_PORT=/dev/parport0 usa invece il dispositivo ppdev, che basta il gruppo lp ad aprire;\r\n"
              "-NORVIK_PORT=sim sceglie il programmatore simulato.");
    ExpectConsistent(claim, stderrText);
    EXPECT_EQ(g_kernel.log, (Log{"ioperm 0x278 2 1"}));
}

TEST_F(DevicesTest, NorvikPortChoosesTheDevice)
{
    std::string simBogusCause;
    EXPECT_EQ(CreateSimPortDevice("bogus", simBogusCause), nullptr);
    const fw::ScopedHook<fw::SetVirtualClock> realClock(false);
    EXPECT_TRUE(CreateSimPortDevice("clock=virtual", simBogusCause));
    EXPECT_FALSE(fw::IsVirtualClock()) << "building a simulated chip must not switch the process clock";
    EXPECT_EQ(CreateSimPortDevice("bogus", simBogusCause), nullptr);

    struct Case {
        std::optional<std::string> setting;
        bool ready;
        bool sim;
        bool virtualClock; // the claim, not the device, switches the clock
        Log load;          // calls made while loading
        std::string cause;
    };
    const std::string kNotAPort = ": not a port — use a ppdev device path (/dev/parport0), io:BASE for direct "
                                  "I/O (io:0x378), ftdi[:serial=SERIAL] for an FTDI adapter, or sim[:OPTIONS] for the "
                                  "simulated programmer";
    const Case cases[] = {
        {std::nullopt, true, false, false, {kOpen, kExcl, kClaim}, ""},
        {"", true, false, false, {kOpen, kExcl, kClaim}, ""},
        {"/dev/parport1", true, false, false, {"open /dev/parport1 rw,cloexec", kExcl, kClaim}, ""},
        {"io:0x378", true, false, false, {"ioperm 0x378 2 1"}, ""},
        {"io:888", true, false, false, {"ioperm 0x378 2 1"}, ""},
        {"io:0xFFFE", true, false, false, {"ioperm 0xFFFE 2 1"}, ""},
        {"io:0xFFFF", false, false, false, {}, "io:0xFFFF: base out of range — use 0x1 to 0xFFFE, e.g. io:0x378"},
        {"io:bogus", false, false, false, {},
         "NORVIK_PORT=io:bogus: bad I/O base — give 0x1 to 0xFFFE in hex or decimal, e.g. io:0x378"},
        {"sim", true, true, false, {}, ""},
        {"sim:clock=virtual", true, true, true, {}, ""},
        {"sim:bogus", false, false, false, {}, simBogusCause},
        {"junk", false, false, false, {}, "NORVIK_PORT=junk" + kNotAPort},
        {"simulator", false, false, false, {}, "NORVIK_PORT=simulator" + kNotAPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? "NORVIK_PORT=" + *c.setting : "NORVIK_PORT unset");
        g_kernel = FakeKernel{};
        ScopedEnv port("NORVIK_PORT", c.setting);
        const fw::ScopedHook<fw::SetVirtualClock> caseClock(false);  // the claim may switch it; back after the case
        testing::internal::CaptureStderr();
        EnvironmentClaim claim;
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fw::IsVirtualClock(), c.virtualClock);
        EXPECT_EQ(claim.Ready(), c.ready);
        EXPECT_EQ(claim.Cause(), c.cause);
        EXPECT_EQ(dynamic_cast<CSimPortDevice*>(claim.Device()) != nullptr, c.sim);
        EXPECT_EQ(g_kernel.log, c.load);
        ExpectConsistent(claim, stderrText);
    }
}

// A parallel-port programmer wired otherwise than the board (PGC on D0,
// PGD on D1, the Vpp switch on D2, the Vdd switch on D3 powering the chip
// while low, PGD read back on BUSY, which the port inverts) gets the link's
// signals on its own lines.
TEST_F(DevicesTest, AParallelPortWiredOtherwiseGetsTheSignalsOnItsOwnLines)
{
    std::string error;
    const std::optional<SWiring> row = ParseWiring("pgc:0/pgd:1/pgdin:!7/vpp:2/vdd:!3", error);
    ASSERT_TRUE(row) << error;
    auto ppdev = CPpdevPortDevice::Open("/dev/parport0", error, *row);
    ASSERT_TRUE(ppdev) << error;
    const CPortBinding binding(ppdev.get());
    const struct {
        int link;           // as the link writes it (the board's bits)
        const char* lines;  // the data register
    } writes[] = {
        {0x24, "08"},  // idle: Vpp off, Vdd off (D3 high)
        {0x10, "00"},  // powered, MCLR low
        {0x08, "04"},  // Vpp on MCLR, powered
        {0x0B, "07"},  // and the clock and the data high
        {0x0C, "04"},  // PGD released: this programmer has no line for it
    };
    for (const auto& w : writes) {
        g_kernel.log.clear();
        PortWrite(w.link);
        EXPECT_EQ(g_kernel.log, (Log{std::string("ioctl 7 PPWDATA ") + w.lines})) << Hex(unsigned(w.link));
    }
    const struct {
        unsigned char status;
        int bit;
    } reads[] = {{0x00, 1}, {0x80, 0}, {0x7F, 1}, {0xC0, 0}};
    for (const auto& r : reads) {
        g_kernel.status = r.status;
        EXPECT_EQ(PortReadBit(), r.bit) << Hex(r.status);
    }

    g_kernel.log.clear();
    auto io = CDirectIoPortDevice::Open(0x378, error, *row);
    ASSERT_TRUE(io) << error;
    const CPortBinding direct(io.get());
    PortWrite(0x0B);
    g_kernel.status = 0x80;
    EXPECT_EQ(PortReadBit(), 0);
    EXPECT_EQ(g_kernel.log, (Log{"ioperm 0x378 2 1", "outb 07 0x378", "inb 0x379"}));
}

// Each setting from the first place that gives it: the option, the
// environment, the settings file, the default.
TEST(Settings, EachSettingComesFromTheFirstPlaceThatGivesIt)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        const SSettingKey* key;
        std::optional<std::string> option;
        std::map<std::string, std::string> environment;
        const char* conf;  // the settings file; null: none read
        std::string value;
        ESettingSource source;
        std::string where;  // "FILE" stands for the file's path
    } cases[] = {
        {"the option beats the rest", &kPortSetting, "sim", {{"NORVIK_PORT", "/dev/parport1"}},
         "[Port]\ndevice=io:0x378\n", "sim", ESettingSource::option, "--port sim"},
        {"the environment beats the file", &kPortSetting, std::nullopt, {{"NORVIK_PORT", "/dev/parport1"}},
         "[Port]\ndevice=io:0x378\n", "/dev/parport1", ESettingSource::environment, "NORVIK_PORT=/dev/parport1"},
        {"an empty variable is not given", &kPortSetting, std::nullopt, {{"NORVIK_PORT", ""}},
         "[Port]\ndevice=io:0x378\n", "io:0x378", ESettingSource::file, "[Port] device=io:0x378 in FILE"},
        {"nothing gives it", &kPortSetting, std::nullopt, {}, "[Port]\nftdiWiring=icsp\n", "",
         ESettingSource::fallback, ""},
        {"an empty option is given", &kTimingSetting, "", {{"NORVIK_TIMING", "fast"}}, nullptr, "",
         ESettingSource::option, "--timing "},
        {"a key with commas as written", &kTimingSetting, std::nullopt, {}, "[Timing]\nprofile=fast, margin=2\n",
         "fast,margin=2", ESettingSource::file, "[Timing] profile=fast,margin=2 in FILE"},
        {"an empty key is not given", &kTimingSetting, std::nullopt, {}, "[Timing]\nprofile=\n", "",
         ESettingSource::fallback, ""},
        {"the part from the environment", &kPartSetting, std::nullopt, {{"NORVIK_PART", "16f84"}},
         "[Device]\npart=16f83\n", "16f84", ESettingSource::environment, "NORVIK_PART=16f84"},
        {"no file read: the key is not seen", &kPartSetting, std::nullopt, {}, nullptr, "", ESettingSource::fallback,
         ""},
        {"a key without an option or a variable", &kFtdiWiringSetting, "board", {{"NORVIK_PORT", "ftdi"}},
         "[Port]\nftdiWiring=icsp\n", "icsp", ESettingSource::file, "[Port] ftdiWiring=icsp in FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A file of its own: Qt may take a rewritten file of the same size
        // within the same second for the one it has read.
        const std::string file = dir.filePath(QString::fromUtf8(c.what) + ".conf").toStdString();
        if (c.conf)
            WriteWholeFile(file, c.conf);
        SSettingSources sources;
        sources.environment = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        if (c.conf)
            sources.file = file;
        const SSetting setting = ResolveSetting(*c.key, c.option, sources);
        EXPECT_EQ(setting.value, c.value);
        EXPECT_EQ(setting.source, c.source);
        std::string where = c.where;
        if (const size_t at = where.find("FILE"); at != std::string::npos)
            where.replace(at, 4, file);
        EXPECT_EQ(setting.where, where);
    }
}

} // namespace

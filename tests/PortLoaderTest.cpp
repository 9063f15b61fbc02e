// SPDX-License-Identifier: GPL-3.0-or-later
// The port loader and devices against a stand-in kernel: every system call
// they make is logged, and a case can make any of them fail.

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

#include "programmer/GiveIoLoader.h"
#include "programmer/ProgrammingLink.h"
#include "framework/Clock.h"
#include "framework/ScopedHook.h"
#include "port/Port.h"
#include "port/PortSyscalls.h"
#include "sim/SimPortDevice.h"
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

class PortLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { g_kernel = FakeKernel{}; }

    // The flags, the installed device and stderr must all tell the same story.
    static void ExpectConsistent(const CGiveIoLoader& loader, const std::string& stderrText)
    {
        EXPECT_EQ(loader.m_bInstalled, loader.m_bReady);
        if (loader.m_bReady) {
            EXPECT_NE(loader.Device(), nullptr);
            EXPECT_EQ(loader.Cause(), "");
            EXPECT_EQ(stderrText, "");
        } else {
            EXPECT_EQ(loader.Device(), nullptr);
            EXPECT_NE(loader.Cause(), "");
            EXPECT_EQ(stderrText, "") << "the program tells the cause, not the loader";
        }
    }

    CPortSyscallsGuard m_fakes{{FakeOpen, FakeIoctl, FakeClose, FakeIoperm, FakeOutb, FakeInb}};
};

const std::string kOpen = "open /dev/parport0 rw,cloexec";
const std::string kExcl = "ioctl 7 PPEXCL";
const std::string kClaim = "ioctl 7 PPCLAIM";
const std::string kRelease = "ioctl 7 PPRELEASE";
const std::string kClose = "close 7";

TEST_F(PortLoaderTest, PpdevClaimsExclusivelyAndGivesBackAtDestruction)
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
            CGiveIoLoader loader;
            const std::string stderrText = testing::internal::GetCapturedStderr();
            EXPECT_EQ(loader.m_bReady, c.ready ? TRUE : FALSE);
            EXPECT_EQ(loader.Cause().substr(0, c.cause.size()), c.cause);
            ExpectConsistent(loader, stderrText);
        }
        EXPECT_EQ(g_kernel.log, c.log);
    }
}

TEST_F(PortLoaderTest, ToggleReleasesThenReclaims)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    CGiveIoLoader loader;
    ASSERT_TRUE(loader.m_bReady);

    EXPECT_EQ(loader.ToggleDriver(), TRUE);
    EXPECT_FALSE(loader.m_bInstalled);
    EXPECT_FALSE(loader.m_bReady);
    EXPECT_EQ(loader.Device(), nullptr);
    EXPECT_EQ(g_kernel.log, (Log{kOpen, kExcl, kClaim, kRelease, kClose}));

    g_kernel.log.clear();
    EXPECT_EQ(loader.ToggleDriver(), TRUE);
    EXPECT_TRUE(loader.m_bInstalled);
    EXPECT_TRUE(loader.m_bReady);
    EXPECT_NE(loader.Device(), nullptr);
    EXPECT_EQ(g_kernel.log, (Log{kOpen, kExcl, kClaim}));
}

TEST_F(PortLoaderTest, PortCallsReachTheClaimedDevice)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    CGiveIoLoader loader;
    ASSERT_TRUE(loader.m_bReady);
    const CPortBinding binding(loader.Device());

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

TEST_F(PortLoaderTest, FirstRefusedAccessIsKeptWithItsCause)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    CGiveIoLoader loader;
    ASSERT_TRUE(loader.m_bReady);
    std::optional<CPortBinding> binding(loader.Device());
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
    loader.ToggleDriver();
    loader.ToggleDriver();
    binding.emplace(loader.Device());
    g_kernel.ioctlErrno = {{"PPRSTATUS", EIO}};
    EXPECT_EQ(PortReadBit(), 0);
    EXPECT_EQ(PortFailure(), "/dev/parport0: reading the status lines failed (PPRSTATUS: Input/output error)");
}

// A port that refuses a few writes and then takes them again (a USB
// adapter's hiccup) still gets the idle byte: the programming voltage must
// come off the chip. A port that stays dead is asked a bounded number of times.
TEST_F(PortLoaderTest, TheIdleByteIsWrittenAgainWhileThePortRefusesIt)
{
    ScopedEnv port("NORVIK_PORT", std::nullopt);
    CGiveIoLoader loader;
    ASSERT_TRUE(loader.m_bReady);
    const CPortBinding binding(loader.Device());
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
        loader.Device()->ClearFailure();
    }
}

TEST_F(PortLoaderTest, AccessWithoutADeviceIsAFailure)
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

TEST_F(PortLoaderTest, DirectIoUsesDataAtBaseAndStatusAtBasePlusOne)
{
    ScopedEnv port("NORVIK_PORT", "io:0x278");
    {
        CGiveIoLoader loader;
        ASSERT_TRUE(loader.m_bReady);
        const CPortBinding binding(loader.Device());
        PortWrite(0x5A);
        g_kernel.status = 0x40;
        EXPECT_EQ(PortReadBit(), 1);
    }
    EXPECT_EQ(g_kernel.log, (Log{"ioperm 0x278 2 1", "outb 5A 0x278", "inb 0x279", "ioperm 0x278 2 0"}));

    g_kernel = FakeKernel{};
    g_kernel.iopermErrno = EPERM;
    testing::internal::CaptureStderr();
    CGiveIoLoader loader;
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loader.Cause(), "io:0x278: direct I/O needs root or CAP_SYS_RAWIO — use a ppdev device instead "
                              "(unset NORVIK_PORT for /dev/parport0)");
    // What the faces tell: the cause, then what applies to direct I/O.
    EXPECT_EQ(loader.FailureText(),
              "io:0x278: direct I/O needs root or CAP_SYS_RAWIO — use a ppdev device instead (unset NORVIK_PORT for "
              "/dev/parport0)\r\n\r\n"
              "Impossibile usare la porta parallela io:0x278. Da controllare:\r\n"
              "-l'accesso diretto alle porte vuole root o la capacita` CAP_SYS_RAWIO;\r\n"
              "-NORVIK_PORT=/dev/parport0 usa invece il dispositivo ppdev, che basta il gruppo lp ad aprire;\r\n"
              "-NORVIK_PORT=sim sceglie il programmatore simulato.");
    ExpectConsistent(loader, stderrText);
    EXPECT_EQ(g_kernel.log, (Log{"ioperm 0x278 2 1"}));
}

TEST_F(PortLoaderTest, NorvikPortChoosesTheDevice)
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
        bool virtualClock; // the loader, not the device, switches the clock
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
        const fw::ScopedHook<fw::SetVirtualClock> caseClock(false);  // the loader may switch it; back after the case
        testing::internal::CaptureStderr();
        CGiveIoLoader loader;
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fw::IsVirtualClock(), c.virtualClock);
        EXPECT_EQ(loader.m_bReady, c.ready ? TRUE : FALSE);
        EXPECT_EQ(loader.Cause(), c.cause);
        EXPECT_EQ(dynamic_cast<CSimPortDevice*>(loader.Device()) != nullptr, c.sim);
        EXPECT_EQ(g_kernel.log, c.load);
        ExpectConsistent(loader, stderrText);
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include <QProcess>
#include <QTemporaryDir>

#include "base/ScopedHook.h"
#include "port/Port.h"
#include "programmer/ProgrammingLink.h"
#include "programmer/Timing.h"
#include "tests/PortTrace.h"
#include "tests/TestSupport.h"

namespace {

// A port whose status line follows a script, one sample per read.
class ScriptedPort : public CPortDevice {
public:
    std::vector<std::uint8_t> written;
    std::deque<std::uint8_t> status;
    void WriteData(std::uint8_t v) override { written.push_back(v); }
    std::uint8_t ReadStatus() override
    {
        if (status.empty())
            return 0;
        const std::uint8_t s = status.front();
        status.pop_front();
        return s;
    }
};

class ProgrammingLink : public testing::Test {
protected:

    // Status bytes for 16 samples: bit k of `samples` high gives `high`.
    void Script(unsigned samples, std::uint8_t high = 0x40)
    {
        for (int k = 0; k < 16; ++k)
            port.status.push_back((samples >> k) & 1 ? high : 0x00);
    }

    ScriptedPort port;
    CPortBinding binding{port};
    CapturedTrace trace;
};

} // namespace

TEST_F(ProgrammingLink, IncrementAddressIsTheBareCommand)
{
    EXPECT_EQ(PicCommand(kIncrementAddress, 0xFFFF), 1);
    EXPECT_EQ(port.written, (std::vector<std::uint8_t>{0x0A, 0x08, 0x0B, 0x09, 0x0B, 0x09, 0x0A, 0x08, 0x0A, 0x08, 0x0A,
                                                        0x08, 0x0C}));
    EXPECT_EQ(trace.Lines(), Expect().Command(6).lines);
    EXPECT_EQ(LastLine(trace.Lines()), "S 1");
}

TEST_F(ProgrammingLink, CommandsByteAndPauseExact)
{
    const struct {
        const char* what;
        int cmd;
        WORD data;
        unsigned samples;  // status line per read clock
        int result;
        Expect expect;
    } cases[] = {
        {"load 0xFFFF sends 0x3FFF", kLoadData, 0xFFFF, 0, 1, Expect().Command(2).Bit(0).Append([] {
             Expect e;
             for (int i = 0; i < 14; ++i) e.Bit(1);
             return e;
         }()).Bit(0).AfterFrame()},
        {"load 0 sends sixteen 0 bits", kLoadData, 0, 0, 1, Expect().Command(2).Data(0)},
        {"load configuration", kLoadConfiguration, 0x3FF0, 0, 1, Expect().Command(0).Data(0x3FF0)},
        {"load data memory, high byte kept", kLoadDataForDataMemory, 0x12AB, 0, 1, Expect().Command(3).Data(0x12AB)},
        {"read, line high throughout", kReadData, 0, 0xFFFF, 0x3FFF, Expect().Command(4).Read(0xFFFF)},
        {"read data memory, line high", kReadDataFromDataMemory, 0, 0xFFFF, 0xFF, Expect().Command(5).Read(0xFFFF)},
        {"read, line low", kReadData, 0, 0, 0, Expect().Command(4).Read(0)},
        {"read, only the start bit high", kReadData, 0, 0x0001, 0, Expect().Command(4).Read(0x0001)},
        {"read, only the stop bit high", kReadData, 0, 0x8000, 0, Expect().Command(4).Read(0x8000)},
        {"read, samples 1-14 are bits 0-13", kReadData, 0, 0x2AAA << 1, 0x2AAA, Expect().Command(4).Read(0x2AAA << 1)},
        {"read data memory keeps samples 1-8", kReadDataFromDataMemory, 0, 0x7F5A << 1, 0x5A,
         Expect().Command(5).Read(0x7F5A << 1)},
        {"begin programming waits 1 + 10 ms", kBeginProgramming, 0x1234, 0, 1, Expect().Command(8).S(10)},
        {"code-protection steps are bare", kCodeProtectStep7, 0x1234, 0, 1, Expect().Command(7)},
        {"unknown code is bare", 0x2A, 0x1234, 0, 1, Expect().Command(0x2A)},
    };
    for (const auto& c : cases) {
        port.written.clear();
        trace.Clear();
        Script(c.samples);
        EXPECT_EQ(PicCommand(c.cmd, c.data), c.result) << c.what;
        EXPECT_EQ(trace.Lines(), c.expect.lines) << c.what;
        port.status.clear();
    }
}

TEST_F(ProgrammingLink, StatusBitSixAloneDecides)
{
    Script(0xFFFF, 0xBF);  // every bit but bit 6
    EXPECT_EQ(PicCommand(kReadData, 0), 0);
    Script(0xFFFF, 0x40);
    EXPECT_EQ(PicCommand(kReadData, 0), 0x3FFF);
}

TEST_F(ProgrammingLink, EntryAndIdle)
{
    PicCommand(kIncrementAddress, 0);
    trace.Clear();
    EnterProgramMode();  // straight after a command, with no idle in between
    SetIdleLines();
    EXPECT_EQ(trace.Lines(), Expect().Enter().W(0x24).lines);
}

TEST(Wiring, NamedFormsAreTheLinksBytes)
{
    using namespace wiring;
    // Every byte the link writes, spelled from the wiring and as the link's
    // byte table gives it.
    const struct {
        int named;
        int byte;
    } bytes[] = {
        {kPortEntryPower, 0x10},
        {kPortEntryVpp, 0x08},
        {kVppOnMclr | kDataRb7, 0x09},
        {kVppOnMclr | kClockRb6, 0x0A},
        {kVppOnMclr | kClockRb6 | kDataRb7, 0x0B},
        {kPortReleased, 0x0C},
        {kPortReleased | kClockRb6, 0x0E},
        {kPortIdle, 0x24},
        {kStatusRb7, 0x40},
    };
    for (const auto& b : bytes)
        EXPECT_EQ(b.named, b.byte) << std::hex << b.byte;
}

TEST_F(ProgrammingLink, EveryProfilePausesAtLeastTheChipsMinimums)
{
    // The chip's minimums: 100 ns each clock phase, 1 us from a command or
    // a frame to the next clock. commandNs -1: the standard 1 ms sleep.
    const struct {
        const char* profile;
        long long highNs, lowNs, commandNs, frameNs;
    } cases[] = {
        {"standard", 200, 200, -1, 2000},
        {"fast", 200, 200, 2000, 2000},
        {"fast:margin=1", 100, 100, 1000, 1000},
        {"fast:margin=3.5", 350, 350, 3500, 3500},
        {"fast:margin=100", 10000, 10000, 100000, 100000},  // both ends of the range are accepted
        {"fast:margin=1.0001", 101, 101, 1001, 1001},  // 100.01 ns rounds up: a pause is never shorter than asked
    };
    const fw::ScopedHook<SetTiming> keepTiming(CurrentTiming());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        ASSERT_EQ(ApplyTimingProfile(c.profile), "");
        EXPECT_EQ(TimingProfileName(), std::string(c.profile) == "fast" ? "fast:margin=2" : c.profile);
        trace.Clear();
        const std::int64_t start = fw::MonotonicNs();
        PicCommand(kIncrementAddress, 0);
        PicCommand(kLoadData, 0);

        Expect e;
        auto bit = [&](int b) { e.W(0x0A | b).U(c.highNs).W(0x08 | b).U(c.lowNs); };
        for (int code : {int(kIncrementAddress), int(kLoadData)}) {
            for (int i = 0; i < 6; ++i)
                bit((code >> i) & 1);
            e.W(0x0C);
            c.commandNs < 0 ? e.S(1) : e.U(c.commandNs);
        }
        for (int i = 0; i < 16; ++i)
            bit(0);
        e.U(c.frameNs);  // after the frame, before the next command
        EXPECT_EQ(trace.Lines(), e.lines);
        // The port here takes no time: the virtual clock moved by the pauses alone.
        const long long commandNs = c.commandNs < 0 ? 1'000'000 : c.commandNs;
        EXPECT_EQ(fw::MonotonicNs() - start, 28 * (c.highNs + c.lowNs) + 2 * commandNs + c.frameNs);
    }
}

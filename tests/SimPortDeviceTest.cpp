// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated programmer, driven byte by byte as the serial link drives
// the parallel port, on the virtual clock.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "sim/SimPortDevice.h"
#include "tests/SimHost.h"

namespace {

using namespace simhost;

// Every case runs on the virtual clock, on before its first device is made
// and until its last is gone.
class SimPortDevice : public testing::Test {
    fw::ScopedHook<fw::SetVirtualClock> m_virtualClock{true};
};

std::unique_ptr<CSimPortDevice> MakeDevice(const std::string& options = "")
{
    std::string error;
    auto device = CreateSimPortDevice(options.empty() ? "clock=virtual" : "clock=virtual," + options, error);
    EXPECT_TRUE(device) << error;
    return device;
}

SChipMemory Filled(WORD word, BYTE byte)
{
    SChipMemory m = SChipMemory::Blank();
    m.program.fill(word);
    m.data.fill(byte);
    return m;
}

TEST_F(SimPortDevice, WritesAndReadsBackEachKindOfLocation)
{
    struct Case {
        const char* what;
        unsigned load;     // the load command carrying the value
        bool configSpace;  // Load Configuration first (implied when load is 0)
        unsigned steps;    // Increment Address before the load
        unsigned read;
        unsigned value;
        unsigned readBack;
        std::function<void(SChipMemory&)> expect;  // the change to a blank chip
    };
    const Case cases[] = {
        {"program word", kLoadData, false, 5, kReadData, 0x1234, 0x1234, [](auto& m) { m.program[5] = 0x1234; }},
        {"program word through its mirror at 1029", kLoadData, false, 1029, kReadData, 0x2345, 0x2345,
         [](auto& m) { m.program[5] = 0x2345; }},
        {"EEPROM byte 36 at address 100", kLoadDataMemory, false, 100, kReadDataMemory, 0x3FA5, 0x00A5,
         [](auto& m) { m.data[36] = 0xA5; }},
        {"ID word 0 by Load Configuration's own word", kLoadConfiguration, true, 0, kReadData, 0x0123, 0x0123,
         [](auto& m) { m.id[0] = 0x0123; }},
        {"ID word 3", kLoadData, true, 3, kReadData, 0x2ABC, 0x2ABC, [](auto& m) { m.id[3] = 0x2ABC; }},
        {"config word, bits 13:5 read as 1", kLoadData, true, 7, kReadData, 0x0015, 0x3FF5,
         [](auto& m) { m.config = 0x3FF5; }},
        {"reserved 0x2005 ignores writes", kLoadData, true, 5, kReadData, 0x1111, 0x3FFF, [](auto&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dev = MakeDevice();
        Host host{*dev};
        host.Enter();
        if (c.configSpace && c.load != kLoadConfiguration)
            host.Load(kLoadConfiguration, 0x3FFF);
        host.Increment(c.steps);
        host.Load(c.load, c.value);
        host.Program();
        const unsigned raw = host.ReadFrame(c.read);
        EXPECT_EQ((raw >> 1) & 0x3FFF, c.readBack);
        EXPECT_EQ(raw & 0x8001, 0u) << "start and stop clocks find the line released";

        SChipMemory expected = SChipMemory::Blank();
        c.expect(expected);
        EXPECT_TRUE(dev->Memory() == expected);
        EXPECT_EQ(dev->ViolationCount() + dev->ConflictCount(), 0);
    }
}

TEST_F(SimPortDevice, AddressWrapsWithinItsSpaceAndRestartsAtEntry)
{
    auto dev = MakeDevice();
    SChipMemory m = SChipMemory::Blank();
    m.program[0] = 0x0111;
    m.program[0x3FF] = 0x0222;
    m.id[0] = 0x0333;
    dev->SetMemory(m);
    Host host{*dev};

    host.Enter();
    host.Increment(0x1FFF);
    EXPECT_EQ(host.Read(kReadData), 0x0222u);  // 0x1FFF reaches word 0x3FF
    host.Increment(1);
    EXPECT_EQ(host.Read(kReadData), 0x0111u);  // 0x1FFF + 1 is 0, not configuration space

    host.Load(kLoadConfiguration, 0x3FFF);
    host.Increment(0x1FFF);
    EXPECT_EQ(host.Read(kReadData), 0x3FFFu);  // 0x3FFF, reserved
    host.Increment(1);
    EXPECT_EQ(host.Read(kReadData), 0x0333u);  // back to 0x2000

    host.W(0x0C);
    host.Enter();  // 0x10 then 0x08: out of program mode and in again
    EXPECT_EQ(host.Read(kReadData), 0x0111u);
    EXPECT_EQ(dev->ViolationCount(), 0);
}

TEST_F(SimPortDevice, TimingViolationsKeepTheOldValue)
{
    struct Case {
        const char* what;
        std::function<void(Host&)> run;
        WORD word0;             // program word 0 afterwards; it held 0x0AAA
        const char* message;    // empty: no violation expected
    };
    const Case cases[] = {
        {"command 4 ms into the cycle",
         [](Host& h) {
             h.Load(kLoadData, 0x1555);
             h.Command(kBeginProgramming);  // and 1 ms
             Sleep(3);
             h.Command(kIncrement);
         },
         0x0AAA,
         "norvik sim: Increment Address at 0x0000: begun 4 ms after Begin Programming, which needs 10 ms; "
         "the word was not written"},
        {"command 9 ms into the cycle",
         [](Host& h) {
             h.Load(kLoadData, 0x1555);
             h.Command(kBeginProgramming);
             Sleep(8);
             h.Command(kIncrement);
         },
         0x0AAA, "begun 9 ms after"},
        {"command 10 ms into the cycle",
         [](Host& h) {
             h.Load(kLoadData, 0x1555);
             h.Command(kBeginProgramming);
             Sleep(9);
             h.Command(kIncrement);
         },
         0x1555, ""},
        {"no load since entry", [](Host& h) { h.Program(); }, 0x0AAA,
         "Begin Programming at 0x0000: no load command since entering program/verify mode"},
        {"re-entry forgets the load",
         [](Host& h) {
             h.Load(kLoadData, 0x1555);
             h.Enter();
             h.Program();
         },
         0x0AAA, "no load command since entering"},
        {"second Begin Programming after one load",
         [](Host& h) {
             h.Write(kLoadData, 0x1555);
             h.Program();
         },
         0x1555, "no load command since the previous Begin Programming"},
        {"leaving program mode inside the cycle",
         [](Host& h) {
             h.Load(kLoadData, 0x1555);
             h.Command(kBeginProgramming);
             h.W(0x10);
         },
         0x0AAA,
         "Begin Programming at 0x0000: program/verify mode was left 1 ms into its 10 ms cycle"},
        {"power off inside the cycle",
         [](Host& h) {
             h.Load(kLoadData, 0x1555);
             h.Command(kBeginProgramming);
             h.Idle();
         },
         0x0AAA,
         "the chip was powered off 1 ms into its 10 ms cycle"},
        {"programming voltage raised with RB6 and RB7 high",
         [](Host& h) {
             h.W(0x10);
             h.W(0x0B);
             h.W(0x08);
             h.Write(kLoadData, 0x1555);
         },
         0x0AAA, "with RB6 or RB7 high; the chip did not enter program/verify mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dev = MakeDevice();
        dev->SetMemory(Filled(0x0AAA, 0x55));
        Host host{*dev};
        host.Enter();
        c.run(host);
        Sleep(20);
        EXPECT_EQ(dev->Memory().program[0], c.word0);
        const bool violation = *c.message != '\0';
        EXPECT_EQ(dev->ViolationCount(), violation ? 1 : 0);
        if (violation) {
            ASSERT_EQ(dev->Messages().size(), 1u);
            EXPECT_NE(dev->Messages()[0].find(c.message), std::string::npos) << dev->Messages()[0];
        }
    }
}

// Each part's cycle, from its data sheet: a command begun sooner drops the
// word or byte being written.
TEST_F(SimPortDevice, EachPartTakesItsOwnCycles)
{
    const struct {
        const char* part;
        unsigned load;  // Load Data or Load Data for Data Memory
        unsigned waitMs;  // after Begin Programming's 1 ms, before the next command
        bool kept;
        const char* message;
    } cases[] = {
        {"16c84", 3, 9, true, ""},
        {"16f84", 3, 9, false, "begun 10 ms after Begin Programming, which needs 20 ms; the byte was not written"},
        {"16f84", 3, 19, true, ""},
        {"16f83", 3, 9, false, "which needs 20 ms"},
        {"16f84", 2, 9, true, ""},
        {"16f84a", 3, 7, true, ""},
        {"16f84a", 2, 6, false, "begun 7 ms after Begin Programming, which needs 8 ms; the word was not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.load == 3 ? " EEPROM " : " program ") + std::to_string(c.waitMs));
        auto dev = MakeDevice(std::string("part=") + c.part);
        dev->SetMemory(Filled(0x0AAA, 0x55));
        Host host{*dev};
        host.Enter();
        host.Load(c.load, 0x1533);
        host.Command(kBeginProgramming);
        Sleep(c.waitMs);
        host.Command(kIncrement);
        Sleep(30);
        if (c.load == 3)
            EXPECT_EQ(dev->Memory().data[0], c.kept ? 0x33 : 0x55);
        else
            EXPECT_EQ(dev->Memory().program[0], c.kept ? 0x1533 : 0x0AAA);
        EXPECT_EQ(dev->ViolationCount(), c.kept ? 0 : 1);
        if (!c.kept) {
            ASSERT_EQ(dev->Messages().size(), 1u);
            EXPECT_NE(dev->Messages()[0].find(c.message), std::string::npos) << dev->Messages()[0];
        }
    }
}

// The gaps a timed host leaves, in ns, on a port that takes no time itself.
struct Gaps {
    std::int64_t tset0 = 1000;  // RB7 low to MCLR rising
    std::int64_t entry = 10000; // MCLR rising to the first command's first byte
    std::int64_t a = 300;       // bit: data byte (clock low) to the rising clock
    std::int64_t h = 300;       // bit: clock high
    std::int64_t late = 0;      // bit: the data changes this long before the fall instead
    std::int64_t b = 300;       // bit: after the falling clock
    std::int64_t d = 1500;      // after releasing RB7 at the end of the command bits
    std::int64_t e = 2000;      // after a data frame, before the next command
    std::int64_t rh = 300, rl = 300;  // read clock high and low
};

// Load Data, Read Data and Increment Address with exact gaps between bytes;
// returns the 14 bits Read Data brought back.
unsigned TimedSession(CSimPortDevice& dev, const Gaps& g)
{
    std::uint8_t data = 0;
    auto w = [&](std::uint8_t byte, std::int64_t ns) {
        dev.WriteData(byte);
        ShortPause(ns);
    };
    auto bit = [&](unsigned b) {
        const std::uint8_t first = std::uint8_t(g.late ? data : b);
        w(std::uint8_t(0x08 | first), g.a);
        if (g.late) {
            w(std::uint8_t(0x0A | first), g.h - g.late);
            w(std::uint8_t(0x0A | b), g.late);
        } else {
            w(std::uint8_t(0x0A | b), g.h);
        }
        w(std::uint8_t(0x08 | b), g.b);
        data = std::uint8_t(b);
    };
    auto command = [&](unsigned code) {
        for (int i = 0; i < 6; ++i)
            bit((code >> i) & 1);
        w(0x0C, g.d);
    };

    w(0x11, 1000);  // powered in reset, RB7 high
    w(0x10, g.tset0);
    w(0x08, g.entry - g.a);
    command(kLoadData);
    for (int i = 0; i < 16; ++i)
        bit(((0x1555u << 1) >> i) & 1);
    ShortPause(g.e);
    command(kReadData);
    unsigned samples = 0;
    for (int i = 0; i < 16; ++i) {
        w(0x0E, g.rh);
        dev.WriteData(0x0C);
        samples |= (dev.ReadStatus() & 0x40 ? 1u : 0u) << i;
        ShortPause(g.rl);
    }
    ShortPause(g.e);
    command(kIncrement);
    w(0x24, 0);
    return (samples >> 1) & 0x3FFF;
}

// A broken minimum puts the chip out of step until MCLR drops: the word
// read back (program word 0 of a blank chip, 3FFF) comes back in
// complement, and the Load before it was not latched.
TEST_F(SimPortDevice, HostIsHeldToTheMinimumTimes)
{
    const struct {
        const char* rule;  // what every message must name; empty: none expected
        const char* seen;
        std::function<void(Gaps&)> change;
        unsigned read;     // what Read Data gave
    } cases[] = {
        {"RB6 and RB7 low before MCLR rises (TSET0) needs 100 ns", "saw 90 ns", [](Gaps& g) { g.tset0 = 90; }, 0},
        {"held low after MCLR rises (THLD0) needs 5 us", "saw 4.99 us", [](Gaps& g) { g.entry = 4990; }, 0},
        {"data setup before the falling clock (TSET1) needs 100 ns", "saw 90 ns", [](Gaps& g) { g.late = 90; }, 0},
        {"data hold after the falling clock (THLD1) needs 100 ns", "saw 90 ns", [](Gaps& g) { g.b = 90; }, 0},
        {"RB7 released before the first read clock (TDLY1) needs 1 us", "saw 990 ns", [](Gaps& g) { g.d = 990; }, 0},
        {"falling clock to the next command or data (TDLY2) needs 1 us", "saw 990 ns",
         [](Gaps& g) { g.e = 990 - g.a - g.b; }, 0},
        {"clock high time needs 100 ns", "saw 90 ns", [](Gaps& g) { g.h = 90; }, 0},
        {"clock low time needs 100 ns", "saw 90 ns", [](Gaps& g) { g.rl = 90; }, 0},
        {"", "", [](Gaps& g) {  // every gap at its minimum exactly
             g = {100, 5000, 0, 100, 0, 100, 1000, 900, 100, 100};
         }, 0x3FFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        auto dev = MakeDevice("access=0");
        Gaps g;
        c.change(g);
        EXPECT_EQ(TimedSession(*dev, g), c.read);
        const auto messages = dev->Messages();
        EXPECT_EQ(dev->ConflictCount(), 0);
        if (!*c.rule) {
            EXPECT_EQ(dev->ViolationCount(), 0) << testing::PrintToString(messages);
            continue;
        }
        ASSERT_GE(dev->ViolationCount(), 1);
        EXPECT_NE(messages[0].find("; the chip lost step: it takes no command and answers every bit wrong until it "
                                   "leaves program/verify mode"),
                  std::string::npos)
            << messages[0];
        for (const std::string& m : messages) {
            EXPECT_NE(m.find(c.rule), std::string::npos) << m;
            EXPECT_NE(m.find(c.seen), std::string::npos) << m;
        }
    }
}

// Out of step, the chip takes no command until it is entered afresh; then
// it answers right again.
TEST_F(SimPortDevice, AChipOutOfStepTakesNoCommandUntilItIsEnteredAgain)
{
    auto dev = MakeDevice("access=500");  // 500 ns from a frame's last clock to the next command
    dev->SetMemory(Filled(0x0AAA, 0x55));
    Host host{*dev};
    host.Enter();
    host.Load(kLoadData, 0x1555);
    host.Program();  // begun 500 ns after the frame: not taken
    host.Command(kIncrement);
    EXPECT_EQ(host.Read(kReadData), 0x3555u) << "word 0 in complement: the address did not move";
    host.Enter();
    EXPECT_EQ(host.Read(kReadData), 0x0AAAu);
    Sleep(20);
    EXPECT_EQ(dev->Memory().program[0], 0x0AAA);
    EXPECT_EQ(dev->Memory().program[1], 0x0AAA);
    ASSERT_EQ(dev->Messages().size(), 1u);
    EXPECT_EQ(dev->Messages()[0],
              "norvik sim: Command bits at 0x0000: falling clock to the next command or data (TDLY2) needs 1 us, saw "
              "500 ns; the chip lost step: it takes no command and answers every bit wrong until it leaves "
              "program/verify mode");
}

TEST_F(SimPortDevice, DisableSequenceNeedsCpSetInItsLoadConfiguration)
{
    const struct {
        unsigned word;     // sent with the Load Configuration
        unsigned pauseMs;  // after Begin Programming (whose command ends with 1 ms)
        const char* fault; // empty: the sequence lifts the protection
    } cases[] = {
        {0x3FFF, 10, ""},
        {0x3FF0, 10, ""},
        {0x3FEF, 10, "Load Configuration had bit 4 (CP) clear"},
        {0x3FFF, 5, "Command 1 at 0x2007: begun 6 ms after Begin Programming"},  // the cycle cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " " << std::dec << c.pauseMs << " ms");
        auto dev = MakeDevice("protect");
        Host host{*dev};
        host.Enter();
        host.Load(kLoadConfiguration, c.word);
        host.Increment(7);
        for (unsigned code : {1, 7, 8})
            host.Command(code);
        Sleep(c.pauseMs);
        host.Command(1);
        host.Command(7);
        const bool lifted = !*c.fault;
        EXPECT_EQ(dev->IsProtected(), !lifted);
        EXPECT_EQ(dev->ViolationCount(), lifted ? 0 : 1);
        if (!lifted) {
            ASSERT_FALSE(dev->Messages().empty());
            EXPECT_NE(dev->Messages()[0].find(c.fault), std::string::npos) << dev->Messages()[0];
        }
    }
}

TEST_F(SimPortDevice, EachPartBulkErasesWithItsOwnSequence)
{
    // The sequences: "L" Load Data 3FFF, "E" the bulk erase command, "B"
    // Begin Programming, then the wait.
    const struct {
        const char* part;
        const char* sequence;
        unsigned waitMs;
        bool erases;
        bool word0Written;  // Begin Programming wrote the loaded 3FFF into word 0, as a plain write
        int faults;
        const char* firstFault;  // empty: none
    } cases[] = {
        {"16f84", "LEB", 10, true, false, 0, ""},
        {"16f83", "LEB", 10, true, false, 0, ""},
        {"16f84a", "LEB", 10, true, false, 0, ""},
        {"16f84a", "EB", 10, true, false, 0, ""},
        {"16f84", "EB", 10, false, false, 2, "no Load Data 3FFF right before it"},
        {"16f84", "LE", 10, false, false, 0, ""},  // no Begin Programming: nothing runs the erase
        {"16f84", "LEB", 5, false, false, 1, "begun 6 ms after Begin Programming, which needs 10 ms"},
        {"16c84", "LEB", 10, false, true, 0, ""},
    };
    for (const bool data : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.part << " " << c.sequence << " " << c.waitMs << " ms"
                                            << (data ? " data" : " program"));
            auto dev = MakeDevice(std::string("part=") + c.part);
            SChipMemory m = Filled(0x0123, 0x45);
            m.id[1] = 0x0042;
            m.config = 0x3FF5;
            m.Normalize(FindSimPart(c.part)->configUnimplemented);
            dev->SetMemory(m);
            Host host{*dev};
            host.Enter();
            for (const char* s = c.sequence; *s; ++s) {
                if (*s == 'L')
                    host.Load(kLoadData, 0x3FFF);
                else if (*s == 'E')
                    host.Command(data ? 11u : unsigned(kBulkEraseProgram));
                else
                    host.Command(kBeginProgramming);
            }
            Sleep(c.waitMs);
            host.Increment(1);  // the next command; a cycle cut short is told here
            SChipMemory after = m;
            if (c.word0Written)
                after.program[0] = 0x3FFF;
            if (c.erases && data)
                after.data.fill(0xFF);
            else if (c.erases)
                after.program.fill(0x3FFF);
            EXPECT_TRUE(dev->Memory() == after);
            EXPECT_EQ(dev->ViolationCount(), c.faults);
            if (*c.firstFault) {
                ASSERT_FALSE(dev->Messages().empty());
                EXPECT_NE(dev->Messages()[0].find(c.firstFault), std::string::npos) << dev->Messages()[0];
                EXPECT_NE(dev->Messages()[0].find(data ? "data memory was not erased"
                                                       : "program memory was not erased"),
                          std::string::npos)
                    << dev->Messages()[0];
            }
        }
}

TEST_F(SimPortDevice, BulkEraseFromConfigurationSpaceTakesTheIdWordsButNotTheConfigurationWord)
{
    auto dev = MakeDevice("part=16f84a");
    SChipMemory m = Filled(0x0123, 0x45);
    m.id.fill(0x0042);
    m.config = 0x3FF5;
    dev->SetMemory(m);
    Host host{*dev};
    host.Enter();
    host.Load(kLoadConfiguration, 0x3FFF);
    host.Command(kBulkEraseProgram);
    host.Program();
    m.program.fill(0x3FFF);
    m.id.fill(0x3FFF);
    EXPECT_TRUE(dev->Memory() == m);
    EXPECT_EQ(dev->ViolationCount(), 0);
}

TEST_F(SimPortDevice, ReportAtReleaseIsBounded)
{
    auto dev = MakeDevice();
    Host host{*dev};
    host.Enter();
    for (int i = 0; i < 25; ++i)
        host.Program();
    testing::internal::CaptureStderr();
    dev.reset();
    const std::string report = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char c : report)
        lines += c == '\n';
    EXPECT_EQ(lines, 21u) << report;
    EXPECT_NE(report.find("norvik sim: ... and 5 more\n"), std::string::npos) << report;
}

TEST_F(SimPortDevice, HostDrivingRb7DuringTheChipsBitsIsAConflict)
{
    struct Case {
        int drivenClock;  // the read clock during which the host drives RB7; -1: all of them
        int conflicts;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {15, 1}, {16, 0}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drivenClock);
        auto dev = MakeDevice();
        Host host{*dev};
        host.Enter();
        host.ReadFrame(kReadData, c.drivenClock);
        EXPECT_EQ(dev->ConflictCount(), c.conflicts);
        EXPECT_EQ(dev->ViolationCount(), 0);
        if (c.conflicts) {
            ASSERT_FALSE(dev->Messages().empty());
            EXPECT_NE(dev->Messages()[0].find("Read Data at 0x0000: the programmer drove RB7"), std::string::npos);
        }
    }
}

TEST_F(SimPortDevice, CodeProtectionHidesAndGuardsUntilTheDisableSequence)
{
    {
        auto dev = MakeDevice("protect");
        EXPECT_TRUE(dev->IsProtected());
        EXPECT_EQ(dev->Memory().config, 0x3FEF);
    }

    auto dev = MakeDevice();
    SChipMemory m = Filled(0x0123, 0x45);
    m.config = 0x3FEF;
    dev->SetMemory(m);
    Host host{*dev};
    host.Enter();
    EXPECT_EQ(host.Read(kReadData), 0u);
    EXPECT_EQ(host.Read(kReadDataMemory), 0u);
    host.Write(kLoadData, 0x1234);
    host.Write(kLoadDataMemory, 0x67);
    host.Load(kLoadData, 0x3FFF);
    host.Command(kBulkEraseProgram);
    Sleep(10);

    host.Write(kLoadConfiguration, 0x0ABC);  // ID words stay writable
    EXPECT_EQ(host.Read(kReadData), 0x0ABCu);
    host.Increment(7);
    host.Write(kLoadData, 0x3FFF);  // cannot set CP back to 1
    EXPECT_EQ(host.Read(kReadData), 0x3FEFu);

    m.id[0] = 0x0ABC;
    EXPECT_TRUE(dev->Memory() == m);

    // The same sequence one location short of 0x2007 does nothing.
    host.Enter();
    host.Load(kLoadConfiguration, 0x3FFF);
    host.Increment(6);
    for (unsigned code : {1, 7, 8})
        host.Command(code);
    Sleep(10);
    host.Command(1);
    host.Command(7);
    EXPECT_TRUE(dev->IsProtected());

    host.Enter();
    host.DisableProtection();
    EXPECT_TRUE(dev->Memory() == SChipMemory::Blank());
    host.Enter();
    EXPECT_EQ(host.Read(kReadData), 0x3FFFu);
    EXPECT_EQ(dev->ViolationCount(), 0);
}

TEST_F(SimPortDevice, StuckWordKeepsItsOldValue)
{
    auto dev = MakeDevice("stuck=0x5");
    Host host{*dev};
    host.Enter();
    host.Increment(4);
    for (int i = 0; i < 3; ++i)
    {
        host.Write(kLoadData, 0x1111);
        host.Increment(1);
    }
    host.Increment(1022);  // 7 + 1022 = 1029, which reaches word 5
    EXPECT_EQ(host.Read(kReadData), 0x3FFFu);

    SChipMemory expected = SChipMemory::Blank();
    expected.program[4] = expected.program[6] = 0x1111;
    EXPECT_TRUE(dev->Memory() == expected);
    EXPECT_EQ(dev->ViolationCount(), 0);
}

TEST_F(SimPortDevice, EmptySocketReadsZeroAndStoresNothing)
{
    auto dev = MakeDevice("nochip");
    Host host{*dev};
    host.Enter();
    host.Write(kLoadData, 0x1234);
    EXPECT_EQ(host.ReadFrame(kReadData), 0u);
    EXPECT_TRUE(dev->Memory() == SChipMemory::Blank());
}

TEST_F(SimPortDevice, StatusLineByProgrammerAndSocket)
{
    // What the status line shows for RB7 driven high, driven low, released.
    const struct {
        const char* options;
        std::uint8_t high, low, released;
    } cases[] = {
        {"", 0x40, 0x00, 0x00},
        {"pullup", 0x40, 0x00, 0x40},
        {"nochip", 0x40, 0x00, 0x00},  // the programmer sees its own line
        {"nochip,pullup", 0x40, 0x00, 0x40},
        {"noprogrammer", 0x40, 0x40, 0x40},  // an open input, whatever is written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        auto dev = MakeDevice(c.options);
        Host host{*dev};
        host.W(0x11);  // chip powered in reset, RB7 driven high
        EXPECT_EQ(dev->ReadStatus(), c.high);
        host.W(0x10);
        EXPECT_EQ(dev->ReadStatus(), c.low);
        host.W(0x14);
        EXPECT_EQ(dev->ReadStatus(), c.released);
    }
}

TEST_F(SimPortDevice, OptionsAreCheckedWithAOneLineCause)
{
    const struct {
        const char* options;
        const char* named;  // what the message must quote
    } bad[] = {
        {"fast", "\"fast\""},
        {"clock=virtual,bogus=1", "\"bogus=1\""},
        {"clock=real", "\"clock=real\""},
        {"clock", "\"clock\""},
        {"nochip=yes", "\"nochip=yes\""},
        {"protect=1", "\"protect=1\""},
        {"chip=", "\"chip=\""},
        {"stuck=", "\"stuck=\""},
        {"stuck=1024", "\"stuck=1024\""},
        {"stuck=0x400", "\"stuck=0x400\""},
        {"stuck=-1", "\"stuck=-1\""},
        {"stuck=+5", "\"stuck=+5\""},
        {"stuck=0x", "\"stuck=0x\""},
        {"stuck=12a", "\"stuck=12a\""},
        {"stuck=1,stuck=2", "\"stuck=2\""},
        {"nochip,protect", "\"nochip\""},
        {"access=", "\"access=\""},
        {"access=-1", "\"access=-1\""},
        {"access=1000001", "\"access=1000001\""},
        {"pullup=1", "\"pullup=1\""},
        {"noprogrammer,nochip", "\"noprogrammer\""},
        {"noprogrammer,pullup", "\"noprogrammer\""},
        {"access=0,access=5", "\"access=5\""},
        // No chip store was given to keep the file in.
        {"chip=/tmp/chip.hex", "\"chip=/tmp/chip.hex\""},
        {"tray=/tmp/tray:2", "\"tray=/tmp/tray\""},
        {"tray=/tmp/tray", "\"tray=/tmp/tray\""},
        {"tray=/tmp/tray:0", "\"tray=/tmp/tray:0\""},
        {"tray=:3", "\"tray=:3\""},
        {"swap=300", "\"swap=\""},
        {"tray=/t:1,swap=901", "\"swap=901\""},
        {"tray=/t:1,nochip", "\"tray=/t:1\""},
        {"tray=/t:1,protect", "\"tray=/t:1\""},
        {"stuck=5@2", "\"stuck=\""},
        {"stuck=5@0,tray=/t:1", "\"stuck=5@0\""},
        {"raise=STOP@5", "\"raise=STOP@5\""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.options);
        std::string error;
        EXPECT_FALSE(CreateSimPortDevice(c.options, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("Valid options: chip=PATH, clock=virtual, nochip, protect, stuck=ADDR"),
                  std::string::npos)
            << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }

    for (const char* good : {"", "clock=virtual", ",clock=virtual,", "protect,stuck=1023", "stuck=0x3FF", "nochip",
                             "access=0", "access=0x3E8,pullup", "nochip,pullup", "noprogrammer"}) {
        SCOPED_TRACE(good);
        std::string error = "stale";
        EXPECT_TRUE(CreateSimPortDevice(good, error));
        EXPECT_EQ(error, "");
    }
}

TEST_F(SimPortDevice, PreloadedChipHoldsWhatAChipCan)
{
    // A chip holds 14-bit words, and its configuration word's bits 13:5 read
    // as 1, whatever a preload or a chip file gives it.
    const struct {
        const char* what;
        std::function<void(SChipMemory&)> given, held;
    } cases[] = {
        {"program word with bits 15-14 set", [](auto& m) { m.program[7] = 0xD234; },
         [](auto& m) { m.program[7] = 0x1234; }},
        {"ID word with bits 15-14 set", [](auto& m) { m.id[2] = 0xC123; }, [](auto& m) { m.id[2] = 0x0123; }},
        {"configuration word with bits 15-14 set", [](auto& m) { m.config = 0xFFF5; },
         [](auto& m) { m.config = 0x3FF5; }},
        {"configuration word with bits 13:5 clear", [](auto& m) { m.config = 0x0015; },
         [](auto& m) { m.config = 0x3FF5; }},
        {"configuration word 0xC00F, protected", [](auto& m) { m.config = 0xC00F; },
         [](auto& m) { m.config = 0x3FEF; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SChipMemory given = SChipMemory::Blank(), held = SChipMemory::Blank();
        c.given(given);
        c.held(held);

        auto preloaded = MakeDevice();
        preloaded->SetMemory(given);
        EXPECT_TRUE(preloaded->Memory() == held) << "preloaded";

        struct GivenStore final : CSimChipStore {
            SChipMemory file;
            bool Claim(const std::string&, std::string&) override { return true; }
            bool Load(const std::string&, SChipMemory& memory, std::string&) override
            {
                memory = file;
                return true;
            }
            bool Save(const std::string&, const SChipMemory&, std::string&) override { return true; }
        };
        auto store = std::make_unique<GivenStore>();
        store->file = given;
        std::string error;
        auto loaded = CreateSimPortDevice("clock=virtual,chip=/chips/given.hex", error, std::move(store));
        ASSERT_TRUE(loaded) << error;
        EXPECT_TRUE(loaded->Memory() == held) << "loaded from its chip file";
    }
}

TEST_F(SimPortDevice, RealTimeCountsTheAccessTimeOnTheChipsClock)
{
    // In real time the program does not wait for the port, but the chip's
    // clock counts what each access would take: with 1 ms an access, ten
    // accesses after Begin Programming complete its 10 ms cycle, however
    // little real time they took.
    const fw::ScopedHook<fw::SetVirtualClock> realTime(false);
    std::string error;
    auto dev = CreateSimPortDevice("access=1000000", error);
    ASSERT_TRUE(dev) << error;
    Host host{*dev};
    host.W(0x10);  // entry without real sleeps: the accesses alone space it
    host.W(0x08);
    host.Load(kLoadData, 0x1555);
    host.Command(kBeginProgramming);  // its last access, then 1 ms of real sleep
    for (int i = 0; i < 9; ++i)
        dev->ReadStatus();
    EXPECT_EQ(dev->Memory().program[0], 0x1555);
    EXPECT_EQ(dev->ViolationCount(), 0) << testing::PrintToString(dev->Messages());
}

// A chip store in memory that records what the device asks of it. The
// device owns its store, so the record outlives it in a shared part.
struct FakeChipStore final : CSimChipStore {
    struct Record {
        std::optional<SChipMemory> file;        // what the store holds; none: no file yet
        std::optional<std::string> claimCause;  // set: the claim is refused with it
        std::optional<std::string> loadCause;   // set: the load fails with it
        std::vector<std::string> saveCauses;    // the next saves fail with these, one each
        std::vector<std::string> calls;         // "claim PATH", "load PATH", "save PATH", "let go"
    };
    explicit FakeChipStore(std::shared_ptr<Record> r) : record(std::move(r)) {}
    ~FakeChipStore() override
    {
        if (claimed)
            record->calls.push_back("let go");
    }

    bool Claim(const std::string& path, std::string& cause) override
    {
        record->calls.push_back("claim " + path);
        if (record->claimCause) {
            cause = *record->claimCause;
            return false;
        }
        claimed = true;
        return true;
    }
    bool Load(const std::string& path, SChipMemory& memory, std::string& cause) override
    {
        record->calls.push_back("load " + path);
        if (record->loadCause) {
            cause = *record->loadCause;
            return false;
        }
        if (record->file)
            memory = *record->file;
        return true;
    }
    bool Save(const std::string& path, const SChipMemory& memory, std::string& cause) override
    {
        record->calls.push_back("save " + path);
        if (!record->saveCauses.empty()) {
            cause = record->saveCauses.front();
            record->saveCauses.erase(record->saveCauses.begin());
            return false;
        }
        record->file = memory;
        return true;
    }

    std::shared_ptr<Record> record;
    bool claimed = false;
};

// A tray of two: chip 1 goes out only once the lines stayed idle for the
// swap time after it was programmed; chip 2 goes in the swap time later and
// only after the programmer powered the empty socket; after it the socket
// stays empty. stuck=ADDR@2 sticks the word on chip 2 alone.
TEST_F(SimPortDevice, TrayTakesProgrammedChipsOutAndPutsTheNextIn)
{
    // A store of its own for each chip, as each chip has its file.
    std::vector<std::shared_ptr<FakeChipStore::Record>> records;
    auto newStore = [&] {
        records.push_back(std::make_shared<FakeChipStore::Record>());
        return std::make_unique<FakeChipStore>(records.back());
    };
    using Calls = std::vector<std::string>;
    auto calls = [&] {
        Calls all;
        for (const auto& r : records)
            all.insert(all.end(), r->calls.begin(), r->calls.end());
        return all;
    };
    std::string error;
    auto dev = CreateSimPortDevice("clock=virtual,tray=/t:2,swap=300,stuck=0@2", error, nullptr, newStore);
    ASSERT_TRUE(dev) << error;
    EXPECT_EQ(calls(), (Calls{"claim /t/chip-1.hex", "load /t/chip-1.hex"}));
    Host h{*dev};
    auto readWord0 = [&] {
        h.Enter();
        const unsigned word = h.Read(kReadData);
        h.Idle();
        return word;
    };

    // Unprogrammed, chip 1 stays however long the lines are idle.
    h.Idle();
    Sleep(1000);
    EXPECT_EQ(readWord0(), 0x3FFFu);
    h.Enter();
    h.Write(kLoadData, 0x1234);
    h.Idle();
    EXPECT_EQ(calls().back(), "save /t/chip-1.hex");
    Sleep(299);
    EXPECT_EQ(readWord0(), 0x1234u) << "idle for less than the swap time";
    Sleep(300);
    EXPECT_EQ(readWord0(), 0u) << "taken out: the socket is empty";
    EXPECT_EQ(calls().back(), "let go");
    Sleep(300);
    EXPECT_EQ(readWord0(), 0x3FFFu) << "chip 2 went in";
    EXPECT_EQ(calls().back(), "load /t/chip-2.hex");
    h.Enter();
    h.Write(kLoadData, 0x1234);
    EXPECT_EQ(h.Read(kReadData), 0x3FFFu) << "word 0 is stuck on chip 2";
    h.Write(kLoadDataMemory, 0x55);
    h.Idle();

    // Out after the swap time; the empty socket stays empty, for the tray
    // has no chip left, however long and often the programmer looks.
    Sleep(1000);
    for (int look = 0; look < 3; ++look, Sleep(1000))
        EXPECT_EQ(readWord0(), 0u);
    EXPECT_EQ(calls(), (Calls{"claim /t/chip-1.hex", "load /t/chip-1.hex", "save /t/chip-1.hex", "let go",
                              "claim /t/chip-2.hex", "load /t/chip-2.hex", "save /t/chip-2.hex", "let go"}));
    EXPECT_EQ(records[0]->file->program[0], 0x1234);
    EXPECT_EQ(records[1]->file->program[0], 0x3FFF);
    EXPECT_EQ(records[1]->file->data[0], 0x55);

    // Out of the socket while nobody looked: the next goes in only once the
    // programmer has powered the empty socket.
    dev = CreateSimPortDevice("clock=virtual,tray=/u:2,swap=300", error, nullptr, newStore);
    ASSERT_TRUE(dev) << error;
    Host g{*dev};
    g.Enter();
    g.Write(kLoadData, 0x0042);
    g.Idle();
    Sleep(5000);
    g.Enter();
    EXPECT_EQ(g.Read(kReadData), 0u) << "chip 1 was taken out; chip 2 waits to be seen missing";
    g.Idle();
    Sleep(300);
    g.Enter();
    EXPECT_EQ(g.Read(kReadData), 0x3FFFu);
    g.Idle();
}

TEST_F(SimPortDevice, ChipStoreIsLoadedAtCreationAndSavedWhenAChangedChipGoesIdleOrIsReleased)
{
    using Calls = std::vector<std::string>;
    const std::string claim = "claim /chips/a.hex", load = "load /chips/a.hex", save = "save /chips/a.hex";
    auto record = std::make_shared<FakeChipStore::Record>();
    record->file = Filled(0x0123, 0x45);
    std::string error;
    {
        auto dev = CreateSimPortDevice("clock=virtual,chip=/chips/a.hex", error,
                                       std::make_unique<FakeChipStore>(record));
        ASSERT_TRUE(dev) << error;
        EXPECT_TRUE(dev->Memory() == Filled(0x0123, 0x45));
        EXPECT_EQ(record->calls, (Calls{claim, load}));
        Host host{*dev};

        host.Enter();
        EXPECT_EQ(host.Read(kReadData), 0x0123u);
        host.Idle();
        EXPECT_EQ(record->calls, (Calls{claim, load})) << "an unchanged chip is not saved";

        host.Enter();
        host.Write(kLoadData, 0x1111);
        host.Idle();
        host.Idle();
        EXPECT_EQ(record->calls, (Calls{claim, load, save})) << "saved once as the lines go idle";
        EXPECT_EQ(record->file->program[0], 0x1111);

        // A failed save leaves the chip changed: the next idle tries again
        // even though nothing was written in between.
        record->saveCauses = {"the disk is full"};
        host.Enter();
        host.Write(kLoadData, 0x2222);
        testing::internal::CaptureStderr();
        host.Idle();
        EXPECT_EQ(record->file->program[0], 0x1111);
        host.Enter();
        host.Idle();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(record->calls, (Calls{claim, load, save, save, save}));
        EXPECT_EQ(record->file->program[0], 0x2222);

        host.Enter();
        host.Write(kLoadDataMemory, 0x77);
    }  // released in the middle of a session: saved, then let go
    EXPECT_EQ(record->calls, (Calls{claim, load, save, save, save, save, "let go"}));
    EXPECT_EQ(record->file->data[0], 0x77);
}

TEST_F(SimPortDevice, FailedSavesAreToldOnceAndReleaseSaysWhetherTheChipWasKept)
{
    const std::string file = "norvik sim: chip file /chips/c.hex ";
    const std::string advice = "free space or raise the file-size limit, make the file and its directory writable, "
                               "or give chip= another path";
    auto told = [&](const std::string& cause) {
        return file + "could not be saved (" + cause + "); it still holds the chip as it was before. To keep the "
               "chip, " + advice + "; the save is tried again at the next idle and at release\n";
    };
    auto lost = [&](const std::string& cause) {
        return file + "could not be saved (" + cause + "): the chip's changes are lost, and the file still holds "
               "the chip as it was before; " + advice + ", then program the chip again\n";
    };
    const std::string lostEither = file + "could not be saved at release either: the chip's changes are lost; "
                                          "program the chip again once the file can be saved\n";
    const std::string saved = file + "saved; the chip's changes are kept\n";
    const std::string full = "No space left on device", readOnly = "Read-only file system";

    const struct {
        const char* what;
        int sessions;  // each writes a word and goes idle; a last one writes and is released
        std::vector<std::string> saveCauses;
        bool kept;
        std::string told;  // the whole of stderr
    } cases[] = {
        {"every save succeeds", 1, {}, true, ""},
        {"a failed idle save, kept at release", 1, {full}, true, told(full) + saved},
        {"failed at idle and at release", 1, {full, full}, false, told(full) + lostEither},
        {"the same cause is told once", 2, {full, full, full}, false, told(full) + lostEither},
        {"a new cause is told", 2, {full, readOnly, readOnly}, false, told(full) + told(readOnly) + lostEither},
        {"a new cause at release", 1, {full, readOnly}, false, told(full) + lost(readOnly)},
        {"failed at release alone", 0, {full}, false, lost(full)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = std::make_shared<FakeChipStore::Record>();
        record->saveCauses = c.saveCauses;
        std::string error;
        auto dev =
            CreateSimPortDevice("clock=virtual,chip=/chips/c.hex", error, std::make_unique<FakeChipStore>(record));
        ASSERT_TRUE(dev) << error;
        Host host{*dev};
        testing::internal::CaptureStderr();
        for (int s = 0; s < c.sessions; ++s) {
            host.Enter();
            host.Write(kLoadData, 0x1000u + unsigned(s));
            host.Idle();
        }
        host.Enter();
        host.Write(kLoadData, 0x0ABC);
        EXPECT_NE(record->calls.back(), "let go") << "held until released";
        EXPECT_EQ(dev->Release(), c.kept);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
        EXPECT_EQ(record->calls.back(), "let go") << "let go at release, after the last save";
        EXPECT_EQ(record->calls.end()[-2], "save /chips/c.hex");
        EXPECT_EQ(record->file && record->file->program[0] == 0x0ABC, c.kept);
        const size_t calls = record->calls.size();
        EXPECT_EQ(dev->Release(), c.kept) << "a second release does nothing";
        EXPECT_EQ(record->calls.size(), calls);
    }
}

TEST_F(SimPortDevice, ChipStoreFailuresAndAbsence)
{
    const struct {
        const char* what;
        const char* options;
        bool store;
        std::optional<std::string> claimCause, loadCause;
        const char* cause;  // empty: the device is built
        std::vector<std::string> calls;
    } cases[] = {
        {"claim refused", "chip=/chips/b.hex", true, "chip file /chips/b.hex is in use by another process",
         std::nullopt, "chip file /chips/b.hex is in use by another process", {"claim /chips/b.hex"}},
        {"load fails", "chip=/chips/b.hex", true, std::nullopt, "the file is broken; repair it",
         "the file is broken; repair it", {"claim /chips/b.hex", "load /chips/b.hex", "let go"}},
        {"no store for chip=", "chip=/chips/b.hex", false, std::nullopt, std::nullopt,
         "sim option \"chip=/chips/b.hex\": this program keeps no chip files", {}},
        {"a store without chip= is never asked", "", true, std::nullopt, std::nullopt, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = std::make_shared<FakeChipStore::Record>();
        record->claimCause = c.claimCause;
        record->loadCause = c.loadCause;
        std::string error;
        {
            auto dev = CreateSimPortDevice(std::string("clock=virtual,") + c.options, error,
                                           c.store ? std::make_unique<FakeChipStore>(record) : nullptr);
            EXPECT_EQ(dev == nullptr, *c.cause != '\0');
            EXPECT_EQ(error.substr(0, std::string(c.cause).size()), c.cause);
            EXPECT_EQ(error.find('\n'), std::string::npos);
            if (dev) {
                Host host{*dev};
                host.Enter();
                host.Write(kLoadData, 0x1234);
                host.Idle();
            }
        }
        EXPECT_EQ(record->calls, c.calls);
    }
}

} // namespace

// The simulated chip kept in a file (chip=PATH) in Norvik's HEX layout,
// across sessions and across runs, alone and as NORVIK_PORT names it.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/Clock.h"
#include "port/Port.h"
#include "programmer/GiveIoLoader.h"
#include "programmer/SimChipFile.h"
#include "sim/SimPortDevice.h"
#include "tests/SimHost.h"
#include "tests/TestSupport.h"

namespace {

using namespace simhost;

std::unique_ptr<CSimPortDevice> MakeDevice(const std::string& options)
{
    std::string error;
    fw::SetVirtualClock(true);
    auto device = CreateSimPortDevice("clock=virtual," + options, error, std::make_unique<CSimChipFile>());
    EXPECT_TRUE(device) << error;
    return device;
}

class SimChipFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Options() const { return "chip=" + path; }

    QTemporaryDir dir;
    std::string path = dir.filePath("chip.hex").toStdString();
};

TEST_F(SimChipFile, KeepsTheChipAcrossSessions)
{
    SChipMemory expected = SChipMemory::Blank();
    {
        auto dev = MakeDevice(Options());
        EXPECT_TRUE(dev->Memory() == expected);
        Host host{*dev};
        host.Enter();
        host.Increment(3);
        host.Write(kLoadData, 0x1234);
        host.Idle();
        EXPECT_TRUE(std::filesystem::exists(path)) << "saved when the lines go idle";

        std::filesystem::remove(path);
        host.Enter();
        host.Read(kReadData);
        host.Idle();
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing saved";

        host.Enter();
        host.Write(kLoadDataMemory, 0x5A);
        host.Write(kLoadConfiguration, 0x0042);
        host.Increment(7);
        host.Write(kLoadData, 0x3FF1);
        expected = dev->Memory();
    }  // released without going idle
    EXPECT_EQ(expected.program[3], 0x1234);
    EXPECT_EQ(expected.data[0], 0x5A);
    EXPECT_EQ(expected.id[0], 0x0042);
    EXPECT_EQ(expected.config, 0x3FF1);

    auto dev = MakeDevice(Options());
    EXPECT_TRUE(dev->Memory() == expected);
}

TEST_F(SimChipFile, AreasTheFileLacksStayBlankAndAnUnchangedChipIsNotRewritten)
{
    const struct {
        const char* what;
        std::string file;
        unsigned increments;  // from the entry's address (0, or 0x2000 with configSpace) to the word
        bool configSpace;
        WORD reads;
        std::function<void(SChipMemory&)> expected;
    } cases[] = {
        {"one program word", ":020000003412B8\r\n:00000001FF\r\n", 0, false, 0x1234,
         [](SChipMemory& m) { m.program[0] = 0x1234; }},
        // Bits 13:5 of the configuration word are unimplemented and read as 1.
        {"configuration word", ":02400E000500AB\r\n", 7, true, 0x3FE5, [](SChipMemory& m) { m.config = 0x3FE5; }},
        // A chip holds 14 bits: bits 15-14 of a word in the file are dropped.
        {"configuration word with bits 15-14 set", ":02400E0005C0EB\r\n", 7, true, 0x3FE5,
         [](SChipMemory& m) { m.config = 0x3FE5; }},
        {"program word with bits 15-14 set", ":0200000034D2F8\r\n", 0, false, 0x1234,
         [](SChipMemory& m) { m.program[0] = 0x1234; }},
        // The ID words come as one area, the words the file lacks as a new image has them.
        {"ID word with bits 15-14 set", ":0240000023C1DA\r\n", 0, true, 0x0123,
         [](SChipMemory& m) { m.id = {0x0123, 0, 0, 0}; }},
        {"an empty file", "", 0, false, 0x3FFF, [](SChipMemory&) {}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(path, c.file);
        {
            auto dev = MakeDevice(Options());
            SChipMemory expected = SChipMemory::Blank();
            c.expected(expected);
            EXPECT_TRUE(dev->Memory() == expected);
            Host host{*dev};
            host.Enter();
            if (c.configSpace)
                host.Load(kLoadConfiguration, 0x3FFF);
            host.Increment(c.increments);
            EXPECT_EQ(host.Read(kReadData), c.reads);
            host.Idle();
        }
        EXPECT_EQ(ReadWholeFile(path), c.file);
    }
}

TEST_F(SimChipFile, UnreadableFileIsRefused)
{
    MessageBoxRecorder boxes;
    std::filesystem::create_directory(path);
    std::string error;
    EXPECT_FALSE(CreateSimPortDevice(Options(), error, std::make_unique<CSimChipFile>()));
    EXPECT_NE(error.find("\"chip=" + path + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("could not be read"), std::string::npos) << error;
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(SimChipFile, NorvikPortKeepsTheChipInTheFileItNames)
{
    const std::string original = ":020000003412B8\r\n:00000001FF\r\n";
    WriteWholeFile(path, original);
    ScopedEnv port("NORVIK_PORT", "sim:clock=virtual," + Options());
    {
        CGiveIoLoader loader;
        ASSERT_TRUE(loader.m_bReady) << loader.Cause();
        auto* dev = dynamic_cast<CSimPortDevice*>(loader.Device());
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(dev->Memory().program[0], 0x1234);
        EXPECT_EQ(dev->Memory().program[1], 0x3FFF);
        Host host{*dev};
        host.Enter();
        host.Increment(1);
        host.Write(kLoadData, 0x0ABC);
    }  // unloading releases the port
    fw::SetVirtualClock(false);
    EXPECT_NE(ReadWholeFile(path), original) << "the changed chip was saved at release";

    auto dev = MakeDevice(Options());
    EXPECT_EQ(dev->Memory().program[0], 0x1234);
    EXPECT_EQ(dev->Memory().program[1], 0x0ABC);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated chip kept in a file (chip=PATH) in Norvik's HEX layout,
// across sessions and across runs, alone and as NORVIK_PORT names it.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>

#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "port/Port.h"
#include "sim/SimChipFile.h"
#include "sim/SimPortDevice.h"
#include "tests/EnvironmentClaim.h"
#include "tests/SimHost.h"
#include "tests/TestSupport.h"

namespace {

using namespace simhost;

std::unique_ptr<CSimPortDevice> MakeDevice(const std::string& options)
{
    std::string error;
    auto device = CreateSimPortDevice("clock=virtual," + options, error, std::make_unique<CSimChipFile>());
    EXPECT_TRUE(device) << error;
    return device;
}

// Runs `body` in a child process, its stderr sent to `errPath`; returns
// the child's exit status, or -1 when it did not exit.
int InChild(const std::function<int()>& body, const std::string& errPath)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            ::_exit(120);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SimChipFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Options() const { return "chip=" + path; }

    // First: the chips run on the virtual clock, on before the first is
    // made and until the last is gone.
    fw::ScopedHook<fw::SetVirtualClock> m_virtualClock{true};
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

TEST_F(SimChipFile, FileThatHoldsNoChipIsRefusedAndLeftAsItIs)
{
    // Any line that is not a valid HEX record makes the file no chip image:
    // the first save would write the file anew and lose that line.
    const std::string notAChip = "chip file " + path + " is not a chip image (";
    const std::string advice = "); give chip= another path, or delete the file to start with a blank chip";
    const struct {
        const char* what;
        std::string bytes;  // empty: a directory stands at the path
        std::string cause;
    } cases[] = {
        {"a text file", "Remember: buy more PIC16C84s.\nAnd a programmer.\n",
         notAChip + "2 lines are not valid HEX records" + advice},
        {"one damaged record among good ones", ":020000003412B8\r\n:02000200341200\r\n:00000001FF\r\n",
         notAChip + "1 line is not a valid HEX record" + advice},
        {"a line of blanks", "\n", notAChip + "1 line is not a valid HEX record" + advice},
        {"binary bytes", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10) + "\x89PNG",
         notAChip + "1 line is not a valid HEX record" + advice},
        {"a directory", "",
         "chip file " + path + " cannot be read (Is a directory); make it a readable file, or give chip= another path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        if (c.bytes.empty())
            std::filesystem::create_directory(path);
        else
            WriteWholeFile(path, c.bytes);
        MessageBoxRecorder boxes;
        std::string error;
        EXPECT_FALSE(CreateSimPortDevice(Options(), error, std::make_unique<CSimChipFile>()));
        EXPECT_EQ(error, c.cause);
        EXPECT_TRUE(boxes.boxes.empty()) << "the cause is the simulator's to tell";
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadWholeFile(path), c.bytes);
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".lock")) << "let go with the refused device";
    }
}

TEST_F(SimChipFile, OneDeviceAtATimeHoldsTheChipFile)
{
    // flock locks belong to the open file, so a second device conflicts
    // even in this process, however the path to the same file is spelt.
    const std::string link = dir.filePath("link.hex").toStdString();
    const std::string other = dir.filePath("other.hex").toStdString();
    std::filesystem::create_symlink(path, link);
    const struct {
        const char* what;
        std::string second;  // the path the second device is given
        bool refused;
    } cases[] = {
        {"the same path", path, true},
        {"through a symlink", link, true},
        {"spelt with ./", dir.path().toStdString() + "/./chip.hex", true},
        {"another file", other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(path, ":020000003412B8\r\n");
        auto first = MakeDevice(Options());
        ASSERT_TRUE(first);
        EXPECT_TRUE(std::filesystem::exists(path + ".lock"));
        // A save puts a new file in the old one's place: the lock must outlive it.
        Host host{*first};
        host.Enter();
        host.Increment(1);
        host.Write(kLoadData, 0x0ABC);
        host.Idle();
        ASSERT_NE(ReadWholeFile(path), ":020000003412B8\r\n") << "saved";
        std::string error;
        auto second = CreateSimPortDevice("chip=" + c.second, error, std::make_unique<CSimChipFile>());
        EXPECT_EQ(second == nullptr, c.refused);
        EXPECT_EQ(error, c.refused ? "chip file " + c.second + " is in use by another process; wait for it to "
                                     "finish, or give chip= another path"
                                   : "");
        EXPECT_EQ(first->Memory().program[0], 0x1234) << "the holder goes on";
        second.reset();
        EXPECT_TRUE(first->Release());
        EXPECT_FALSE(std::filesystem::exists(path + ".lock")) << "removed as it is let go";
        EXPECT_TRUE(MakeDevice("chip=" + c.second)) << "free once released";
    }

    // A lock file that nobody holds, as a crashed holder leaves it, blocks
    // nobody; the next holder removes it as it lets go.
    WriteWholeFile(path + ".lock", "");
    auto dev = MakeDevice(Options());
    ASSERT_TRUE(dev);
    dev.reset();
    EXPECT_FALSE(std::filesystem::exists(path + ".lock"));
}

TEST_F(SimChipFile, NorvikPortKeepsTheChipInTheFileItNames)
{
    const std::string original = ":020000003412B8\r\n:00000001FF\r\n";
    WriteWholeFile(path, original);
    ScopedEnv port("NORVIK_PORT", "sim:clock=virtual," + Options());
    {
        EnvironmentClaim claim;
        ASSERT_TRUE(claim.Ready()) << claim.Cause();
        auto* dev = dynamic_cast<CSimPortDevice*>(claim.Device());
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(dev->Memory().program[0], 0x1234);
        EXPECT_EQ(dev->Memory().program[1], 0x3FFF);
        Host host{*dev};
        host.Enter();
        host.Increment(1);
        host.Write(kLoadData, 0x0ABC);
    }  // the claim gives the port back
    EXPECT_NE(ReadWholeFile(path), original) << "the changed chip was saved at release";

    auto dev = MakeDevice(Options());
    EXPECT_EQ(dev->Memory().program[0], 0x1234);
    EXPECT_EQ(dev->Memory().program[1], 0x0ABC);
}

TEST_F(SimChipFile, TheClaimRefusesAChipFileItCannotUseAndTheCauseTellsWhy)
{
    const std::string held = dir.filePath("held.hex").toStdString(), text = dir.filePath("notes.txt").toStdString();
    WriteWholeFile(text, "not a chip\n");
    auto holder = MakeDevice("chip=" + held);
    ASSERT_TRUE(holder);
    const struct {
        const char* what;
        std::string chip;
        std::string cause;
    } cases[] = {
        {"in use", held,
         "chip file " + held + " is in use by another process; wait for it to finish, or give chip= another path"},
        {"not a chip image", text,
         "chip file " + text + " is not a chip image (1 line is not a valid HEX record); give chip= another path, or "
                               "delete the file to start with a blank chip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv port("NORVIK_PORT", "sim:clock=virtual,chip=" + c.chip);
        testing::internal::CaptureStderr();
        EnvironmentClaim claim;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the program tells the cause, not the claim";
        EXPECT_FALSE(claim.Ready());
        EXPECT_TRUE(claim.BadSetting()) << "no port driver was involved: the cause alone tells what to do";
        EXPECT_EQ(claim.Cause(), c.cause);
    }
    EXPECT_EQ(ReadWholeFile(text), "not a chip\n");
}

TEST_F(SimChipFile, ReleaseSaysWhetherTheChipWasKept)
{
    // The save at release runs under a real file-size limit, in a child
    // process so that the limit is its alone.
    const std::string original = ":020000003412B8\r\n";
    const std::string errPath = dir.filePath("child.err").toStdString();
    const struct {
        const char* what;
        rlim_t sizeLimit;
        bool byDestructor;  // else by Release
        bool kept;
    } cases[] = {
        {"saved", RLIM_INFINITY, false, true},
        {"past a file-size limit", 4096, false, false},
        {"past a file-size limit, released by the destructor", 4096, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(path, original);
        ScopedEnv port("NORVIK_PORT", "sim:clock=virtual," + Options());
        const int status = InChild(
            [&] {
                // Past the limit a write fails with EFBIG rather than killing the process.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.sizeLimit, c.sizeLimit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 100;
                bool released = false;
                {
                    EnvironmentClaim claim;
                    auto* dev = dynamic_cast<CSimPortDevice*>(claim.Device());
                    if (!dev)
                        return 101;
                    Host host{*dev};
                    host.Enter();
                    host.Increment(1);
                    host.Write(kLoadData, 0x0ABC);
                    if (!c.byDestructor)
                        released = claim.Release();
                }
                const bool failure = CPortClaim::TakeReleaseFailure();
                const bool again = CPortClaim::TakeReleaseFailure();
                return (released ? 1 : 0) | (failure ? 2 : 0) | (again ? 4 : 0);
            },
            errPath);
        const std::string err = ReadWholeFile(errPath);
        std::filesystem::remove(errPath);
        if (c.kept) {
            EXPECT_EQ(status, 1) << "released, nothing lost";
            EXPECT_EQ(err, "");
            EXPECT_EQ(MakeDevice(Options())->Memory().program[1], 0x0ABC);
            continue;
        }
        EXPECT_EQ(status, 2) << "a failed release, told once";
        EXPECT_EQ(err, "norvik sim: chip file " + path + " could not be saved (File too large): the chip's changes "
                       "are lost, and the file still holds the chip as it was before; free space or raise the "
                       "file-size limit, make the file and its directory writable, or give chip= another path, "
                       "then program the chip again\n");
        EXPECT_EQ(ReadWholeFile(path), original);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"chip.hex"})
            << "no temporary file and no lock file left";
    }
}

} // namespace

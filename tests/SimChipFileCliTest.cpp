// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated chip's file as users of norvik-cli meet it: one process at
// a time holds it, a file that holds no chip is refused before any port
// access, and a chip that could not be saved fails the command and leaves
// the file as it was.

#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "tests/TestSupport.h"

namespace {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

QString Tool() { return QString::fromStdString(BinaryPath("cli/norvik-cli")); }
QString Blink() { return QString::fromStdString(SourcePath("examples/blink.hex")); }

QProcessEnvironment Environment(const QStringList& env)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    return e;
}

// Runs the tool to its end; `inChild` runs in the child before the tool
// starts (it may only make system calls).
CliRun RunTool(const QStringList& args, const QStringList& env, const std::function<void()>& inChild = {})
{
    QProcess p;
    p.setProcessEnvironment(Environment(env));
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.start(Tool(), args);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

QString SimPort(const QString& chip) { return "NORVIK_PORT=sim:clock=virtual,chip=" + chip; }

// The files in `dir`, hidden ones (temporary files) included.
QStringList Files(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Starts `norvik-cli unprotect` on the chip and returns once it waits for
// its answer: from then on it holds the chip file.
void StartHolder(QProcess& holder, const QString& chip)
{
    holder.setProcessEnvironment(Environment({SimPort(chip)}));
    holder.setReadChannel(QProcess::StandardError);
    holder.start(Tool(), {"unprotect"});
    std::string err;
    while (err.find("[y/N]") == std::string::npos && holder.waitForReadyRead(60000))
        err += holder.readAllStandardError().toStdString();
    ASSERT_NE(err.find("[y/N]"), std::string::npos) << err;
}

} // namespace

TEST(SimChipFileCli, SecondProcessIsRefusedWhileTheFirstHoldsTheChip)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), out = dir.filePath("out.hex"), trace = dir.filePath("port.trace");
    ASSERT_EQ(RunTool({"write", Blink()}, {SimPort(chip)}).exitCode, 0);
    const std::string chipBytes = ReadWholeFile(chip.toStdString());
    const std::string inUse = "norvik-cli: chip file " + chip.toStdString() +
                              " is in use by another process; wait for it to finish, or give chip= another path\n";
    const struct {
        const char* how;  // the holder ends by
        bool crash;
    } holders[] = {{"its own end", false}, {"a crash", true}};
    const QStringList commands[] = {{"write", Blink()}, {"read", out}, {"probe"}, {"unprotect", "--yes"}};

    for (const auto& h : holders) {
        SCOPED_TRACE(h.how);
        QProcess holder;
        StartHolder(holder, chip);
        ASSERT_TRUE(QFile::exists(chip + ".lock"));
        for (const QStringList& args : commands) {
            SCOPED_TRACE(args.join(' ').toStdString());
            QFile::remove(trace);
            const CliRun r = RunTool(args, {SimPort(chip), "NORVIK_TRACE=" + trace});
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_EQ(r.err, inUse) << "refused at once, in one line";
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(ReadWholeFile(trace.toStdString()), "") << "no port access";
            EXPECT_FALSE(QFile::exists(out));
            EXPECT_EQ(ReadWholeFile(chip.toStdString()), chipBytes);
        }
        if (h.crash) {
            holder.kill();
            ASSERT_TRUE(holder.waitForFinished(60000));
            EXPECT_TRUE(QFile::exists(chip + ".lock")) << "a crashed holder leaves its lock file";
        } else {
            holder.write("n\n");
            holder.closeWriteChannel();
            ASSERT_TRUE(holder.waitForFinished(60000));
            EXPECT_EQ(holder.exitCode(), 1);
        }

        // The chip is free again, and its lock file goes with the next holder.
        const CliRun r = RunTool({"write", Blink()}, {SimPort(chip)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Files(dir.path()), QStringList{"chip.hex"});
    }
}

TEST(SimChipFileCli, FileThatHoldsNoChipIsRefusedBeforeAnyPortAccess)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), trace = dir.filePath("port.trace");
    const std::string path = chip.toStdString();
    const std::string advice = "); give chip= another path, or delete the file to start with a blank chip\n";
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // none: no file
        std::string err;                   // empty: the write succeeds
    } cases[] = {
        {"a text file", "Shopping list:\nPIC16C84 x 10\n",
         "norvik-cli: chip file " + path + " is not a chip image (2 lines are not valid HEX records" + advice},
        {"a HEX image with a damaged record", ":020000003412B8\n:0200000034120\n",
         "norvik-cli: chip file " + path + " is not a chip image (1 line is not a valid HEX record" + advice},
        {"an empty file: a blank chip", "", ""},
        {"valid records only", ":020000003412B8\n:00000001FF\n", ""},
        {"no file: a blank chip", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(chip);
        if (c.bytes)
            WriteWholeFile(path, *c.bytes);
        QFile::remove(trace);
        const CliRun r = RunTool({"write", Blink()}, {SimPort(chip), "NORVIK_TRACE=" + trace});
        if (c.err.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string kept = RunTool({"dump", chip}, {}).out, image = RunTool({"dump", Blink()}, {}).out;
            EXPECT_EQ(kept.substr(0, kept.find("EEPROM")), image.substr(0, image.find("EEPROM")))
                << "the chip took the image and was kept";
            continue;
        }
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadWholeFile(trace.toStdString()), "") << "no port access";
        EXPECT_EQ(ReadWholeFile(path), *c.bytes);
    }
}

TEST(SimChipFileCli, FailedSaveFailsTheCommandAndLeavesTheChipFileAsItWas)
{
    // Each failure is real: a file-size limit, or a read-only directory or
    // file that even root must respect, its overriding capabilities dropped
    // in the child before the tool starts.
    auto dropOverride = [] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);  // fails, harmlessly, without root
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    };
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner, rwx = rw | QFile::ExeOwner;
    const struct {
        const char* what;
        QFile::Permissions dirMode, fileMode;  // as they are during the write
        std::function<void()> inChild;
        std::string cause;
    } cases[] = {
        {"a file-size limit", rwx, rw,
         [] {
             const rlimit limit{4096, 4096};  // the chip file takes some 6 KiB
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large"},
        {"a read-only directory", QFile::ReadOwner | QFile::ExeOwner, rw, dropOverride, "Permission denied"},
        {"a read-only chip file", rwx, QFile::ReadOwner, dropOverride, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString chip = dir.filePath("chip.hex");
        const std::string path = chip.toStdString();
        // A chip that holds only its configuration word: writing the
        // example changes it.
        const QString config = dir.filePath("config.hex");
        WriteWholeFile(config.toStdString(), ":02400E00F13F80\n");
        ASSERT_EQ(RunTool({"write", config, "--blocks", "config"}, {SimPort(chip)}).exitCode, 0);
        QFile::remove(config);
        const std::string before = ReadWholeFile(path);

        QFile::setPermissions(chip, c.fileMode);
        QFile::setPermissions(dir.path(), c.dirMode);
        const CliRun r = RunTool({"write", Blink()}, {SimPort(chip)}, c.inChild);
        QFile::setPermissions(dir.path(), rwx);
        QFile::setPermissions(chip, rw);

        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_EQ(r.out, "Words written: 24;\nWords unchanged: 1069.\n") << "written and verified, then not kept";
        EXPECT_NE(r.err.find("norvik sim: chip file " + path + " could not be saved (" + c.cause + ")"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("the chip's changes are lost"), std::string::npos) << r.err;
        EXPECT_EQ(ReadWholeFile(path), before);
        EXPECT_EQ(Files(dir.path()), QStringList{"chip.hex"}) << "no temporary file and no lock file left";

        // The next process finds the chip as it was.
        const QString out = dir.filePath("out.hex");
        ASSERT_EQ(RunTool({"read", out, "--blocks", "program,config", "--program", "0-0"}, {SimPort(chip)}).exitCode, 0);
        EXPECT_NE(RunTool({"dump", out}, {}).out.find("Program Memory:\n AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH\n"
                                                  " 0000 3FFF"),
                  std::string::npos);
    }
}

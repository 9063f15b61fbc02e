// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as a user types it: options and their errors, "-" for
// standard input and output, -q and -v, --json, parts and each command's
// help.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/CliRun.h"
#include "tests/TestSupport.h"

extern char** environ;

namespace {

QString Blink() { return QString::fromStdString(SourcePath("examples/blink.hex")); }

// The simulated programmer on the virtual clock, its chip kept in `chip`.
QString Sim(const QString& chip, const QString& extra = {})
{
    return "sim:clock=virtual,chip=" + chip + (extra.isEmpty() ? "" : "," + extra);
}

CliRun RunWithInput(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// Runs the tool with standard output on a pipe whose reader has gone; the
// exit status and what it said on stderr (kept in `errFile`).
int RunIntoClosedPipe(const std::vector<std::string>& args, const std::string& errFile)
{
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string tool = BinaryPath("cli/norvik-cli");
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QJsonObject Json(const CliRun& r)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out;
    EXPECT_TRUE(doc.isObject()) << r.out;
    return doc.object();
}

const std::string kProbeOptions = "--port PORT, --part PART, --timing PROFILE, --json";

} // namespace

TEST(Cli, OptionErrorsNameTheOptionAndWhatItTakes)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    const struct {
        QStringList args;
        int exitCode;
        std::string err;  // all of stderr
    } cases[] = {
        {{"probe", "--yes"}, 2,
         "norvik-cli: probe does not take --yes; its options: " + kProbeOptions + " (see norvik-cli --help)\n"},
        {{"--yes", "probe"}, 2,
         "norvik-cli: probe does not take --yes; its options: " + kProbeOptions + " (see norvik-cli --help)\n"},
        {{"probe", "--bogus"}, 2,
         "norvik-cli: unknown option '--bogus'; the options of probe: " + kProbeOptions + " (see norvik-cli --help)\n"},
        {{"probe", "extra"}, 2, "norvik-cli: probe takes no file or argument: 'extra' (see norvik-cli --help)\n"},
        {{"probe", "-P"}, 2, "norvik-cli: -P needs a value: --port PORT (see norvik-cli --help)\n"},
        {{"unprotect", "--yes=1"}, 2, "norvik-cli: --yes takes no value (see norvik-cli --help)\n"},
        {{"-p", "16f877", "probe"}, 2,
         "norvik-cli: -p 16f877: not a part; use 16c84, 16f84, 16f84a, 16f83, auto (see norvik-cli --help)\n"},
        {{"convert", Blink(), "out.hex", "-P", "sim"}, 2,
         "norvik-cli: convert does not take -P; its options: --format FORMAT (see norvik-cli --help)\n"},
        {{"parts", "--json"}, 2,
         "norvik-cli: parts does not take --json; its options: none, besides -q, -v and --help (see norvik-cli "
         "--help)\n"},
        {{"write", Blink(), "--program", "0-2000", "-P", Sim(chip)}, 2,
         "norvik-cli: --program 0-2000: past the last address; give FROM-TO from 0 to 1023 (0x3FF) (see norvik-cli "
         "--help)\n"},
        // After "--" a word is a file, however it starts.
        {{"dump", "--", "--help"}, 1, "norvik-cli: Could not open the document --help: the file does not exist.\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, "") << c.args.join(' ').toStdString();
    }
}

TEST(Cli, ThePortAndThePartOnEveryCommand)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    // The option beats the environment, which names no port at all here.
    const QStringList badPort{"NORVIK_PORT=/dev/null"};
    const struct {
        QStringList args;
        std::string outHas;
    } cases[] = {
        {{"--yes", "unprotect", "-P", Sim(chip, "protect")}, "Code protection removed; the chip is erased.\n"},
        {{"write", Blink(), "--port", Sim(chip)}, "Words written: 25;\nWords unchanged: 1068.\n"},
        {{"verify", "-p", "16c84", "--port=" + Sim(chip), Blink()}, "The chip matches "},
        {{"probe", "-P" + Sim(chip), "--part", "16f84"}, "(as on a PIC16F84)\n"},
        {{"blank", "--blocks", "data", "-P", Sim(dir.filePath("other.hex")), "--timing", "fast"},
         "The chip is blank.\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args, badPort);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << c.args.join(' ').toStdString() << "\n" << r.out;
    }
}

TEST(Cli, DashIsStandardInputAndOutput)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    const QByteArray blink = QByteArray::fromStdString(ReadWholeFile(Blink().toStdString()));

    const CliRun write = RunWithInput({"write", "-", "-P", Sim(chip)}, blink);
    EXPECT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(write.out, "Words written: 25;\nWords unchanged: 1068.\n");
    const CliRun verify = RunWithInput({"verify", "-P", Sim(chip), "-"}, blink);
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_EQ(verify.out, "The chip matches stdin.\n");
    const CliRun dump = RunWithInput({"dump", "-"}, blink);
    EXPECT_EQ(dump.out, RunCli({"dump", Blink()}).out);

    // The image on stdout is the file a read saves, and nothing else.
    const QString saved = dir.filePath("saved.hex");
    ASSERT_EQ(RunCli({"read", saved, "-P", Sim(chip)}).exitCode, 0);
    const CliRun read = RunCli({"read", "-", "-P", Sim(chip)});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, ReadWholeFile(saved.toStdString()));
    EXPECT_EQ(read.out.substr(0, 17), ":020000040000FA\r\n");
    EXPECT_EQ(read.err, "norvik-cli: Read the chip into stdout.\n");
    EXPECT_FALSE(QFile::exists("-"));

    // A full disk and a reader gone are failures of the save.
    QProcess full;
    full.setStandardOutputFile("/dev/full");
    full.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), {"read", "-", "-q", "-P", Sim(chip)});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_EQ(full.readAllStandardError().toStdString(),
              "norvik-cli: writing the image to standard output failed (No space left on device)\n");
    const std::string err = dir.filePath("err").toStdString();
    EXPECT_EQ(RunIntoClosedPipe({"read", "-", "-q", "-P", Sim(chip).toStdString()}, err), 1);
    EXPECT_EQ(ReadWholeFile(err), "norvik-cli: writing the image to standard output failed (Broken pipe)\n");
}

TEST(Cli, QuietSaysOnlyErrorsAndVerboseWhatWasDone)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    const CliRun quiet = RunCli({"-q", "write", Blink(), "-P", Sim(chip)});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    const CliRun quietFailure = RunCli({"write", "-q", Blink(), "--no-auto", "-P", Sim(dir.filePath("b.hex"), "stuck=3")});
    EXPECT_EQ(quietFailure.exitCode, 1);
    EXPECT_NE(quietFailure.err.find("norvik-cli: Verify error (prog 0x0003)!"), std::string::npos) << quietFailure.err;

    const CliRun verbose = RunCli({"verify", "-v", Blink(), "--program", "0x10-0x1F", "-P", Sim(chip)});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_EQ(verbose.err,
              "norvik-cli: chip found: PIC16C84 (device ID 3FFF, configuration word 3FF1, word 0 1683)\n"
              "norvik-cli: timing standard: clock high 200 ns, low 200 ns, 2000 ns after a data frame; programming "
              "cycle 10 ms, EEPROM 10 ms\n"
              "norvik-cli: reading program 0x0010-0x001F, data 0x00-0x3F, id, config\n");
}

TEST(Cli, JsonGivesOneObjectForScripts)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    ASSERT_EQ(RunCli({"write", Blink(), "-P", Sim(chip)}).exitCode, 0);

    const QJsonObject probe = Json(RunCli({"probe", "--json", "-P", Sim(dir.filePath("a.hex"), "part=16f84a,rev=3")}));
    EXPECT_EQ(probe["programmer"].toBool(), true);
    EXPECT_EQ(probe["chip"].toString(), "blank");
    EXPECT_EQ(probe["part"].toString(), "PIC16F84A");
    EXPECT_EQ(probe["revision"].toInt(), 3);
    EXPECT_EQ(probe["deviceId"].toString(), "0563");
    EXPECT_EQ(probe["configuration"].toObject(),
              (QJsonObject{{"word", "3FFF"}, {"oscillator", "RC"}, {"watchdog", true}, {"powerUpTimer", false},
                           {"codeProtected", false}}));

    // Word 0 of this file is 0000 and word 1 blank; the chip holds blink's.
    const QString other = dir.filePath("other.hex");
    WriteWholeFile(other.toStdString(), ":020000000000FE\n:00000001FF\n");
    const CliRun verify = RunCli({"verify", other, "--program", "0-1", "--json", "-P", Sim(chip)});
    EXPECT_EQ(verify.exitCode, 1);
    const QJsonObject v = Json(verify);
    EXPECT_EQ(v["match"].toBool(), false);
    EXPECT_EQ(v["part"].toString(), "PIC16C84");
    EXPECT_EQ(v["configuration"].toObject()["oscillator"].toString(), "XT");
    EXPECT_EQ(v["differences"].toArray(),
              (QJsonArray{QJsonObject{{"block", "program"}, {"address", 0}, {"file", "0000"}, {"chip", "1683"}},
                          QJsonObject{{"block", "program"}, {"address", 1}, {"file", "3FFF"}, {"chip", "1006"}}}));

    const QJsonObject blank = Json(RunCli({"blank", "--blocks", "id", "--json", "-P", Sim(dir.filePath("b.hex"))}));
    EXPECT_EQ(blank["blank"].toBool(), true);
    EXPECT_EQ(blank["differences"].toArray(), QJsonArray{});

    const QJsonObject dump = Json(RunCli({"dump", Blink(), "--json"}));
    EXPECT_EQ(dump["loaded"].toArray(), (QJsonArray{"program", "data", "id", "config"}));
    EXPECT_EQ(dump["program"].toArray()[0].toInt(), 0x1683);
    EXPECT_EQ(dump["program"].toArray().size(), 1024);
    EXPECT_EQ(dump["data"].toArray().size(), 64);
    EXPECT_EQ(dump["configuration"].toObject()["word"].toString(), "3FF1");

    const CliRun batch = RunCli({"batch", Blink(), "--json", "--count", "2", "--serial", "7", "-P",
                                 "sim:clock=virtual,tray=" + dir.filePath("tray") + ":2"});
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(Json(batch), (QJsonObject{{"programmed", 2}, {"failed", 0}, {"stopped", false}, {"fatal", QJsonValue()},
                                        {"nextSerial", 9}}));
}

TEST(Cli, PartsListsTheTableAndTheWirings)
{
    const CliRun r = RunCli({"parts"});
    EXPECT_EQ(r.exitCode, 0);
    for (const std::string& block : {
             std::string("PIC16F84A (--part 16f84a)\n"
                         "  program memory 1024 words, EEPROM 64 bytes; programming cycle 8 ms, EEPROM 8 ms\n"
                         "  device ID 0560 at 0x2006, the revision in bits 4-0\n"),
             std::string("PIC16C84 (--part 16c84)\n"
                         "  program memory 1024 words, EEPROM 64 bytes; programming cycle 10 ms, EEPROM 10 ms\n"
                         "  no device ID\n"
                         "  configuration word: bits kept 001F (the others read 1); protection on while any of bits "
                         "0010 reads 0; power-up timer bit 3, on at 1;"),
             std::string("PIC16F83 (--part 16f83)\n  program memory 512 words,"),
             std::string("ftdi:wiring=icsp  pgc:1/pgd:0/pgdin:0/vpp:2/vdd:!4\n"),
         })
        EXPECT_NE(r.out.find(block), std::string::npos) << block << "\nin\n" << r.out;
}

TEST(Cli, EveryCommandsHelpListsEveryOptionItTakes)
{
    const struct {
        const char* command;
        std::vector<std::string> options;
    } cases[] = {
        {"probe", {"-P PORT, --port PORT", "-p PART, --part PART", "--timing PROFILE", "--json"}},
        {"verify", {"--port PORT", "--timing PROFILE", "--blocks LIST", "--program FROM-TO", "--data FROM-TO",
                    "--ignore-errors", "--json"}},
        {"blank", {"--port PORT", "--timing PROFILE", "--blocks LIST", "--json"}},
        {"write", {"--port PORT", "--no-auto", "--ignore-errors", "--program FROM-TO"}},
        {"read", {"--port PORT", "--image IN.hex", "--blocks LIST"}},
        {"unprotect", {"--port PORT", "--timing PROFILE", "--yes"}},
        {"convert", {"--format FORMAT"}},
        {"dump", {"--part PART", "--json"}},
        {"batch", {"--port PORT", "--count N", "--serial START", "--serial-step K", "--serial-at WHERE",
                   "--state FILE", "--log FILE", "--db URL", "--batch NAME", "--json"}},
        {"db", {"--batch NAME", "--csv"}},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli({c.command, "--help"});
        EXPECT_EQ(r.exitCode, 0) << c.command;
        for (const std::string& option : c.options)
            EXPECT_NE(r.out.find(" " + option + " "), std::string::npos) << c.command << ": " << option << "\n" << r.out;
        for (const char* everyCommand : {"-q, --quiet", "-v, --verbose", "-h, --help"})
            EXPECT_NE(r.out.find(everyCommand), std::string::npos) << c.command << ": " << everyCommand;
    }
}

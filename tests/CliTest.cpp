#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <linux/ppdev.h> // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <QThread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "cli/Cli.h"
#include "framework/Clock.h"
#include "port/PortSyscalls.h"
#include "tests/TestSupport.h"

namespace {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

CliRun RunCli(const QStringList& args, const QStringList& env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), args);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1)
        lines.push_back(text.substr(start, p - start));
    return lines;
}

} // namespace

TEST(Cli, DumpPrintsTheFourSectionsAndTheLoadedFlags)
{
    const CliRun r = RunCli({"dump", QString::fromStdString(SourcePath("examples/blink.hex"))});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    // 4 titles, 4 headers, 128 + 8 + 1 + 1 data lines, 3 blank lines, "loaded:".
    ASSERT_EQ(lines.size(), 4u + 4u + 138u + 3u + 1u);
    const std::string header = " AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH";
    EXPECT_EQ(lines[0], "Program Memory:");
    EXPECT_EQ(lines[1], header);
    EXPECT_EQ(lines[2], " 0000 1683 1006 1283 1406 2009 1006 2009 2803");
    EXPECT_EQ(lines[129], " 03F8 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF");
    EXPECT_EQ(lines[130], "");
    EXPECT_EQ(lines[131], "EEPROM Memory:");
    EXPECT_EQ(lines[133], " 0000 004E 004F 0052 0056 0049 004B 00FF 00FF");
    EXPECT_EQ(lines[140], " 0038 00FF 00FF 00FF 00FF 00FF 00FF 00FF 00FF");
    EXPECT_EQ(std::vector<std::string>(lines.end() - 9, lines.end()),
              (std::vector<std::string>{"", "ID Words:", header, " 0000 0001 0002 0003 0004", "", "Configuration Word:",
                                        header, " 0000 3FF1", "loaded: program data id config"}));
}

TEST(Cli, DumpWarnsAboutRejectedLinesAndStillSucceeds)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("bad.hex").toStdString();
    WriteWholeFile(path, ":02400E00F23F7F\nnot a record\n");
    const CliRun r = RunCli({"dump", QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "Warning: Incontrati 1 errori in lettura.\n");
    EXPECT_NE(r.out.find(" 0000 3FF2\nloaded: config\n"), std::string::npos);
}

TEST(Cli, ConvertReproducesANorvikFileByteForByte)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.hex"), second = dir.filePath("second.hex");
    ASSERT_EQ(RunCli({"convert", QString::fromStdString(SourcePath("examples/blink.hex")), first}).exitCode, 0);
    ASSERT_EQ(RunCli({"convert", first, second}).exitCode, 0);
    const std::string bytes = ReadWholeFile(first.toStdString());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 140);
    EXPECT_EQ(ReadWholeFile(second.toStdString()), bytes);
}

TEST(Cli, ExitStatusAndErrors)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const struct {
        QStringList args;
        int exitCode;
        std::string errStart;  // the first line of stderr begins with this
    } cases[] = {
        {{"--version"}, 0, ""},
        {{"--help"}, 0, ""},
        {{}, 2, "norvik-cli: no command given"},
        {{"frobnicate"}, 2, "norvik-cli: unknown command 'frobnicate'"},
        {{"dump"}, 2, "norvik-cli: dump takes one file"},
        {{"convert", blink}, 2, "norvik-cli: convert takes two files"},
        {{"dump", missing}, 1, "Norvik: Impossibile aprire il documento " + missing.toStdString() + ": il file non esiste."},
        {{"dump", dir.path()}, 1, "Norvik: Impossibile aprire il documento " + dir.path().toStdString() + ": e` una directory"},
        {{"convert", blink, dir.path()}, 1, "Norvik: Impossibile salvare il documento " + dir.path().toStdString()},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.args.join(' ').toStdString();
        if (c.exitCode != 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        }
    }
    EXPECT_EQ(RunCli({"--version"}).out, "norvik 1.3.0.0\n");
}

namespace {

QString SimPort(const QString& chip, const QString& extra = {})
{
    return "NORVIK_PORT=sim:clock=virtual,chip=" + chip + (extra.isEmpty() ? "" : "," + extra);
}

const QString kNoChip = "NORVIK_PORT=sim:clock=virtual,nochip";

} // namespace

TEST(Cli, WriteThenReadGivesTheImageBackThroughTheChipFile)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), out = dir.filePath("out.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));

    CliRun w = RunCli({"write", blink}, {SimPort(chip)});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(w.out, "Words scritte: 25;\nWords immutate: 1068.\n");  // a blank chip already holds 3FFF
    EXPECT_EQ(w.err, "") << "no progress bar off a terminal, no faults";

    CliRun r = RunCli({"read", out, "--blocks", "program,data,id,config"}, {SimPort(chip)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string original = RunCli({"dump", blink}).out;
    const std::string back = RunCli({"dump", out}).out;
    // The same words; only the loaded flags differ, as the read file holds every area.
    EXPECT_EQ(back.substr(0, back.rfind("loaded:")), original.substr(0, original.rfind("loaded:")));

    // Writing the same image again changes nothing.
    w = RunCli({"write", blink}, {SimPort(chip)});
    EXPECT_EQ(w.out, "Words scritte: 0;\nWords immutate: 1093.\n");

    // A read into a given image keeps what the request does not read.
    const QString ids = dir.filePath("ids.hex");
    WriteWholeFile(ids.toStdString(), ":084000000A000B000C000D008A\n");
    r = RunCli({"read", out, "--image", ids, "--blocks", "program"}, {SimPort(chip)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string merged = RunCli({"dump", out}).out;
    EXPECT_NE(merged.find("ID Words:\n AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH\n 0000 000A 000B 000C 000D\n"),
              std::string::npos) << merged;
    EXPECT_EQ(merged.substr(0, merged.find("EEPROM")), original.substr(0, original.find("EEPROM")));
}

TEST(Cli, ReadOfAnEmptySocketWarnsAndStillSaves)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.hex");
    const CliRun r = RunCli({"read", out}, {kNoChip});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "norvik-cli: no chip answered: every word read as 0. Is there a chip in the socket, the right way "
                     "round? " + out.toStdString() + " holds what was read\n");
    const std::string dump = RunCli({"dump", out}).out;
    EXPECT_NE(dump.find(" 0000 0000 0000 0000 0000 0000 0000 0000 0000\n"), std::string::npos) << dump;

    // A chip whose words read 0 still answers with its configuration word.
    const QString chip = dir.filePath("chip.hex"), zeros = dir.filePath("zeros.hex");
    WriteWholeFile(zeros.toStdString(), ":1000000000000000000000000000000000000000F0\n");
    ASSERT_EQ(RunCli({"write", zeros}, {SimPort(chip)}).exitCode, 0);
    const CliRun answered = RunCli({"read", out, "--program", "0-7", "--blocks", "program"}, {SimPort(chip)});
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_EQ(answered.err, "");
}

TEST(Cli, FailedSavesLeaveTheOldFileAsItWas)
{
    // Under a file-size limit the kernel cuts the write short, as a full
    // disk does; the shell sets the limit for the tool alone.
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QString old = dir.filePath("old.hex"), chip = dir.filePath("chip.hex");
    const std::string oldBytes = "old contents\n";
    ASSERT_EQ(RunCli({"write", blink}, {SimPort(chip)}).exitCode, 0);
    const std::string chipBytes = ReadWholeFile(chip.toStdString());
    const QString empty = dir.filePath("empty.hex");
    WriteWholeFile(empty.toStdString(), ":02000000FF3FC0\n");  // program word 0 = 3FFF: the chip changes

    const struct {
        QStringList args;
        QString port;
        QString file;  // the file that must not change
        int exitCode;
    } cases[] = {
        {{"convert", blink, old}, {}, old, 1},
        {{"read", old}, SimPort(chip), old, 1},
        {{"write", empty, "--blocks", "program", "--program", "0-0"}, SimPort(chip), chip, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        WriteWholeFile(old.toStdString(), oldBytes);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        if (!c.port.isEmpty())
            e.insert("NORVIK_PORT", c.port.section('=', 1));
        p.setProcessEnvironment(e);
        p.start("/bin/sh", QStringList{"-c", "ulimit -f 4 && exec \"$0\" \"$@\"",
                                       QString::fromStdString(BinaryPath("cli/norvik-cli"))} + c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "not killed by SIGXFSZ";
        EXPECT_EQ(p.exitCode(), c.exitCode) << err;
        EXPECT_NE(err.find("Impossibile salvare il documento " + c.file.toStdString() +
                           ": spazio su disco esaurito. Il file esistente non e` stato modificato."),
                  std::string::npos)
            << err;
        EXPECT_EQ(ReadWholeFile(c.file.toStdString()), c.file == chip ? chipBytes : oldBytes);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file left";
}

TEST(Cli, TraceReachesItsFileWhenTheLinesGoIdle)
{
    // unprotect sets the lines idle, then waits for its answer: the idle
    // byte must be in the file by then, not only at exit.
    QTemporaryDir dir;
    const QString trace = dir.filePath("port.trace");
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("NORVIK_PORT", "sim:clock=virtual");
    e.insert("NORVIK_TRACE", trace);
    p.setProcessEnvironment(e);
    p.setReadChannel(QProcess::StandardError);
    p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), {"unprotect"});
    std::string err;
    while (err.find("[y/N]") == std::string::npos && p.waitForReadyRead(60000))
        err += p.readAllStandardError().toStdString();
    ASSERT_NE(err.find("[y/N]"), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(trace.toStdString()), "W 24\n");
    p.write("n\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
}

TEST(Cli, ProgrammingExitStatus)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QString configOnly = dir.filePath("config.hex");
    WriteWholeFile(configOnly.toStdString(), ":02400E00F13F80\n");
    const QString out = dir.filePath("out.hex");
    const struct {
        QStringList args;
        QString port;
        int exitCode;
        std::string errHas;
    } cases[] = {
        {{"write", blink}, "NORVIK_PORT=junk", 3, "Errore: Impossibile installare il driver"},
        {{"write", blink}, "NORVIK_PORT=sim:bogus", 3, "sim option \"bogus\""},
        {{"write", blink, "--no-auto"}, SimPort(chip, "stuck=3"), 1, "Norvik: Errore in verifica (prog 0x0003)!"},
        {{"write", blink, "--program", "5-3"}, SimPort(chip), 2, "norvik-cli: Range non corretto."},
        {{"write", blink, "--data", "0-64"}, SimPort(chip), 2, "norvik-cli: Immettere un intero tra 0 e 63."},
        {{"write", blink, "--blocks", "program,flash"}, SimPort(chip), 2, "unknown block 'flash'"},
        {{"write", blink, "--program", "0x10-0x1F", "--blocks", "program"}, SimPort(chip), 0, ""},
        {{"write", dir.filePath("none.hex")}, SimPort(chip), 1, "il file non esiste"},
        {{"write", configOnly, "--blocks", "config"}, SimPort(chip), 0, ""},
        {{"write", blink, "--program", "5-5", "--blocks", "program"}, SimPort(chip), 0, ""},
        {{"read", out, "--blocks", "program", "--program", "0-3"}, kNoChip, 1,
         "norvik-cli: no chip answered: every word read as 0. Is there a chip in the socket, the right way round? " +
             out.toStdString() + " holds what was read"},
        {{"unprotect", "--yes"}, kNoChip, 1, "norvik-cli: no chip answered: the configuration word read as 0."},
        {{"read", dir.filePath("no/dir/out.hex")}, SimPort(chip), 1, "Impossibile salvare il documento"},
        {{"unprotect"}, SimPort(chip), 1, "not confirmed; the chip was not touched"},
        {{"unprotect", "--yes"}, SimPort(chip, "protect"), 0, ""},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args, {c.port});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_EQ(r.err.find("norvik sim:"), std::string::npos) << "the chip saw a fault: " << r.err;
    }
}

TEST(Cli, UnprotectErasesAProtectedChipOnlyAfterYes)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), out = dir.filePath("out.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    ASSERT_EQ(RunCli({"write", blink}, {SimPort(chip)}).exitCode, 0);
    const std::string written = ReadWholeFile(chip.toStdString());

    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("NORVIK_PORT", SimPort(chip).section('=', 1));
    p.setProcessEnvironment(e);
    p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), {"unprotect"});
    p.write("y\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_NE(ReadWholeFile(chip.toStdString()), written);
    ASSERT_EQ(RunCli({"read", out}, {SimPort(chip)}).exitCode, 0);
    EXPECT_NE(RunCli({"dump", out}).out.find(" 0000 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF\n"), std::string::npos);
}

TEST(Cli, InterruptStopsTheTransferAndLeavesTheLinesIdle)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QString out = dir.filePath("out.hex");
    const struct {
        QStringList args;
        std::string message;
    } cases[] = {
        {{"write", blink, "--no-auto"}, "interrupted; the chip is only partly written"},
        {{"read", out}, "interrupted; the read was not finished and " + out.toStdString() + " was not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString trace = dir.filePath("port.trace");
        QFile::remove(trace);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Real time: a full transfer takes seconds of protocol pauses.
        e.insert("NORVIK_PORT", "sim");
        e.insert("NORVIK_TRACE", trace);
        p.setProcessEnvironment(e);
        p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), c.args);
        ASSERT_TRUE(p.waitForStarted());
        // The first idle byte reaches the trace once the port is claimed and
        // Ctrl-C is taken over: from then on the transfer is under way.
        for (int i = 0; i < 6000 && ReadWholeFile(trace.toStdString()).empty(); ++i)
            QThread::msleep(10);
        ::kill(pid_t(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 130);
        EXPECT_NE(p.readAllStandardError().toStdString().find(c.message), std::string::npos);
        const std::string lines = ReadWholeFile(trace.toStdString());
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines.substr(0, 5), "W 24\n") << "idle first, as at program start";
        EXPECT_EQ(lines.substr(lines.size() - 5), "W 24\n") << "and idle last";
    }
    EXPECT_FALSE(QFile::exists(out)) << "a half-read image is not saved";
}

namespace {

// A ppdev port whose data or status ioctl starts failing at its Nth call,
// for the tool run in this process.
struct FailingPort {
    unsigned long failing = 0;
    int failFrom = 0;
    int calls = 0;
};
FailingPort g_port;

int PortOpen(const char*, int) { return 7; }
int PortClose(int) { return 0; }
int PortIoctl(int, unsigned long request, void* arg)
{
    if (request == g_port.failing && ++g_port.calls >= g_port.failFrom) {
        errno = ENODEV;
        return -1;
    }
    if (request == PPRSTATUS)
        *static_cast<unsigned char*>(arg) = 0;
    return 0;
}
int NoIoperm(unsigned long, unsigned long, int) { return -1; }
void NoOutb(unsigned char, unsigned short) {}
unsigned char NoInb(unsigned short) { return 0; }

} // namespace

TEST(Cli, PortFailureMidCommandExitsThreeNamingTheCause)
{
    QTemporaryDir dir;
    const std::string blink = SourcePath("examples/blink.hex");
    const std::string out = dir.filePath("out.hex").toStdString();
    const std::string writes = "norvik-cli: the port failed: /dev/parport0: writing the data lines failed (PPWDATA: No such device)";
    const std::string reads = "norvik-cli: the port failed: /dev/parport0: reading the status lines failed (PPRSTATUS: No such device)";
    const struct {
        std::vector<std::string> args;
        unsigned long failing;
        int failFrom;
        std::string err;  // stderr begins so
        std::string errHas;
    } cases[] = {
        {{"write", blink, "--no-auto"}, PPWDATA, 50, writes + ". The transfer stopped after ",
         " words; check the programmer's cable and power, then run it again\n"},
        {{"read", out}, PPRSTATUS, 500, reads + ". The transfer stopped after ", " was not written\n"},
        {{"read", out}, PPWDATA, 1, writes + "; check that the programmer is connected and powered\n", ""},
        {{"unprotect", "--yes"}, PPWDATA, 30, writes + "; check the programmer's cable and power", ""},
    };
    const bool wasVirtual = fw::IsVirtualClock();
    fw::SetVirtualClock(true);
    const char* oldPort = std::getenv("NORVIK_PORT");
    const std::string savedPort = oldPort ? oldPort : "";
    unsetenv("NORVIK_PORT");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " failing at " + std::to_string(c.failFrom));
        g_port = FailingPort{c.failing, c.failFrom, 0};
        CPortSyscallsGuard port({PortOpen, PortIoctl, PortClose, NoIoperm, NoOutb, NoInb});
        std::vector<std::string> args = {"norvik-cli"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        testing::internal::CaptureStderr();
        const int status = ::RunCli(int(argv.size()), argv.data());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, kExitNoPort) << err;
        EXPECT_EQ(err.substr(0, c.err.size()), c.err);
        EXPECT_NE(err.find(c.errHas), std::string::npos) << err;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
    if (oldPort)
        setenv("NORVIK_PORT", savedPort.c_str(), 1);
    fw::SetVirtualClock(wasVirtual);
}

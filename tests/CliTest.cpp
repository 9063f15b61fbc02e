#include <csignal>

#include <gtest/gtest.h>

#include <QThread>

#include <QProcess>
#include <QStringList>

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
}

TEST(Cli, ProgrammingExitStatus)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QString configOnly = dir.filePath("config.hex");
    WriteWholeFile(configOnly.toStdString(), ":02400E00F13F80\n");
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

TEST(Cli, InterruptStopsTheWriteAndLeavesTheLinesIdle)
{
    QTemporaryDir dir;
    const QString trace = dir.filePath("port.trace");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Real time: a full write takes well over ten seconds of protocol pauses.
    e.insert("NORVIK_PORT", "sim");
    e.insert("NORVIK_TRACE", trace);
    p.setProcessEnvironment(e);
    p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), {"write", blink, "--no-auto"});
    ASSERT_TRUE(p.waitForStarted());
    // The first idle byte reaches the trace once the port is claimed and
    // Ctrl-C is taken over: from then on the write is under way.
    for (int i = 0; i < 6000 && ReadWholeFile(trace.toStdString()).empty(); ++i)
        QThread::msleep(10);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_NE(p.readAllStandardError().toStdString().find("interrupted; the chip is only partly written"),
              std::string::npos);
    const std::string lines = ReadWholeFile(trace.toStdString());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.substr(0, 5), "W 24\n") << "idle first, as at program start";
    EXPECT_EQ(lines.substr(lines.size() - 5), "W 24\n") << "and idle last";
}

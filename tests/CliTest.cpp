#include <gtest/gtest.h>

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
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        }
    }
    EXPECT_EQ(RunCli({"--version"}).out, "norvik 1.3.0.0\n");
}

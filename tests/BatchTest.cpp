// SPDX-License-Identifier: GPL-3.0-or-later
// norvik-cli batch, run as a user runs it, on simulated trays on the
// virtual clock: the serial numbers in the chips, the state file, the log,
// several stations, a real kill and a real signal.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>

#include "framework/CFile.h"
#include "document/ImageDocument.h"
#include "sim/SimChipFile.h"
#include "tests/CliRun.h"
#include "tests/TestSupport.h"

namespace {

QString Blink() { return QString::fromStdString(SourcePath("examples/blink.hex")); }

// A simulated programmer on the virtual clock with a tray of `chips` in `dir`.
QString Tray(const QString& dir, int chips, const QString& extra = {})
{
    return "sim:clock=virtual,tray=" + dir + ":" + QString::number(chips) + (extra.isEmpty() ? "" : "," + extra);
}

// Runs the tool with `input` on its standard input.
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

// The log's lines after its header, split into fields (no field of these
// tests holds a quoted comma but the port, which comes third).
struct LogLine {
    std::string station, port, part, serial, checksum, written, unchanged, result, detail;
};
std::vector<LogLine> ReadLog(const QString& path)
{
    std::vector<std::string> lines = Lines(ReadWholeFile(path.toStdString()));
    std::vector<LogLine> out;
    EXPECT_FALSE(lines.empty());
    if (lines.empty())
        return out;
    EXPECT_EQ(lines[0], "time,station,port,part,serial,checksum,written,unchanged,result,detail");
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string l = lines[i];
        const size_t q1 = l.find(",\""), q2 = l.find("\",");
        if (q1 == std::string::npos || q2 == std::string::npos || q1 < 24) {
            ADD_FAILURE() << "not a log line: " << l;
            continue;
        }
        const std::string port = l.substr(q1 + 2, q2 - q1 - 2);
        const std::string head = l.substr(0, q1), tail = l.substr(q2 + 2);
        std::vector<std::string> f;
        size_t start = 0;
        for (size_t p; (p = tail.find(',', start)) != std::string::npos; start = p + 1)
            f.push_back(tail.substr(start, p - start));
        f.push_back(tail.substr(start));
        EXPECT_EQ(f.size(), 7u) << l;
        f.resize(7);
        EXPECT_EQ(head.size(), 24u + 2) << "time and station: " << l;  // 2026-01-01T00:00:00.000Z,1
        out.push_back({head.substr(25), port, f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
    }
    return out;
}

// The serial number a chip file holds in its ID words' low nibbles.
int IdSerial(const QString& dir, int k)
{
    CImageDocument doc;
    if (!doc.OnOpenDocument((dir + "/chip-" + QString::number(k) + ".hex").toStdString().c_str()))
        return -1;
    int n = 0;
    for (WORD w : doc.m_wId)
        n = n << 4 | (w & 0xF);
    return n;
}

} // namespace

namespace {

// The dump of a chip file, line by line.
std::vector<std::string> DumpLines(const QString& chipFile)
{
    const CliRun r = RunCli({"dump", chipFile});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Lines(r.out);
}

// The lines of `chip`'s dump that differ from `reference`'s.
std::vector<std::string> DifferingLines(const std::vector<std::string>& chip, const std::vector<std::string>& reference)
{
    EXPECT_EQ(chip.size(), reference.size());
    std::vector<std::string> out;
    for (size_t i = 0; i < chip.size() && i < reference.size(); ++i)
        if (chip[i] != reference[i])
            out.push_back(chip[i]);
    return out;
}

} // namespace

// A tray of five: each chip is the sample as `write` leaves it but for the
// serial number's place, whose dump line is given for the first and the
// last chip; the log's checksums and counts are literals (the sample's
// program words and configuration word sum to E656).
TEST(Batch, TrayOfFiveGetsSerialsInOrderInThePlaceChosen)
{
    QTemporaryDir scratch;
    const QString reference = scratch.filePath("reference.hex");
    ASSERT_EQ(RunCli({"write", Blink()}, {"NORVIK_PORT=sim:clock=virtual,chip=" + reference}).exitCode, 0);
    const std::vector<std::string> referenceDump = DumpLines(reference);
    // The sample without its ID record: the default place still puts the
    // number into the ID words, over the image's reset 0000.
    const QString noIds = scratch.filePath("no-ids.hex");
    {
        std::string text = ReadWholeFile(Blink().toStdString());
        const size_t id = text.find(":08400000");
        ASSERT_NE(id, std::string::npos);
        text.erase(id, text.find('\n', id) + 1 - id);
        WriteWholeFile(noIds.toStdString(), text);
    }
    const struct {
        QStringList options;
        QString image;
        std::uint64_t first, step;
        const char* first1;  // the place's dump line on chip 1
        const char* last5;   // and on chip 5
        const char* checksums[5];
        const char* counts1;  // written,unchanged of chip 1
        const char* counts5;
    } cases[] = {
        {{"--serial", "1000"}, Blink(), 1000, 1, " 0000 0000 0003 000E 0008", " 0000 0000 0003 000E 000C",
         {"E656", "E656", "E656", "E656", "E656"}, "25,1068", "25,1068"},
        {{"--serial", "1000"}, noIds, 1000, 1, " 0000 0000 0003 000E 0008", " 0000 0000 0003 000E 000C",
         {"E656", "E656", "E656", "E656", "E656"}, "25,1068", "25,1068"},
        {{"--serial", "1000", "--no-auto"}, Blink(), 1000, 1, " 0000 0000 0003 000E 0008", " 0000 0000 0003 000E 000C",
         {"E656", "E656", "E656", "E656", "E656"}, "1093,0", "1093,0"},
        // An ID word is written whole, even where a blank chip's nibble is
        // already the number's F: its upper bits are the image's zeros.
        {{"--serial", "0xFFFB", "--serial-at", "id"}, Blink(), 0xFFFB, 1, " 0000 000F 000F 000F 000B",
         " 0000 000F 000F 000F 000F", {"E656", "E656", "E656", "E656", "E656"}, "25,1068", "25,1068"},
        {{"--serial", "0x1234", "--serial-at", "data:0x30"}, Blink(), 0x1234, 1,
         " 0030 0012 0034 00FF 00FF 00FF 00FF 00FF 00FF", " 0030 0012 0038 00FF 00FF 00FF 00FF 00FF 00FF",
         {"E656", "E656", "E656", "E656", "E656"}, "27,1066", "27,1066"},
        {{"--serial", "0x01020304", "--serial-at", "data:60:4"}, Blink(), 0x01020304, 1,
         " 0038 00FF 00FF 00FF 00FF 0001 0002 0003 0004", " 0038 00FF 00FF 00FF 00FF 0001 0002 0003 0008",
         {"E656", "E656", "E656", "E656", "E656"}, "29,1064", "29,1064"},
        // RETLW 01, 11, 70 for 70000 (0x011170): the sum changes with it.
        {{"--serial", "70000", "--serial-at", "prog:0x3F0:3"}, Blink(), 70000, 1,
         " 03F0 3401 3411 3470 3FFF 3FFF 3FFF 3FFF 3FFF", " 03F0 3401 3411 3474 3FFF 3FFF 3FFF 3FFF 3FFF",
         {"C2DB", "C2DC", "C2DD", "C2DE", "C2DF"}, "28,1065", "28,1065"},
        {{"--serial", "16", "--serial-step", "3", "--serial-at", "prog:0x3F0:1"}, Blink(), 16, 3,
         " 03F0 3410 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF", " 03F0 341C 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF",
         {"DA67", "DA6A", "DA6D", "DA70", "DA73"}, "26,1067", "26,1067"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString() + (c.image == noIds ? " (no ID record)" : ""));
        QTemporaryDir dir;
        const QString tray = dir.filePath("tray"), log = dir.filePath("log.csv"), state = dir.filePath("state");
        QStringList args{"batch", c.image, "--port", Tray(tray, 5), "--count", "5", "--log", log, "--state", state};
        args << c.options;
        const CliRun r = RunCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<LogLine> lines = ReadLog(log);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(DifferingLines(DumpLines(tray + "/chip-1.hex"), referenceDump), std::vector<std::string>{c.first1});
        EXPECT_EQ(DifferingLines(DumpLines(tray + "/chip-5.hex"), referenceDump), std::vector<std::string>{c.last5});
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE("chip " + std::to_string(k));
            const LogLine& l = lines[size_t(k - 1)];
            EXPECT_EQ(l.station, "1");
            EXPECT_EQ(l.port, Tray(tray, 5).toStdString());
            EXPECT_EQ(l.part, "PIC16C84");
            EXPECT_EQ(l.serial, std::to_string(c.first + c.step * std::uint64_t(k - 1)));
            EXPECT_EQ(l.result, "ok");
            EXPECT_EQ(l.detail, "");
            EXPECT_EQ(l.checksum, c.checksums[k - 1]);
        }
        EXPECT_EQ(lines[0].written + "," + lines[0].unchanged, c.counts1);
        EXPECT_EQ(lines[4].written + "," + lines[4].unchanged, c.counts5);
        EXPECT_FALSE(QFile::exists(tray + "/chip-6.hex"));
        const std::uint64_t next = c.first + 5 * c.step;
        EXPECT_EQ(ReadWholeFile(state.toStdString()), std::to_string(next) + "\n");
        EXPECT_NE(r.err.find("batch ended: 5 programmed, 0 failed; next serial number " + std::to_string(next)),
                  std::string::npos)
            << r.err;
    }
}

// A batch killed outright in the middle of its third chip, started again
// with the same state file on a new tray: the number of the chip in
// progress is skipped, none is handed out twice, and the log holds whole
// lines only.
TEST(Batch, KilledMidChipAndStartedAgainReusesNoNumber)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first"), second = dir.filePath("second");
    const QString log = dir.filePath("log.csv"), state = dir.filePath("state");
    // A chip of the sample takes some 84 000 port accesses: the 200 000th
    // falls inside the third.
    const CliRun killed = RunCli({"batch", Blink(), "--port", Tray(first, 5, "raise=KILL@200000"), "--serial", "500",
                                  "--count", "5", "--log", log, "--state", state});
    EXPECT_EQ(killed.exitCode, -1) << "ended by the signal, not by an exit";
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "503\n") << "503 was saved before chip 3 got 502";
    const std::vector<LogLine> before = ReadLog(log);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].serial, "500");
    EXPECT_EQ(before[1].serial, "501");
    const std::string logBytes = ReadWholeFile(log.toStdString());
    EXPECT_TRUE(logBytes.ends_with('\n'));
    EXPECT_EQ(IdSerial(first, 1), 500);
    EXPECT_EQ(IdSerial(first, 2), 501);
    EXPECT_FALSE(QFile::exists(first + "/chip-3.hex")) << "the chip in progress was never saved";

    const CliRun again = RunCli({"batch", Blink(), "--port", Tray(second, 2), "--serial", "500", "--count", "2",
                                 "--log", log, "--state", state});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.err.find("state file " + state.toStdString() + ": going on from serial number 503"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(IdSerial(second, 1), 503);
    EXPECT_EQ(IdSerial(second, 2), 504);
    const std::vector<LogLine> after = ReadLog(log);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(ReadWholeFile(log.toStdString()).substr(0, logBytes.size()), logBytes) << "appended to";
    std::set<std::string> serials;
    for (const LogLine& l : after)
        EXPECT_TRUE(serials.insert(l.serial).second) << "serial " << l.serial << " twice";
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "505\n");
}

// Two stations at once, each on its own tray, one counter: six chips, six
// numbers, none twice, each chip holding the number its line says.
TEST(Batch, TwoStationsShareOneCounterWithoutADuplicate)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b"), log = dir.filePath("log.csv");
    const CliRun r = RunCli({"batch", Blink(), "--port", Tray(a, 3), "--port", Tray(b, 3), "--serial", "100",
                             "--count", "6", "--log", log, "--state", dir.filePath("state")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<LogLine> lines = ReadLog(log);
    ASSERT_EQ(lines.size(), 6u);
    std::map<std::string, int> next{{"1", 1}, {"2", 1}};
    std::set<int> serials;
    for (const LogLine& l : lines) {
        SCOPED_TRACE(l.station + " " + l.serial);
        EXPECT_EQ(l.result, "ok");
        ASSERT_TRUE(next.count(l.station));
        const QString tray = l.station == "1" ? a : b;
        EXPECT_EQ(l.port, Tray(tray, 3).toStdString());
        // A station's chips go in in order: its k-th line is its chip k.
        EXPECT_EQ(IdSerial(tray, next[l.station]++), std::stoi(l.serial));
        EXPECT_TRUE(serials.insert(std::stoi(l.serial)).second) << "handed out twice";
    }
    EXPECT_EQ(serials, (std::set<int>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(next["1"], 4);
    EXPECT_EQ(next["2"], 4);
}

// --count 4 over two trays of three: four chips in all, however the
// stations share them; --part auto names each chip's part in its line.
TEST(Batch, TheCountHoldsAcrossStationsAndAutoNamesEachPart)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b"), log = dir.filePath("log.csv");
    const CliRun r = RunCli({"batch", Blink(), "--port", Tray(a, 3), "--port", Tray(b, 3, "part=16f84a"), "--part",
                             "auto", "--count", "4", "--log", log});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<LogLine> lines = ReadLog(log);
    ASSERT_EQ(lines.size(), 4u);
    int files = 0;
    for (const QString& tray : {a, b})
        files += int(QDir(tray).entryList(QDir::Files).size());
    EXPECT_EQ(files, 4);
    for (const LogLine& l : lines) {
        EXPECT_EQ(l.part, l.station == "1" ? "PIC16C84" : "PIC16F84A") << l.station;
        EXPECT_EQ(l.result, "ok");
    }
    EXPECT_NE(r.err.find("batch ended: 4 programmed, 0 failed"), std::string::npos) << r.err;
}

// A chip whose word does not program fails verification: its line says
// so, the station goes on with the next chip, whose number is the next one,
// and the batch ends with status 1.
TEST(Batch, VerifyErrorIsLoggedAndTheStationGoesOnWithTheNextChip)
{
    QTemporaryDir dir;
    const QString tray = dir.filePath("tray"), log = dir.filePath("log.csv");
    const CliRun r = RunCli({"batch", Blink(), "--port", Tray(tray, 3, "stuck=0x0002@2"), "--serial", "7",
                             "--count", "2", "--log", log});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::vector<LogLine> lines = ReadLog(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].result, "ok");
    EXPECT_EQ(lines[1].result, "verify-error");
    EXPECT_EQ(lines[1].detail, "prog 0x0002 did not verify");
    EXPECT_EQ(lines[1].serial, "8");
    EXPECT_EQ(lines[2].result, "ok");
    EXPECT_EQ(lines[2].serial, "9");
    EXPECT_EQ(IdSerial(tray, 3), 9);
    EXPECT_NE(r.out.find("serial 8: FAILED (verify-error: prog 0x0002 did not verify); take the chip out"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("no --state file: the serial numbers start again at 7 next time"), std::string::npos);
    EXPECT_NE(r.err.find("batch ended: 2 programmed, 1 failed"), std::string::npos) << r.err;
}

// Ctrl-C mid-chip: the chip in progress is logged as stopped, the lines go
// idle, the status is 130.
TEST(Batch, SignalStopsTheChipInProgressAndLogsIt)
{
    QTemporaryDir dir;
    const QString tray = dir.filePath("tray"), log = dir.filePath("log.csv");
    const CliRun r = RunCli({"batch", Blink(), "--port", Tray(tray, 3, "raise=INT@120000"), "--serial", "1",
                             "--log", log, "--state", dir.filePath("state")});
    EXPECT_EQ(r.exitCode, 130) << r.err;
    const std::vector<LogLine> lines = ReadLog(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].result, "ok");
    EXPECT_EQ(lines[1].result, "stopped");
    EXPECT_EQ(lines[1].detail.rfind("stopped by signal 2 after ", 0), 0u) << lines[1].detail;
    EXPECT_NE(r.err.find("stopped; every port's lines are idle"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(dir.filePath("state").toStdString()), "3\n");
}

// A programmer that pulls the status line high cannot tell an empty socket
// from a blank chip: the station says so once and waits for Enter.
TEST(Batch, PullUpProgrammerAsksForEnter)
{
    QTemporaryDir dir;
    const QString tray = dir.filePath("tray");
    const CliRun r = RunWithInput({"batch", Blink(), "--port", Tray(tray, 1, "pullup"), "--count", "1"}, "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string why = "station 1: the programmer pulls the status line high";
    ASSERT_NE(r.out.find(why), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(why, r.out.find(why) + 1), std::string::npos) << "said once";
    EXPECT_NE(r.out.find("put a chip in and press Enter"), std::string::npos) << r.out;
    const QString reference = dir.filePath("reference.hex");
    ASSERT_EQ(RunCli({"write", Blink()}, {"NORVIK_PORT=sim:clock=virtual,chip=" + reference}).exitCode, 0);
    EXPECT_EQ(DifferingLines(DumpLines(tray + "/chip-1.hex"), DumpLines(reference)), std::vector<std::string>{});
}

// One state file, one batch: a second batch on it is refused at once while
// the first holds it (here waiting for Enter), and gets it once that ends.
TEST(Batch, AStateFileInUseIsRefusedToASecondBatch)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state");
    QProcess first;
    first.setReadChannel(QProcess::StandardOutput);
    first.start(QString::fromStdString(BinaryPath("cli/norvik-cli")),
                {"batch", Blink(), "--port", Tray(dir.filePath("a"), 1, "pullup"), "--count", "1", "--serial", "7",
                 "--state", state});
    std::string out;
    while (out.find("press Enter") == std::string::npos && first.waitForReadyRead(60000))
        out += first.readAllStandardOutput().toStdString();
    ASSERT_NE(out.find("press Enter"), std::string::npos) << out;

    const CliRun second = RunCli({"batch", Blink(), "--port", Tray(dir.filePath("b"), 1), "--count", "1", "--serial",
                                  "7", "--state", state});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("state file " + state.toStdString() + " is in use by another batch"), std::string::npos)
        << second.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("b") + "/chip-1.hex")) << "nothing written";

    first.write("\n");
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
    const CliRun third = RunCli({"batch", Blink(), "--port", Tray(dir.filePath("c"), 1), "--count", "1", "--serial",
                                 "7", "--state", state});
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "9\n") << "7 went to the first chip, 8 to this one";
}

// Refused before anything is written: no chip file, no state file, no log.
TEST(Batch, RefusalsBeforeAnythingIsWritten)
{
    const struct {
        QStringList options;
        int status;
        std::string err;  // a part of the error
    } cases[] = {
        {{"--serial", "65536"}, 2, "serial number 65536 does not fit id, which holds at most 65535"},
        {{"--serial", "256", "--serial-at", "data:62:1"}, 2, "does not fit data:0x3E:1, which holds at most 255"},
        {{"--serial", "1", "--serial-at", "prog:0:2"}, 2, "prog:0x0:2 overlaps program word 0x0000, which the file gives (1683)"},
        {{"--serial", "1", "--serial-at", "data:4"}, 2, "data:0x4:2 overlaps EEPROM byte 0x0004, which the file gives (0049)"},
        {{"--serial", "1", "--serial-at", "data:63"}, 2, "data:0x3F:2 runs past the end of the data EEPROM"},
        {{"--serial", "1", "--serial-at", "prog:1023"}, 2, "prog:0x3FF:2 runs past the end of program memory"},
        {{"--serial", "1", "--serial-at", "prog:511", "--part", "16f83"}, 2, "the PIC16F83's last word is 0x01FF"},
        {{"--serial", "1", "--serial-at", "eeprom:3"}, 2, "'eeprom:3' is not a place for the serial number"},
        {{"--serial", "1", "--serial-at", "data:0:9"}, 2, "'data:0:9' is not a place for the serial number"},
        {{"--serial", "x1"}, 2, "--serial x1: not a number"},
        {{"--state", "S"}, 2, "--state needs --serial START"},
        {{"--serial-step", "0", "--serial", "1"}, 2, "--serial-step needs a step from 1 on"},
        {{"--count", "0"}, 2, "--count needs a number of chips from 1 on"},
        {{"--port", "sim:bogus"}, 3, "station 2's port could not be opened, so no station started"},
        {{"--serial", "1", "--serial-at", "data:0xFFFFFFFF:2"}, 2, "data:0xFFFFFFFF:2 runs past the end of the data EEPROM"},
        {{"--serial", "1", "--serial-at", "prog:0xFFFFFFFF:2"}, 2, "prog:0xFFFFFFFF:2 runs past the end of program memory"},
        {{"--serial", "1", "--state", "LOG"}, 2, "and --log " /* the path */},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QTemporaryDir dir;
        const QString tray = dir.filePath("tray"), state = dir.filePath("state"), log = dir.filePath("log.csv");
        // --count: a case that is not refused ends after one chip instead
        // of waiting for the next.
        QStringList args{"batch", Blink(), "--port", Tray(tray, 1), "--count", "1", "--log", log};
        for (const QString& o : c.options)
            args << (o == "LOG" ? log : o);
        if (!c.options.contains("--state") && c.options.contains("--serial"))
            args << "--state" << state;
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex"));
        EXPECT_FALSE(QFile::exists(state));
        if (c.status == 2) {
            EXPECT_FALSE(QFile::exists(log));
        }
    }
}

namespace {

// Runs the tool and gives up after `seconds`, killing it: a test that
// would hang fails at once.
CliRun RunWithin(int seconds, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "still running after " << seconds << " s: " << args.join(' ').toStdString();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// The tool under a file-size limit of `blocks` 512-byte blocks (sh's
// ulimit -f): a write past it fails with EFBIG, as on a full disk.
CliRun RunWithFileLimit(int blocks, const QStringList& args)
{
    QStringList quoted;
    for (const QString& a : args)
        quoted << "'" + a + "'";
    QProcess p;
    p.start("sh", {"-c", "ulimit -f " + QString::number(blocks) + "; exec '" +
                             QString::fromStdString(BinaryPath("cli/norvik-cli")) + "' " + quoted.join(' ')});
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

} // namespace

// One state file under several names (symlinks beside it and elsewhere,
// a link to a link) is one file: a second batch is refused while the
// first holds it. A hard link is refused outright, since a save would part
// the names; so is a state file that is also the log.
TEST(Batch, AStateFileUnderAnotherNameIsStillOneFile)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state");
    WriteWholeFile(state.toStdString(), "7\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
    ASSERT_TRUE(QFile::link(state, dir.filePath("link")));
    ASSERT_TRUE(QFile::link("../link", dir.filePath("elsewhere/link-to-link")));
    QProcess first;
    first.start(QString::fromStdString(BinaryPath("cli/norvik-cli")),
                {"batch", Blink(), "--port", Tray(dir.filePath("a"), 1, "pullup"), "--count", "1", "--serial", "7",
                 "--state", dir.filePath("link")});
    std::string out;
    while (out.find("press Enter") == std::string::npos && first.waitForReadyRead(20000))
        out += first.readAllStandardOutput().toStdString();
    ASSERT_NE(out.find("press Enter"), std::string::npos) << out;

    ASSERT_EQ(::link(state.toLocal8Bit().constData(), dir.filePath("hard").toLocal8Bit().constData()), 0);
    const struct {
        QString name;
        std::string err;
    } cases[] = {
        {state, "state file " + state.toStdString() + " is in use by another batch"},
        {dir.filePath("elsewhere/link-to-link"),
         "state file " + dir.filePath("elsewhere/link-to-link").toStdString() + " is in use by another batch"},
        {dir.filePath("hard"), "state file " + dir.filePath("hard").toStdString() + " has 2 names (hard links)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const CliRun second = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("b"), 1), "--count", "1",
                                             "--serial", "7", "--state", c.name});
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_NE(second.err.find(c.err), std::string::npos) << second.err;
        EXPECT_FALSE(QFile::exists(dir.filePath("b") + "/chip-1.hex")) << "nothing written";
    }
    ASSERT_TRUE(QFile::remove(dir.filePath("hard")));
    first.write("\n");
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "8\n") << "saved through the link, into the file";
    EXPECT_TRUE(QFileInfo(dir.filePath("link")).isSymLink());

    // The state file named again, through a link, as the log.
    const std::string before = ReadWholeFile(state.toStdString());
    const CliRun same = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("c"), 1), "--count", "1",
                                       "--serial", "7", "--state", state, "--log", dir.filePath("elsewhere/link-to-link")});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_NE(same.err.find("--state " + state.toStdString() + " and --log " +
                            dir.filePath("elsewhere/link-to-link").toStdString() + " are one file"),
              std::string::npos)
        << same.err;
    EXPECT_EQ(ReadWholeFile(state.toStdString()), before);
}

// The numbers at the top of their place: the largest is handed out once,
// to one chip, whether the batch starts at it or resumes at it; a batch
// that runs out mid-way programs no chip without its number and fails.
TEST(Batch, TheLargestNumberIsHandedOutOnce)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state"), log = dir.filePath("log.csv");
    const char kRetlwFF[] = " 03F0 34FF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF";

    // Starting at 255 in one byte: chip 1 gets it, chip 2 nothing.
    const CliRun out = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("a"), 2), "--serial", "255",
                                      "--serial-at", "prog:0x3F0:1", "--count", "2", "--state", state, "--log", log});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_NE(out.err.find("the serial numbers are used up: the next, 256, does not fit its place (at most 255)"),
              std::string::npos)
        << out.err;
    EXPECT_NE(out.err.find("batch ended: 1 programmed, 1 failed"), std::string::npos) << out.err;
    const std::vector<std::string> a1 = DumpLines(dir.filePath("a/chip-1.hex"));
    EXPECT_NE(std::find(a1.begin(), a1.end(), kRetlwFF), a1.end());
    EXPECT_FALSE(QFile::exists(dir.filePath("a/chip-2.hex"))) << "no chip without its number";
    EXPECT_EQ(ReadLog(log).size(), 1u);
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "256\n");
    const CliRun after = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("b"), 1), "--serial", "1",
                                        "--serial-at", "prog:0x3F0:1", "--count", "1", "--state", state});
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_NE(after.err.find("goes on from 256, which does not fit the serial number's place (at most 255)"),
              std::string::npos)
        << after.err;

    // Resuming at exactly 255.
    WriteWholeFile(state.toStdString(), "255\n");
    const CliRun resumed = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("c"), 1), "--serial", "1",
                                          "--serial-at", "prog:0x3F0:1", "--count", "1", "--state", state});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
    const std::vector<std::string> c1 = DumpLines(dir.filePath("c/chip-1.hex"));
    EXPECT_NE(std::find(c1.begin(), c1.end(), kRetlwFF), c1.end());
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "256\n");

    // 2^64 - 1 in eight bytes: the state then says the numbers are used up.
    QFile::remove(state);
    const CliRun top = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("d"), 2), "--serial",
                                      "18446744073709551615", "--serial-at", "prog:0x3F0:8", "--count", "2",
                                      "--state", state});
    EXPECT_EQ(top.exitCode, 1);
    EXPECT_NE(top.err.find("the serial numbers are used up: the last, 18446744073709551615, was handed out too"),
              std::string::npos)
        << top.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("d/chip-2.hex")));
    const std::vector<std::string> d1 = DumpLines(dir.filePath("d/chip-1.hex"));
    EXPECT_NE(std::find(d1.begin(), d1.end(), " 03F0 34FF 34FF 34FF 34FF 34FF 34FF 34FF 34FF"), d1.end());
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "18446744073709551616\n");
    const CliRun again = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("e"), 1), "--serial",
                                        "18446744073709551615", "--serial-at", "prog:0x3F0:8", "--count", "1",
                                        "--state", state});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("says the serial numbers are used up"), std::string::npos) << again.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("e/chip-1.hex")));
}

// A count past 2^31 is a count like any other; a pull-up station whose
// input ends before it is reached fails the batch.
TEST(Batch, InputEndingBeforeTheCountFailsTheBatch)
{
    QTemporaryDir dir;
    const CliRun r = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("tray"), 1, "pullup"), "--count",
                                    "2147483648"},
                               "\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("standard input ended short of --count 2147483648: chips programmed 1"), std::string::npos)
        << r.err;
    EXPECT_TRUE(QFile::exists(dir.filePath("tray/chip-1.hex")));
}

// The log: a FIFO (no reader) is refused at once, before any chip; a log
// whose last line lacks its newline gets one before the next record; a
// line the disk takes only in part is taken back.
TEST(Batch, TheLogIsARegularFileOfWholeLines)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const CliRun refused = RunWithin(10, {"batch", Blink(), "--port", Tray(dir.filePath("a"), 1), "--count", "1",
                                          "--log", fifo});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("log " + fifo.toStdString() + " is not a regular file"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("a/chip-1.hex")));

    const QString log = dir.filePath("log.csv");
    const std::string unfinished = "time,station,port,part,serial,checksum,written,unchanged,result,detail\nhalf a line";
    WriteWholeFile(log.toStdString(), unfinished);
    const CliRun ended = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("b"), 1), "--count", "1",
                                        "--log", log});
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_NE(ended.err.find("log " + log.toStdString() + " ended in the middle of a line; a newline was added"),
              std::string::npos)
        << ended.err;
    const std::vector<std::string> lines = Lines(ReadWholeFile(log.toStdString()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "half a line");
    EXPECT_NE(lines[2].find(",ok,"), std::string::npos) << lines[2];

    // 1001 bytes under a limit of 1024: the next line fits only in part.
    const QString full = dir.filePath("full.csv");
    const std::string before = std::string(1000, 'x') + "\n";
    WriteWholeFile(full.toStdString(), before);
    const CliRun cut = RunWithFileLimit(2, {"batch", Blink(), "--port", Tray(dir.filePath("c"), 1), "--count", "1",
                                            "--log", full});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("log " + full.toStdString() + " could not be written (the disk took only part of the "
                           "line); the batch stops"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(ReadWholeFile(full.toStdString()), before);
}

// The state file that cannot be saved hands out no number: no chip is
// programmed, the file keeps its number and no temporary file is left.
TEST(Batch, AStateFileThatCannotBeSavedHandsOutNoNumber)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state");
    WriteWholeFile(state.toStdString(), "1000\n");
    const CliRun r = RunWithFileLimit(0, {"batch", Blink(), "--port", Tray(dir.filePath("tray"), 1), "--serial",
                                          "1000", "--count", "1", "--state", state});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("state file " + state.toStdString() + " could not be saved (File too large), so serial "
                         "number 1000 was not handed out"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("batch ended: 0 programmed, 1 failed"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("tray/chip-1.hex")));
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "1000\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"state", "state.lock"}));
}

// A save of the state file killed outright (kill -9) between writing its
// temporary file and renaming it leaves that file; the next batch on the
// state removes it, says so, and goes on from the number the file kept.
TEST(Batch, AStateSaveLeftByAKilledBatchIsRemoved)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state");
    WriteWholeFile(state.toStdString(), "42\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFile file;
        if (file.Open(CString(state.toStdString()), CFile::modeWrite | CFile::modeCreate)) {
            file.Write("43\n", 3);
            ::kill(::getpid(), SIGKILL);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList left = QDir(dir.path()).entryList({".state.*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << "the killed save left its temporary file";

    const CliRun r = RunWithin(20, {"batch", Blink(), "--port", Tray(dir.filePath("tray"), 1), "--serial", "1",
                                    "--count", "1", "--state", state});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("removed " + dir.filePath(left[0]).toStdString() + ", left by a save of the state file that "
                         "was broken off"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(IdSerial(dir.filePath("tray"), 1), 42);
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "43\n");
    EXPECT_TRUE(QDir(dir.path()).entryList({".state.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

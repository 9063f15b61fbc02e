// SPDX-License-Identifier: GPL-3.0-or-later
// norvik-cli batch, run as a user runs it, on simulated trays on the
// virtual clock: the serial numbers in the chips, the state file, the log,
// several stations, a real kill and a real signal.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "image/ImageDocument.h"
#include "programmer/SerialNumber.h"
#include "programmer/SimChipFile.h"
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

CDeviceImage BlinkImage()
{
    CImageDocument doc;
    EXPECT_TRUE(doc.OnOpenDocument(Blink().toStdString().c_str()));
    return doc;
}

// The chip file a blank PIC16C84 written with the sample and `serial` at
// `at` leaves, as the simulator saves it.
std::string ExpectedChipFile(const std::string& at, std::optional<std::uint64_t> serial, const QString& scratch)
{
    CDeviceImage image = BlinkImage();
    std::string error;
    if (serial) {
        const std::optional<SSerialPlace> place = ParseSerialPlace(at, error);
        EXPECT_TRUE(place) << error;
        PutSerial(image, *place, *serial);
    }
    SChipMemory m = SChipMemory::Blank();
    for (int i = 0; i < memmap::kProgramWords; ++i)
        m.program[size_t(i)] = image.m_wProgram[i];
    for (int i = 0; i < memmap::kDataWords; ++i)
        m.data[size_t(i)] = BYTE(image.m_wData[i]);
    // The chip keeps all 14 bits of an ID word, and the write compares them all.
    for (int i = 0; i < memmap::kIdWords; ++i)
        m.id[size_t(i)] = image.m_wId[i];
    m.config = image.m_wConfig;
    m.Normalize();
    CSimChipFile file;
    const std::string path = scratch.toStdString() + "/expected.hex";
    EXPECT_TRUE(file.Save(path, m, error)) << error;
    const std::string bytes = ReadWholeFile(path);
    QFile::remove(QString::fromStdString(path));
    return bytes;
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
        EXPECT_NE(q1, std::string::npos) << l;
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

std::string ChipFile(const QString& dir, int k)
{
    return ReadWholeFile((dir + "/chip-" + QString::number(k) + ".hex").toStdString());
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

// A tray of five: START ... START+4 in the place chosen, each chip file the
// image with its own number byte for byte, five ok lines, the state file
// past the last number.
TEST(Batch, TrayOfFiveGetsSerialsInOrderInThePlaceChosen)
{
    const struct {
        const char* at;  // --serial-at; empty: the default
        const char* start;
        std::uint64_t first;
    } cases[] = {
        {"", "1000", 1000},
        {"id", "0xFFFB", 0xFFFB},
        {"data:0x30", "0x1234", 0x1234},
        {"data:60:4", "0x01020304", 0x01020304},
        {"prog:0x3F0:3", "70000", 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--serial-at ") + c.at);
        QTemporaryDir dir;
        const QString tray = dir.filePath("tray"), log = dir.filePath("log.csv"), state = dir.filePath("state");
        QStringList args{"batch", Blink(), "--port", Tray(tray, 5), "--serial", c.start, "--count", "5",
                         "--log", log, "--state", state};
        if (*c.at)
            args << "--serial-at" << c.at;
        const CliRun r = RunCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string at = *c.at ? c.at : "id";
        const std::vector<LogLine> lines = ReadLog(log);
        ASSERT_EQ(lines.size(), 5u);
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE("chip " + std::to_string(k));
            const std::uint64_t serial = c.first + std::uint64_t(k - 1);
            EXPECT_EQ(ChipFile(tray, k), ExpectedChipFile(at, serial, dir.path()));
            const LogLine& l = lines[size_t(k - 1)];
            EXPECT_EQ(l.station, "1");
            EXPECT_EQ(l.port, Tray(tray, 5).toStdString());
            EXPECT_EQ(l.part, "PIC16C84");
            EXPECT_EQ(l.serial, std::to_string(serial));
            EXPECT_EQ(l.result, "ok");
            EXPECT_EQ(l.detail, "");
            EXPECT_EQ(std::stoi(l.written) + std::stoi(l.unchanged), 1093);
            CDeviceImage image = BlinkImage();
            std::string error;
            PutSerial(image, *ParseSerialPlace(at, error), serial);
            char checksum[8];
            std::snprintf(checksum, sizeof checksum, "%04X", unsigned(ImageChecksum(image, PartInfo(EPart::pic16c84))));
            EXPECT_EQ(l.checksum, checksum);
        }
        EXPECT_FALSE(QFile::exists(tray + "/chip-6.hex"));
        EXPECT_EQ(ReadWholeFile(state.toStdString()), std::to_string(c.first + 5) + "\n");
        EXPECT_NE(r.err.find("batch ended: 5 programmed, 0 failed; next serial number " + std::to_string(c.first + 5)),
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
    EXPECT_EQ(logBytes.back(), '\n');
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
    EXPECT_EQ(ChipFile(tray, 1), ExpectedChipFile("", std::nullopt, dir.path()));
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QTemporaryDir dir;
        const QString tray = dir.filePath("tray"), state = dir.filePath("state"), log = dir.filePath("log.csv");
        QStringList args{"batch", Blink(), "--port", Tray(tray, 1), "--log", log};
        args << c.options;
        if (!c.options.contains("--state") && c.options.contains("--serial"))
            args << "--state" << state;
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex"));
        EXPECT_FALSE(QFile::exists(state));
    }
}

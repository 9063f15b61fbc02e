// SPDX-License-Identifier: GPL-3.0-or-later
// The production window, driven offscreen against simulated trays: the
// serial numbers in the chips and the log's lines, a batch the tool goes
// on with, a state file the tool holds, and Stop in the middle of a chip.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "document/ImageDocument.h"
#include "programmer/Timing.h"
#include "sim/SimPortDevice.h"
#include "tests/CliRun.h"
#include "tests/PortTrace.h"
#include "tests/TestSupport.h"
#include "ui/ProductionDlg.h"
#include "ui/WindowProgrammer.h"
#include "tests/ProductionFixture.h"

namespace {

// The log's lines after its header.
std::vector<std::string> LogLines(const QString& path)
{
    std::vector<std::string> lines = Lines(ReadWholeFile(path.toStdString()));
    EXPECT_FALSE(lines.empty());
    if (lines.empty())
        return lines;
    EXPECT_EQ(lines[0], "time,station,port,part,serial,checksum,written,unchanged,result,detail");
    lines.erase(lines.begin());
    return lines;
}

// How many chips the log holds so far.
int LogLinesSoFar(const QString& path)
{
    const std::vector<std::string> lines = Lines(ReadWholeFile(path.toStdString()));
    return lines.empty() ? 0 : int(lines.size()) - 1;
}

// A line without its time stamp, which is checked for its form.
std::string WithoutTime(const std::string& line)
{
    // 2026-12-30T15:04:05.123Z,
    EXPECT_GE(line.size(), 25u) << line;
    if (line.size() < 25)
        return line;
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[10], 'T');
    EXPECT_EQ(line[23], 'Z');
    EXPECT_EQ(line[24], ',');
    return line.substr(25);
}

} // namespace


// A tray of three in each place: the chips hold START, START + step,
// START + 2 step where the place says, each log line is the tool's, and
// the table and the counts tell the end.
TEST_F(Production, ATrayGetsItsSerialsInThePlaceChosenAndTheToolsLogLines)
{
    const struct {
        QString kind, address;
        int bytes;
        QString first, step;
        // Chips 1 to 3: the words of the place.
        std::vector<WORD> words[3];
        const char* checksums[3];
        const char* counts;  // written,unchanged
        const char* next;
    } cases[] = {
        {"id", "0", 2, "1000", "3", {{0, 3, 0xE, 8}, {0, 3, 0xE, 0xB}, {0, 3, 0xE, 0xE}}, {"E656", "E656", "E656"},
         "25,1068", "1009"},
        {"data", "0x30", 2, "0x1234", "0x10", {{0x12, 0x34}, {0x12, 0x44}, {0x12, 0x54}}, {"E656", "E656", "E656"},
         "27,1066", "4708"},
        // RETLW 12, 34: the program's sum changes with the number.
        {"prog", "0x3F0", 2, "0x1234", "1", {{0x3412, 0x3434}, {0x3412, 0x3435}, {0x3412, 0x3436}},
         {"CE9E", "CE9F", "CEA0"}, "27,1066", "4663"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        QTemporaryDir scratch;
        const QString tray = scratch.filePath("tray"), log = scratch.filePath("log.csv");
        const QString state = scratch.filePath("state");
        Open();
        SetPorts({Tray(tray, 3)});
        Fill({c.first, c.step, c.kind, c.address, c.bytes, "3", state, log});
        RunToTheEnd();
        EXPECT_EQ(Error(), "");
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE("chip " + std::to_string(k));
            const SChip chip = ReadChip(tray, k);
            ASSERT_TRUE(chip.read);
            const std::vector<WORD>& want = c.words[k - 1];
            const WORD* at = c.kind == "id"     ? chip.image.m_wId
                             : c.kind == "data" ? chip.image.m_wData + 0x30
                                                : chip.image.m_wProgram + 0x3F0;
            EXPECT_EQ(std::vector<WORD>(at, at + want.size()), want);
        }
        EXPECT_FALSE(QFile::exists(tray + "/chip-4.hex"));
        const std::vector<std::string> lines = LogLines(log);
        ASSERT_EQ(lines.size(), 3u);
        for (int k = 1; k <= 3; ++k) {
            const std::string serial = std::to_string(ParseSerialNumber(c.first.toStdString()).value() +
                                                      (k - 1) * ParseSerialNumber(c.step.toStdString()).value());
            EXPECT_EQ(WithoutTime(lines[size_t(k - 1)]), "1,\"" + Tray(tray, 3).toStdString() + "\",PIC16C84," +
                                                            serial + "," + c.checksums[k - 1] + "," + c.counts + ",ok,");
        }
        EXPECT_EQ(ReadWholeFile(state.toStdString()), std::string(c.next) + "\n");
        EXPECT_EQ(Cell(0, CProductionDlg::kColumnStation), "1");
        EXPECT_EQ(Cell(0, CProductionDlg::kColumnState), "finita");
        EXPECT_EQ(Find<QLabel>("counts")->text().toStdString(),
                  std::string("Programmati: 3    Falliti: 0    Prossimo numero di serie: ") + c.next);
        EXPECT_NE(Messages().find(std::string("Batch finito: 3 programmati, 0 falliti; prossimo numero di serie ") +
                                  c.next),
                  std::string::npos)
            << Messages();
        EXPECT_TRUE(Find<QPushButton>("start")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("stop")->isEnabled());
    }
}

// The window's own port is the list's first station, and a chip on it is
// programmed through the window's session; two trays beside it share one
// counter without a number twice.
TEST_F(Production, TheWindowsOwnPortAndTwoTraysShareOneCounter)
{
    std::string error;
    std::unique_ptr<CSimPortDevice> sim = CreateSimPortDevice("clock=virtual", error);
    ASSERT_TRUE(sim) << error;
    CCommandPortBinding own(SCommandPort(sim.get(), "sim:window"));
    Open();
    QListWidget* list = Find<QListWidget>("ports");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "sim:window");
    const QString a = dir.filePath("a"), b = dir.filePath("b"), log = dir.filePath("log.csv");
    list->addItems({Tray(a, 3), Tray(b, 3)});
    Fill({"100", "1", "id", "0", 2, "7", dir.filePath("state"), log});
    RunToTheEnd();
    EXPECT_EQ(Error(), "");
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 7u);
    std::set<std::string> serials;
    int own1 = 0;
    for (const std::string& l : lines) {
        const std::string fields = WithoutTime(l);
        EXPECT_NE(fields.find(",ok,"), std::string::npos) << l;
        const size_t partEnd = fields.find("PIC16C84,") + 9;
        const std::string serial = fields.substr(partEnd, fields.find(',', partEnd) - partEnd);
        EXPECT_TRUE(serials.insert(serial).second) << "serial " << serial << " twice";
        if (fields.starts_with("1,sim:window,"))
            own1 = std::stoi(serial);
    }
    EXPECT_EQ(serials, (std::set<std::string>{"100", "101", "102", "103", "104", "105", "106"}));
    // The chip on the window's port holds the number its line gives.
    const SChipMemory& chip = sim->Memory();
    int n = 0;
    for (WORD w : chip.id)
        n = n << 4 | (w & 0xF);
    EXPECT_EQ(n, own1);
    EXPECT_GE(own1, 100);
}

// A batch started in the window and continued by norvik-cli batch on the
// same state file and log: no number twice, the tool going on from the
// window's next; then the window goes on from the tool's.
TEST_F(Production, TheToolGoesOnWithTheWindowsBatchAndBack)
{
    const QString state = dir.filePath("state"), log = dir.filePath("log.csv");
    Open();
    SetPorts({Tray(dir.filePath("w1"), 2)});
    Fill({"500", "1", "id", "0", 2, "2", state, log});
    RunToTheEnd();
    ASSERT_EQ(Error(), "");
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "502\n");

    const CliRun cli = RunCli({"batch", Blink(), "--port", Tray(dir.filePath("c"), 2), "--serial", "500", "--count",
                               "2", "--state", state, "--log", log},
                              {"NORVIK_LANG=en"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_NE(cli.err.find("state file " + state.toStdString() + ": going on from serial number 502"),
              std::string::npos)
        << cli.err;

    Fill({"500", "1", "id", "0", 2, "1", state, log});
    SetPorts({Tray(dir.filePath("w2"), 1)});
    RunToTheEnd();
    ASSERT_EQ(Error(), "");
    EXPECT_NE(Messages().find("File di stato " + state.toStdString() + ": si riprende dal numero di serie 504"),
              std::string::npos)
        << Messages();

    const struct {
        QString tray;
        int chip;
        std::vector<WORD> id;
    } chips[] = {
        {"w1", 1, {0, 1, 0xF, 4}}, {"w1", 2, {0, 1, 0xF, 5}}, {"c", 1, {0, 1, 0xF, 6}},
        {"c", 2, {0, 1, 0xF, 7}},  {"w2", 1, {0, 1, 0xF, 8}},
    };
    for (const auto& c : chips) {
        const SChip chip = ReadChip(dir.filePath(c.tray), c.chip);
        ASSERT_TRUE(chip.read) << c.tray.toStdString() << c.chip;
        EXPECT_EQ(std::vector<WORD>(chip.image.m_wId, chip.image.m_wId + 4), c.id) << c.tray.toStdString() << c.chip;
    }
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 5u);
    std::vector<std::string> serials;
    for (const std::string& l : lines) {
        const std::string fields = WithoutTime(l);
        serials.push_back(fields.substr(fields.find("PIC16C84,") + 9, 3));
    }
    EXPECT_EQ(serials, (std::vector<std::string>{"500", "501", "502", "503", "504"}));
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "505\n");
}

// While norvik-cli batch holds the state file (its station waiting for
// Enter), the window refuses it, says which file and what to do, and
// writes nothing; once the tool ended, the window gets it.
TEST_F(Production, AStateFileTheToolHoldsIsRefused)
{
    const QString state = dir.filePath("state");
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NORVIK_LANG", "en");
    tool.setProcessEnvironment(env);
    tool.start(QString::fromStdString(BinaryPath("cli/norvik-cli")),
               {"batch", Blink(), "--port", "sim:clock=virtual,pullup,tray=" + dir.filePath("t") + ":1", "--count",
                "1", "--serial", "7", "--state", state});
    std::string out;
    while (out.find("press Enter") == std::string::npos && tool.waitForReadyRead(20000))
        out += tool.readAllStandardOutput().toStdString();
    ASSERT_NE(out.find("press Enter"), std::string::npos) << out;

    Open();
    const QString tray = dir.filePath("w");
    SetPorts({Tray(tray, 1)});
    Fill({"7", "1", "id", "0", 2, "1", state, {}});
    QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
    EXPECT_FALSE(dlg->Running());
    EXPECT_EQ(Error(), "il file di stato " + state.toStdString() + " e` in uso da parte di un altro batch (norvik-cli, "
                           "processo " + std::to_string(tool.processId()) +
                           "); lasciarlo finire, o dare a \"File di stato\" un altro file");
    EXPECT_TRUE(Find<QLabel>("error")->isVisible());
    EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex")) << "nothing written";

    tool.write("\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(20000));
    EXPECT_EQ(tool.exitCode(), 0);
    RunToTheEnd();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "9\n") << "7 went to the tool's chip, 8 to the window's";
}

// And the other way: while the window's batch holds the state file, the
// tool is refused, told which program holds it.
TEST_F(Production, TheToolIsRefusedAStateFileTheWindowHolds)
{
    const QString state = dir.filePath("state");
    Open();
    SetPorts({"sim:clock=virtual,pullup,tray=" + dir.filePath("w") + ":1"});
    Fill({"7", "1", "id", "0", 2, "1", state, {}});
    QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
    ASSERT_TRUE(dlg->Running()) << Error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>("go")->isEnabled(); }, 10000));

    const CliRun tool = RunCli({"batch", Blink(), "--port", Tray(dir.filePath("t"), 1), "--count", "1", "--serial",
                                "7", "--state", state},
                               {"NORVIK_LANG=en"});
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_NE(tool.err.find("state file " + state.toStdString() + " is in use by another batch (production_tests, "
                            "process " + std::to_string(::getpid()) + "); let it finish, or give --state another file"),
              std::string::npos)
        << tool.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("t") + "/chip-1.hex")) << "nothing written";
    QTest::mouseClick(Find<QPushButton>("stop"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->Running(); }, 10000));
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "") << "no chip took a number";
}

// Stop in the middle of a chip: the chip is logged as stopped, the lines
// are left idle, the number it took is never handed out again.
TEST_F(Production, StopMidChipLeavesTheLinesIdleAndLogsStopped)
{
    CapturedTrace trace;
    const fw::ScopedHook<fw::SetVirtualClock> realTime(false);
    // Every program word differs from a blank chip's: each is programmed,
    // some ten milliseconds apiece.
    for (WORD& w : image.m_wProgram)
        w = 0x1234;
    const QString tray = dir.filePath("tray"), log = dir.filePath("log.csv"), state = dir.filePath("state");
    Open();
    SetPorts({Tray(tray, 2, true)});
    Fill({"40", "1", "id", "0", 2, {}, state, log});
    QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
    ASSERT_TRUE(dlg->Running()) << Error();
    // "scrittura  NN %": a few of the words written.
    const auto percent = [&] {
        const std::string state = Cell(0, CProductionDlg::kColumnState);
        return state.rfind("scrittura ", 0) == 0 && state.ends_with(" %") ? std::stoi(state.substr(10)) : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return percent() >= 5; }, 30000)) << Cell(0, CProductionDlg::kColumnState);
    EXPECT_LT(percent(), 90) << "well before the chip's end";
    EXPECT_EQ(Cell(0, CProductionDlg::kColumnSerial), "40");
    EXPECT_TRUE(Find<QPushButton>("stop")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("start")->isEnabled());
    QTest::mouseClick(Find<QPushButton>("stop"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->Running(); }, 10000));

    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 1u);
    const std::string fields = WithoutTime(lines[0]);
    const std::string head = "1," + Tray(tray, 2, true).toStdString() + ",PIC16C84,40,";
    EXPECT_EQ(fields.substr(0, head.size()), head) << fields;
    EXPECT_NE(fields.find(",stopped,stopped by the operator after "), std::string::npos) << fields;
    EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex") && QFile::exists(tray + "/chip-2.hex"));
    EXPECT_EQ(ReadWholeFile(state.toStdString()), "41\n");
    // The last byte on the port: every line idle.
    const std::vector<std::string> traced = trace.Lines();
    std::string lastWrite;
    for (const std::string& l : traced)
        if (l.starts_with("W "))
            lastWrite = l;
    EXPECT_EQ(lastWrite, "W 24");
    EXPECT_EQ(Cell(0, CProductionDlg::kColumnState), "finita");
    EXPECT_NE(Messages().find("Fermato; le linee di ogni porta sono a riposo, e i chip in corso sono stati registrati "
                              "come stopped"),
              std::string::npos)
        << Messages();
    EXPECT_NE(Messages().find("Batch finito: 0 programmati, 1 falliti; prossimo numero di serie 41"), std::string::npos)
        << Messages();
}

// A programmer that pulls the status line high cannot tell an empty socket
// from a blank chip: the window says so once and programs a chip each time
// "Chip inserito" is pressed.
TEST_F(Production, APullUpStationProgramsAChipAtEachChipIn)
{
    const QString tray = dir.filePath("tray"), log = dir.filePath("log.csv");
    Open();
    SetPorts({"sim:clock=virtual,pullup,tray=" + tray + ":2"});
    Fill({"7", "1", "id", "0", 2, "2", {}, log});
    QPushButton* go = Find<QPushButton>("go");
    EXPECT_FALSE(go->isEnabled());
    QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
    ASSERT_TRUE(dlg->Running()) << Error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return go->isEnabled(); }, 10000));
    EXPECT_EQ(Cell(0, CProductionDlg::kColumnState), "inserire un chip e premere \"Chip inserito\"");
    const std::string why = "Stazione 1: il programmatore tiene alta la linea di stato";
    EXPECT_NE(Messages().find(why), std::string::npos) << Messages();
    EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex")) << "nothing before Chip inserito";
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        QTest::mouseClick(go, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return LogLinesSoFar(log) == k; }, 10000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->Running(); }, 10000));
    EXPECT_EQ(Messages().find(why, Messages().find(why) + 1), std::string::npos) << "said once";
    for (int k = 1; k <= 2; ++k) {
        const SChip chip = ReadChip(tray, k);
        ASSERT_TRUE(chip.read) << k;
        EXPECT_EQ(chip.image.m_wId[3], WORD(6 + k)) << k;
    }
    EXPECT_FALSE(go->isEnabled());
}

// Closing the window mid-batch stops the batch first: the window stays
// until the chip in progress is recorded, then goes.
TEST_F(Production, ClosingMidBatchStopsItFirst)
{
    const fw::ScopedHook<fw::SetVirtualClock> realTime(false);
    for (WORD& w : image.m_wProgram)
        w = 0x1234;
    const QString log = dir.filePath("log.csv");
    Open();
    SetPorts({Tray(dir.filePath("tray"), 1, true)});
    Fill({"1", "1", "id", "0", 2, {}, {}, log});
    QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
    ASSERT_TRUE(dlg->Running()) << Error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(0, CProductionDlg::kColumnState).rfind("scrittura", 0) == 0; },
                                30000));
    EXPECT_FALSE(dlg->close()) << "not while a chip is written";
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->Running(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->isVisible(); }, 1000)) << "closed once the batch ended";
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(",stopped,stopped by the operator after "), std::string::npos) << lines[0];
}

// The settings the tool refuses, the window refuses alike, before anything
// is written.
TEST_F(Production, RefusalsBeforeAnythingIsWritten)
{
    const struct {
        SSettings settings;
        QStringList ports;
        std::string error;
    } cases[] = {
        {{"65536"}, {}, "il numero di serie 65536 non sta in id, che ne tiene al piu` 65535"},
        {{"1", "1", "prog", "0", 2}, {}, "Posto del numero di serie: prog:0x0:2 "},
        {{"1", "1", "data", "4", 2}, {}, "Posto del numero di serie: data:0x4:2 "},
        {{"1", "1", "data", "63", 2}, {}, "Posto del numero di serie: data:0x3F:2 "},
        {{"x1"}, {}, "\"Primo numero\": x1 non e` un numero (decimale o esadecimale 0x)"},
        {{"1", "0"}, {}, "Il passo vuole un numero da 1 in su"},
        {{"1", "1", "id", "0", 2, "0"}, {}, "Chip da programmare: un numero da 1 in su"},
        {{}, {"A", "A"}, "La porta A e` data due volte"},
        {{}, {"EMPTY"}, "Nessuna stazione: aggiungere la porta di un programmatore"},
        {{}, {"sim:bogus"}, "La porta della stazione 1 non si e` potuta aprire, percio` nessuna stazione e` partita"},
        {{"1", "1", "id", "0", 2, {}, "SAME", "SAME"}, {}, "sono lo stesso file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        QTemporaryDir scratch;
        const QString tray = scratch.filePath("tray");
        Open();
        QStringList ports = c.ports.isEmpty() ? QStringList{Tray(tray, 1)} : c.ports;
        if (ports == QStringList{"EMPTY"})
            ports = {" "};
        SetPorts(ports);
        SSettings s = c.settings;
        s.count = s.count.isEmpty() ? "1" : s.count;
        if (s.state == "SAME")
            s.state = s.log = scratch.filePath("same");
        Fill(s);
        QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
        EXPECT_FALSE(dlg->Running());
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
        EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex"));
        EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{}) << "no state file, no log";
    }
}

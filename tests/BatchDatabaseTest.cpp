// SPDX-License-Identifier: GPL-3.0-or-later
// norvik-cli batch --db against a real PostgreSQL server (run under
// pg_virtualenv, whose PG* variables name it): several programs with
// several simulated stations on one batch, a program killed outright and
// another going on, a server gone before and during a batch. The rows are
// read with psql, the chips from the simulated trays.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "document/ImageDocument.h"
#include "tests/CliRun.h"
#include "tests/TestSupport.h"

namespace {

QString Blink() { return QString::fromStdString(SourcePath("examples/blink.hex")); }
QString Cli() { return QString::fromStdString(BinaryPath("cli/norvik-cli")); }

QString Tray(const QString& dir, int chips, const QString& extra = {})
{
    return "sim:clock=virtual,tray=" + dir + ":" + QString::number(chips) + (extra.isEmpty() ? "" : "," + extra);
}

// psql's unaligned output of `sql` on `database`, fields split by '|'.
std::string Sql(const QString& database, const QString& sql)
{
    QProcess p;
    p.start("psql", {"-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d", database, "-c", sql});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// A new, empty database for one test; its URL.
QString NewDatabase(const QString& name)
{
    Sql("postgres", "DROP DATABASE IF EXISTS " + name);
    Sql("postgres", "CREATE DATABASE " + name);
    return "postgresql:///" + name;
}

// The serial number a chip file holds in its ID words' low nibbles; -1
// when there is no such chip.
int IdSerial(const QString& tray, int k)
{
    const QString path = tray + "/chip-" + QString::number(k) + ".hex";
    if (!QFile::exists(path))
        return -1;
    CImageDocument doc;
    if (!doc.OnOpenDocument(path.toStdString().c_str()))
        return -1;
    int n = 0;
    for (WORD w : doc.m_wId)
        n = n << 4 | (w & 0xF);
    return n;
}

struct ChipRow {
    long number;
    std::string port, result;
};

// Every chip row of the database's batches, by number.
std::vector<ChipRow> ChipRows(const QString& database)
{
    std::vector<ChipRow> rows;
    for (const std::string& line : Lines(Sql(database, "SELECT number, port, result FROM norvik_chip ORDER BY number"))) {
        const size_t a = line.find('|'), b = line.rfind('|');
        rows.push_back({std::stol(line.substr(0, a)), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return rows;
}

// What every batch on the database must show, however its programs ended:
// the numbers from `first` up to the batch's next number each have one row,
// and the k-th row of a station's port, in the order of the numbers, is its
// tray's chip k, holding that number when the row says ok; when it says
// allocated (its program died with the chip in the socket) the chip is
// missing, or holds that number when the write had ended.
void ExpectEveryNumberAccountedFor(const QString& database, long first, const std::map<std::string, QString>& trays)
{
    const std::vector<ChipRow> rows = ChipRows(database);
    const long next = std::stol(Sql(database, "SELECT next_number FROM norvik_batch"));
    ASSERT_EQ(long(rows.size()), next - first) << "a number without a row";
    std::map<std::string, int> k;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ChipRow& r = rows[i];
        SCOPED_TRACE("serial " + std::to_string(r.number) + " on " + r.port);
        EXPECT_EQ(r.number, first + long(i));
        ASSERT_TRUE(trays.count(r.port));
        const int chip = ++k[r.port];
        if (r.result == "ok")
            EXPECT_EQ(IdSerial(trays.at(r.port), chip), r.number);
        else if (r.result == "allocated")
            EXPECT_TRUE(IdSerial(trays.at(r.port), chip) == -1 || IdSerial(trays.at(r.port), chip) == r.number)
                << IdSerial(trays.at(r.port), chip);
        else
            ADD_FAILURE() << r.result;
    }
}

// Starts norvik-cli batch on `db`'s batch "line" with a station on each tray.
std::unique_ptr<QProcess> StartBatch(const QString& db, const QStringList& ports, int count)
{
    auto p = std::make_unique<QProcess>();
    QStringList args{"batch", Blink(), "--serial", "100", "--count", QString::number(count), "--db", db, "--batch",
                     "line"};
    for (const QString& port : ports)
        args << "--port" << port;
    p->start(Cli(), args);
    p->closeWriteChannel();
    return p;
}

} // namespace

// Three programs at once, three stations each, on one batch: 36 chips, the
// numbers 100 to 135 each once, each chip holding the number of its row.
TEST(BatchDatabase, ProgramsAndStationsShareOneBatchWithoutGapOrDuplicate)
{
    const QString db = NewDatabase("norvik_share");
    QTemporaryDir dir;
    std::map<std::string, QString> trays;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int program = 0; program < 3; ++program) {
        QStringList ports;
        for (int station = 0; station < 3; ++station) {
            const QString tray = dir.filePath(QString("p%1s%2").arg(program).arg(station));
            ports << Tray(tray, 4);
            trays[ports.back().toStdString()] = tray;
        }
        programs.push_back(StartBatch(db, ports, 12));
    }
    for (const auto& p : programs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(Sql(db, "SELECT count(*), min(number), max(number) FROM norvik_chip WHERE result = 'ok'"), "36|100|135\n");
    ExpectEveryNumberAccountedFor(db, 100, trays);

    const CliRun csv = RunCli({"db", "log", db, "--batch", "line", "--csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::vector<std::string> lines = Lines(csv.out);
    ASSERT_EQ(lines.size(), 37u);
    EXPECT_EQ(lines[0], "time,station,port,part,serial,checksum,written,unchanged,result,detail");
    // The line's fields after the time, as the log file writes them.
    const std::string first = lines[1].substr(lines[1].find(',') + 1);
    const std::string port = first.substr(first.find(",\"") + 2, first.find("\",") - first.find(",\"") - 2);
    EXPECT_EQ(first.substr(first.find("\",") + 2), "PIC16C84,100,E656,25,1068,ok,") << first;
    EXPECT_TRUE(trays.count(port)) << port;

    const CliRun status = RunCli({"db", "status", db});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_NE(status.out.find("batch line: image E656, numbers from 100 in steps of 1 in id (at most 65535), created "),
              std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("; next number 136\n"), std::string::npos) << status.out;
    for (const auto& [p, tray] : trays)
        EXPECT_NE(status.out.find(" (" + p + "): 4 ok, 0 failed, 0 allocated\n"), std::string::npos) << status.out;
}

// A program killed outright mid-chip while another works on the same batch,
// at several instants; a third goes on. The killed chips keep their
// allocated rows, no number is handed out twice or skipped without a row.
TEST(BatchDatabase, KilledProgramKeepsItsAllocatedRowsAndAnotherGoesOn)
{
    // A chip of the sample takes some 84 000 port accesses: these fall in
    // a station's first, second and third chip.
    for (const int kill : {30000, 120000, 250000}) {
        SCOPED_TRACE("killed at access " + std::to_string(kill));
        const QString db = NewDatabase("norvik_kill");
        QTemporaryDir dir;
        std::map<std::string, QString> trays;
        const auto tray = [&](const QString& name, int chips, const QString& extra = {}) {
            const QString port = Tray(dir.filePath(name), chips, extra);
            trays[port.toStdString()] = dir.filePath(name);
            return port;
        };
        auto killed = StartBatch(db, {tray("k1", 5, "raise=KILL@" + QString::number(kill)), tray("k2", 5)}, 10);
        auto steady = StartBatch(db, {tray("s1", 3), tray("s2", 3)}, 6);
        ASSERT_TRUE(killed->waitForFinished(120000));
        EXPECT_EQ(killed->exitStatus(), QProcess::CrashExit);
        ASSERT_TRUE(steady->waitForFinished(120000));
        EXPECT_EQ(steady->exitCode(), 0) << steady->readAllStandardError().toStdString();
        const std::string allocated = Sql(db, "SELECT count(*) FROM norvik_chip WHERE result = 'allocated'");
        EXPECT_NE(allocated, "0\n") << "the chip in k1's socket when it died";

        auto after = StartBatch(db, {tray("a1", 2), tray("a2", 2)}, 4);
        ASSERT_TRUE(after->waitForFinished(120000));
        const std::string err = after->readAllStandardError().toStdString();
        EXPECT_EQ(after->exitCode(), 0) << err;
        EXPECT_NE(err.find("batch line in database "), std::string::npos) << err;
        EXPECT_NE(err.find(": going on from serial number "), std::string::npos) << err;
        EXPECT_EQ(Sql(db, "SELECT count(*) FROM norvik_chip WHERE result = 'allocated'"), allocated);
        EXPECT_EQ(Sql(db, "SELECT count(*) FROM norvik_chip WHERE result = 'ok' AND port LIKE '%/a_:2'"), "4\n");
        ExpectEveryNumberAccountedFor(db, 100, trays);
    }
}

// A server that cannot be reached at the start: one line naming the
// database without its password, exit 3, nothing programmed.
TEST(BatchDatabase, UnreachableAtTheStartProgramsNothing)
{
    QTemporaryDir dir;
    const QString tray = dir.filePath("tray");
    const CliRun r = RunCli({"batch", Blink(), "--port", Tray(tray, 1), "--serial", "1", "--db",
                             "postgresql://norvik:s3cret@127.0.0.1:1/norvik", "--batch", "line"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.rfind("norvik-cli: database norvik@127.0.0.1:1/norvik cannot be reached: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("; no station started\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex"));
}

// The database lost between two chips: the batch stops before writing the
// next one and says why; the first chip's row is whole and the number the
// second would have had was never taken.
TEST(BatchDatabase, LostBetweenChipsStopsBeforeTheNextChip)
{
    const QString db = NewDatabase("norvik_lost");
    QTemporaryDir dir;
    const QString tray = dir.filePath("tray");
    QProcess p;
    p.start(Cli(), {"batch", Blink(), "--port", Tray(tray, 3, "pullup"), "--serial", "100", "--db", db, "--batch",
                    "line"});
    std::string out;
    const auto waitFor = [&](const std::string& text, size_t from) {
        while (out.find(text, from) == std::string::npos && p.waitForReadyRead(60000))
            out += p.readAllStandardOutput().toStdString();
        return out.find(text, from) != std::string::npos;
    };
    ASSERT_TRUE(waitFor("put a chip in and press Enter", 0)) << out;
    p.write("\n");
    ASSERT_TRUE(waitFor("ok: 25 written, 1068 unchanged; put the next chip in and press Enter", 0)) << out;
    // No connection to the database now, nor a new one.
    Sql("postgres", "ALTER DATABASE norvik_lost ALLOW_CONNECTIONS false");
    Sql("postgres", "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = 'norvik_lost'");
    p.write("\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 1) << err;
    EXPECT_NE(err.find("no longer answers ("), std::string::npos) << err;
    EXPECT_NE(err.find("), so station 1 got no serial number and the batch stops before writing another chip; start "
                       "the batch again once the database answers\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("batch ended: 1 programmed, 1 failed\n"), std::string::npos) << err;
    EXPECT_EQ(IdSerial(tray, 1), 100);
    EXPECT_EQ(IdSerial(tray, 2), -1);
    Sql("postgres", "ALTER DATABASE norvik_lost ALLOW_CONNECTIONS true");
    EXPECT_EQ(Sql(db, "SELECT number, station, result, checksum, written, unchanged FROM norvik_chip"),
              "100|1|ok|58966|25|1068\n");
    EXPECT_EQ(Sql(db, "SELECT next_number FROM norvik_batch"), "101\n");
}

// A batch goes on only with what it was started with, and tables from a
// newer program are left alone: refused before any chip is written.
TEST(BatchDatabase, RefusedBeforeAnythingIsWritten)
{
    const QString db = NewDatabase("norvik_refused");
    QTemporaryDir dir;
    ASSERT_EQ(RunCli({"batch", Blink(), "--port", Tray(dir.filePath("first"), 1), "--serial", "100", "--count", "1",
                      "--db", db, "--batch", "line"})
                  .exitCode,
              0);
    const struct {
        QStringList options;
        int status;
        std::string err;
    } cases[] = {
        {{"--serial", "101"}, 2, "batch line in the database was started with --serial 100, not 101; give the same options on every PC"},
        {{"--serial", "100", "--serial-step", "2"}, 2, "batch line in the database was started with --serial-step 1, not 2"},
        {{"--serial", "100", "--serial-at", "data:0x30"}, 2, "batch line in the database was started with --serial-at id, not data:0x30:2"},
        {{"--serial", "100", "--part", "16f83"}, 2, "was started with an image of checksum E656, and this one has "},
        {{"--serial", "100", "--state", "S"}, 2, "--db keeps the serial numbers and the records: it takes neither --state nor --log"},
        {{"--serial", "100", "--batch-", "x"}, 2, "unknown option '--batch-'"},
        {{}, 2, "--db needs --serial START"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString tray = dir.filePath("tray");
        const CliRun r = RunCli(QStringList{"batch", Blink(), "--port", Tray(tray, 1), "--db", db, "--batch", "line"}
                                << c.options);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex"));
    }
    const CliRun noDb = RunCli({"batch", Blink(), "--serial", "1", "--batch", "line"});
    EXPECT_EQ(noDb.exitCode, 2);
    EXPECT_NE(noDb.err.find("--batch needs --db URL"), std::string::npos) << noDb.err;

    const CliRun init = RunCli({"db", "init", db});
    EXPECT_EQ(init.exitCode, 0) << init.err;
    EXPECT_NE(init.out.find(": tables at version 1\n"), std::string::npos) << init.out;
    Sql(db, "UPDATE norvik_schema SET version = 99");
    const QString tray = dir.filePath("newer");
    const CliRun newer = RunCli({"batch", Blink(), "--port", Tray(tray, 1), "--serial", "100", "--db", db, "--batch",
                                 "line"});
    EXPECT_EQ(newer.exitCode, 1);
    EXPECT_NE(newer.err.find("has its tables at version 99, from a newer Norvik (this one knows up to 1); update Norvik"),
              std::string::npos)
        << newer.err;
    EXPECT_FALSE(QFile::exists(tray + "/chip-1.hex"));
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM norvik_chip"), "1\n");
}

// The database lost while a chip is written (in real time: some 3 s): the
// chip is finished, its result told with its number, and its row stays
// allocated, so the number is not handed out again.
TEST(BatchDatabase, LostDuringAChipKeepsItsAllocatedRow)
{
    const QString db = NewDatabase("norvik_lost_mid");
    QTemporaryDir dir;
    const QString tray = dir.filePath("tray");
    QProcess p;
    p.start(Cli(), {"batch", Blink(), "--port", "sim:tray=" + tray + ":1", "--serial", "100", "--count", "1", "--db",
                    db, "--batch", "line"});
    p.closeWriteChannel();
    std::string out;
    while (out.find("serial 100: writing") == std::string::npos && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput().toStdString();
    ASSERT_NE(out.find("serial 100: writing"), std::string::npos) << out;
    Sql("postgres", "ALTER DATABASE norvik_lost_mid ALLOW_CONNECTIONS false");
    Sql("postgres", "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = 'norvik_lost_mid'");
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 1) << err;
    EXPECT_NE(err.find(" did not take the result of the chip with serial number 100 ("), std::string::npos) << err;
    EXPECT_NE(err.find("); its row stays allocated; the batch stops, as its record would be incomplete. The chip's "
                       "result was ok\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(IdSerial(tray, 1), 100);
    Sql("postgres", "ALTER DATABASE norvik_lost_mid ALLOW_CONNECTIONS true");
    EXPECT_EQ(Sql(db, "SELECT number, result FROM norvik_chip"), "100|allocated\n");
    EXPECT_EQ(Sql(db, "SELECT next_number FROM norvik_batch"), "101\n");
}

// The last number that fits its place goes to a chip; the next chip gets
// none, and no row, and the batch says the numbers are used up.
TEST(BatchDatabase, NumbersUsedUpStopTheBatch)
{
    const QString db = NewDatabase("norvik_used_up");
    QTemporaryDir dir;
    const QString tray = dir.filePath("tray");
    const CliRun r = RunCli({"batch", Blink(), "--port", Tray(tray, 3), "--serial", "254", "--serial-at", "data:62:1",
                             "--db", db, "--batch", "line"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the serial numbers of batch line are used up: the next, 256, does not fit its place (at most "
                         "255)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Sql(db, "SELECT number, result FROM norvik_chip ORDER BY number"), "254|ok\n255|ok\n");
    EXPECT_EQ(Sql(db, "SELECT next_number FROM norvik_batch"), "256\n");
    EXPECT_FALSE(QFile::exists(tray + "/chip-3.hex"));
}

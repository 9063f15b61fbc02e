// SPDX-License-Identifier: GPL-3.0-or-later
// The production window on a batch in a real PostgreSQL database (run
// under pg_virtualenv, whose PG* variables name it), which norvik-cli
// batch --db goes on with: one row per number, none twice.

#include <string>

#include <QProcess>

#include "tests/ProductionFixture.h"

namespace {

// psql's unaligned output of `sql` on `database`, fields split by '|'.
std::string Sql(const QString& database, const QString& sql)
{
    QProcess p;
    p.start("psql", {"-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d", database, "-c", sql});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

} // namespace

// The window creates the batch, the tool goes on with it, the window goes
// on after the tool; a window that gives other numbers is refused.
TEST_F(Production, TheWindowAndTheToolShareABatchInTheDatabase)
{
    Sql("postgres", "DROP DATABASE IF EXISTS window_lot");
    Sql("postgres", "CREATE DATABASE window_lot");
    const QString url = "postgresql:///window_lot";
    Open();
    SetPorts({Tray(dir.filePath("w1"), 2)});
    Fill({"500", "1", "id", "0", 2, "2"});
    UseDatabase(url, "lot-1");
    EXPECT_FALSE(Find<QLineEdit>("state")->isEnabled()) << "the database keeps the numbers";
    EXPECT_FALSE(Find<QLineEdit>("log")->isEnabled()) << "and the records";
    RunToTheEnd();
    ASSERT_EQ(Error(), "");
    EXPECT_NE(Messages().find("batch lot-1 creato nel database "), std::string::npos) << Messages();
    EXPECT_NE(Messages().find(", dal numero di serie 500"), std::string::npos) << Messages();

    const CliRun cli = RunCli({"batch", Blink(), "--port", Tray(dir.filePath("c"), 2), "--serial", "500", "--count",
                               "2", "--db", url, "--batch", "lot-1"},
                              {"NORVIK_LANG=en"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_NE(cli.err.find(": going on from serial number 502"), std::string::npos) << cli.err;

    Fill({"500", "1", "id", "0", 2, "1"});
    SetPorts({Tray(dir.filePath("w2"), 1)});
    RunToTheEnd();
    ASSERT_EQ(Error(), "");
    EXPECT_NE(Messages().find(": si riprende dal numero di serie 504"), std::string::npos) << Messages();

    const struct {
        const char* tray;
        int chip;
        std::vector<WORD> id;
    } chips[] = {
        {"w1", 1, {0, 1, 0xF, 4}}, {"w1", 2, {0, 1, 0xF, 5}}, {"c", 1, {0, 1, 0xF, 6}},
        {"c", 2, {0, 1, 0xF, 7}},  {"w2", 1, {0, 1, 0xF, 8}},
    };
    for (const auto& c : chips) {
        const SChip chip = ReadChip(dir.filePath(c.tray), c.chip);
        ASSERT_TRUE(chip.read) << c.tray << c.chip;
        EXPECT_EQ(std::vector<WORD>(chip.image.m_wId, chip.image.m_wId + 4), c.id) << c.tray << c.chip;
    }
    EXPECT_EQ(Sql(url, "SELECT number, station, result, checksum, written FROM norvik_chip ORDER BY number"),
              "500|1|ok|58966|25\n501|1|ok|58966|25\n502|1|ok|58966|25\n503|1|ok|58966|25\n504|1|ok|58966|25\n");
    EXPECT_EQ(Sql(url, "SELECT next_number FROM norvik_batch WHERE name = 'lot-1'"), "505\n");

    // Other numbers on the same batch: refused before any chip.
    Fill({"600", "1", "id", "0", 2, "1"});
    SetPorts({Tray(dir.filePath("w3"), 1)});
    QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
    EXPECT_FALSE(dlg->Running());
    EXPECT_EQ(Error(), "il batch lot-1 nel database e` stato creato con \"Primo numero\" 500, non 600; dare su ogni PC "
                       "le stesse opzioni, o un altro \"Nome del batch\"");
    EXPECT_FALSE(QFile::exists(dir.filePath("w3") + "/chip-1.hex"));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The PIC16x8x family through the command-line tool against the simulator
// playing each part: names, device IDs, configuration bits, protection and
// size; verify, blank, and a backup that restores its chip.

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "image/ImageDocument.h"
#include "programmer/Parts.h"
#include "tests/CliRun.h"
#include "tests/TestSupport.h"

namespace {

// Saves `image` as a HEX file in Norvik's layout.
void SaveImage(const CDeviceImage& image, const QString& path)
{
    CImageDocument doc;
    static_cast<CDeviceImage&>(doc) = image;
    ASSERT_TRUE(doc.OnSaveDocument(path.toStdString().c_str()));
}

CDeviceImage LoadImage(const QString& path)
{
    CImageDocument doc;
    EXPECT_TRUE(doc.OnOpenDocument(path.toStdString().c_str()));
    return doc;
}

// An image that uses every block: a program, EEPROM bytes, IDs, HS with
// the watchdog on.
CDeviceImage Sample(int programWords = memmap::kProgramWords)
{
    CDeviceImage image;
    for (int i = 0; i < programWords; ++i)
        image.m_wProgram[i] = WORD((i * 0x1F3 + 7) & 0x3FFF);
    for (int i = 0; i < memmap::kDataWords; ++i)
        image.m_wData[i] = WORD(i ^ 0x5A);
    for (int i = 0; i < memmap::kIdWords; ++i)
        image.m_wId[i] = WORD(0x0A + i);
    image.m_wConfig = 0x3FFE;
    image.m_bProgramLoaded = image.m_bDataLoaded = image.m_bIdLoaded = image.m_bConfigLoaded = TRUE;
    return image;
}

} // namespace

TEST(Parts, NamesAreTakenInAnyCaseWithOrWithoutPic)
{
    const struct {
        const char* text;
        bool ok, autoDetect;
        EPart part;
    } cases[] = {
        {"16c84", true, false, EPart::pic16c84},   {"PIC16F84A", true, false, EPart::pic16f84a},
        {"pic16f83", true, false, EPart::pic16f83}, {"16F84", true, false, EPart::pic16f84},
        {"Auto", true, true, kDefaultPart},        {"16f877", false, false, kDefaultPart},
        {"", false, false, kDefaultPart},          {"pic", false, false, kDefaultPart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto choice = ParsePart(c.text);
        ASSERT_EQ(choice.has_value(), c.ok);
        if (choice) {
            EXPECT_EQ(choice->autoDetect, c.autoDetect);
            EXPECT_EQ(choice->part, c.part);
        }
    }
}

// One row per part: the device ID probe reads, the configuration word it
// decodes for a protected chip, and the size a full write and read take.
TEST(Parts, EachPartAgainstTheSimulatorPlayingIt)
{
    QTemporaryDir dir;
    const struct {
        const char* part;
        const char* sim;
        std::string partLine;
        std::string protectedConfig;  // probe's line for a protected chip configured HS, watchdog on
        int programWords;
    } cases[] = {
        {"16c84", "part=16c84", "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)",
         "Configuration word: 3FEE: oscillator HS, watchdog on, power-up timer on, code protection on (as on a "
         "PIC16C84)",
         1024},
        {"16f84", "part=16f84", "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)",
         "Configuration word: 000E: oscillator HS, watchdog on, power-up timer off, code protection on (as on a "
         "PIC16F84)",
         1024},
        {"16f84a", "part=16f84a,rev=3", "Part: PIC16F84A, revision 3 (device ID 0563)",
         "Configuration word: 000E: oscillator HS, watchdog on, power-up timer off, code protection on (as on a "
         "PIC16F84A)",
         1024},
        {"16f83", "part=16f83", "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)",
         "Configuration word: 000E: oscillator HS, watchdog on, power-up timer off, code protection on (as on a "
         "PIC16F83)",
         512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const QString chip = dir.filePath(QString("%1.hex").arg(c.part));
        const QString image = dir.filePath(QString("%1-image.hex").arg(c.part));
        const QString back = dir.filePath(QString("%1-back.hex").arg(c.part));
        const QString port = SimPort(chip, c.sim);

        // Written and read back at the part's size: a PIC16F83 holds 512 words.
        const CDeviceImage sample = Sample(c.programWords);  // HS, watchdog on, no protection on every part
        SaveImage(sample, image);
        const CliRun w = RunCli({"write", image, "--part", c.part}, {port});
        ASSERT_EQ(w.exitCode, 0) << w.err;
        const CliRun r = RunCli({"read", back, "--part", c.part}, {port});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const CDeviceImage got = LoadImage(back);
        EXPECT_TRUE(std::equal(got.m_wProgram, got.m_wProgram + c.programWords, sample.m_wProgram));
        EXPECT_EQ(got.m_wProgram[c.programWords == 512 ? 512 : 0], c.programWords == 512 ? 0x3FFF : sample.m_wProgram[0])
            << "a new image keeps 3FFF past the chip's end";
        EXPECT_EQ(got.m_wConfig, PartInfo(ParsePart(c.part)->part).ChipConfig(sample.m_wConfig));
        const CliRun v = RunCli({"verify", image, "--part", c.part}, {port});
        EXPECT_EQ(v.exitCode, 0) << v.out << v.err;

        // Protected, the chip says so in the part's own bits.
        QFile::remove(chip);
        RunCli({"write", image, "--part", c.part, "--blocks", "config"}, {port + ",protect"});
        const CliRun p = RunCli({"probe", "--part", c.part}, {port});
        EXPECT_EQ(p.exitCode, 0) << p.err;
        EXPECT_NE(p.out.find(c.partLine + "\n"), std::string::npos) << p.out;
        EXPECT_NE(p.out.find(c.protectedConfig + "\n"), std::string::npos) << p.out;
        EXPECT_EQ(p.out.find("the other way round"), std::string::npos);
        const CliRun u = RunCli({"unprotect", "--yes", "--part", c.part}, {port});
        EXPECT_EQ(u.exitCode, 0) << u.err;
        EXPECT_EQ(RunCli({"blank", "--part", c.part}, {port}).exitCode, 0);
    }
}

// auto reads the device ID first and says what it found.
TEST(Parts, AutoTellsThePicSixteenF84AByItsDeviceId)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const struct {
        const char* sim;
        std::string line;
    } cases[] = {
        {"part=16f84a,rev=2", "norvik-cli: part: PIC16F84A, revision 2 (device ID 0562)\n"},
        {"part=16f84", "norvik-cli: part: PIC16C84 (no device ID, 3FFF, at 0x2006; a PIC16F84 or PIC16F83 takes "
                       "--part)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sim);
        const QString chip = dir.filePath(QString(c.sim).replace(',', '_') + ".hex");
        const CliRun w = RunCli({"write", blink, "--part", "auto"}, {SimPort(chip, c.sim)});
        EXPECT_EQ(w.exitCode, 0) << w.err;
        EXPECT_EQ(w.err, c.line);
        const CliRun v = RunCli({"verify", blink}, {SimPort(chip, c.sim), "NORVIK_PART=AUTO"});
        EXPECT_EQ(v.exitCode, 0) << v.err;
    }
}

// A PIC16F83 aliases addresses past 511 onto its first words: a write of
// an image that uses them is refused before the port is touched.
TEST(Parts, APicSixteenF83WriteNeverWrapsAround)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), trace = dir.filePath("port.trace");
    const QString big = dir.filePath("big.hex");
    CDeviceImage image;
    image.m_wProgram[3] = 0x2805;
    image.m_wProgram[0x0203] = 0x0123;
    image.m_bProgramLoaded = TRUE;
    SaveImage(image, big);
    const CliRun r = RunCli({"write", big, "--part", "16f83"}, {SimPort(chip, "part=16f83"), "NORVIK_TRACE=" + trace});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "norvik-cli: " + big.toStdString() +
                         " holds program word 0x0203 (0123), past the PIC16F83's 512 words; it would land on word "
                         "0x0003, so nothing was written (see norvik-cli --help)\n");
    EXPECT_FALSE(QFile::exists(trace)) << "no port traffic";
    EXPECT_FALSE(QFile::exists(chip));
    EXPECT_EQ(RunCli({"write", big, "--part", "16f83", "--program", "600"}, {SimPort(chip, "part=16f83")}).exitCode,
              2)
        << "the ranges follow the part";
    EXPECT_EQ(RunCli({"write", big, "--part", "16f84"}, {SimPort(chip, "part=16f84")}).exitCode, 0);
}

// verify and blank name the words that differ, block by block, and tell an
// empty socket and an empty port from a chip.
TEST(Parts, VerifyAndBlankNameTheWordsThatDiffer)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), file = dir.filePath("file.hex");
    const CDeviceImage sample = Sample();
    SaveImage(sample, file);
    const QString port = SimPort(chip);
    ASSERT_EQ(RunCli({"write", file}, {port}).exitCode, 0);
    const CliRun same = RunCli({"verify", file}, {port});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "The chip matches " + file.toStdString() + ".\n");
    const CliRun notBlank = RunCli({"blank", "--blocks", "id,config"}, {port});
    EXPECT_EQ(notBlank.exitCode, 1);
    EXPECT_EQ(notBlank.out, "id 0x0000: chip 000A, blank 3FFF\nid 0x0001: chip 000B, blank 3FFF\n"
                            "id 0x0002: chip 000C, blank 3FFF\nid 0x0003: chip 000D, blank 3FFF\n"
                            "config: chip 3FFE, blank 3FFF\n");
    EXPECT_EQ(notBlank.err, "norvik-cli: the chip is not blank: 5 words are not erased\n");

    // One word changed in each block, written over the chip in turn.
    const struct {
        const char* block;
        void (*change)(CDeviceImage&);
        std::string line;
    } cases[] = {
        {"program", [](CDeviceImage& i) { i.m_wProgram[0x10] = 0x2805; }, "prog 0x0010: file %04X, chip 2805\n"},
        {"data", [](CDeviceImage& i) { i.m_wData[3] = 0x00FF; }, "eeprom 0x0003: file %02X, chip FF\n"},
        {"id", [](CDeviceImage& i) { i.m_wId[2] = 0x0001; }, "id 0x0002: file %04X, chip 0001\n"},
        {"config", [](CDeviceImage& i) { i.m_wConfig = 0x3FF1; }, "config: file %04X, chip 3FF1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        ASSERT_EQ(RunCli({"write", file, "--no-auto"}, {port}).exitCode, 0);
        CDeviceImage changed = sample;
        c.change(changed);
        const QString other = dir.filePath(QString(c.block) + ".hex");
        SaveImage(changed, other);
        ASSERT_EQ(RunCli({"write", other, "--blocks", c.block}, {port}).exitCode, 0);
        const CliRun v = RunCli({"verify", file}, {port});
        EXPECT_EQ(v.exitCode, 1);
        const WORD fileWord = std::string(c.block) == "program" ? sample.m_wProgram[0x10]
                              : std::string(c.block) == "data"  ? sample.m_wData[3]
                              : std::string(c.block) == "id"    ? sample.m_wId[2]
                                                                : sample.m_wConfig;
        EXPECT_EQ(v.out, CString::Formatted(c.line.c_str(), unsigned(fileWord)).str());
        EXPECT_EQ(v.err, "norvik-cli: the chip differs from " + file.toStdString() + " in 1 word\n");
    }

    // Many differences: the first 16, then how many more.
    const CliRun blankAll = RunCli({"blank", "--blocks", "program"}, {port});
    EXPECT_EQ(blankAll.exitCode, 1);
    EXPECT_EQ(Lines(blankAll.out).size(), 17u);
    EXPECT_EQ(LastLine(Lines(blankAll.out)), "... and 1008 more");

    const struct {
        QStringList args;
        QString port;
        int exitCode;
        std::string errHas;
    } empty[] = {
        {{"verify", file}, "NORVIK_PORT=sim:clock=virtual,nochip", 1, "norvik-cli: no chip answered"},
        {{"blank"}, "NORVIK_PORT=sim:clock=virtual,nochip", 1, "norvik-cli: no chip answered"},
        {{"blank"}, "NORVIK_PORT=sim:clock=virtual,noprogrammer", 3, "norvik-cli: no programmer answered"},
        {{"verify", file}, "NORVIK_PORT=sim:clock=virtual,noprogrammer", 3, "norvik-cli: no programmer answered"},
    };
    for (const auto& c : empty) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " " + c.port.toStdString());
        const CliRun r = RunCli(c.args, {c.port});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    }
}

// A backup restores the chip it came from, configuration word included:
// a chip set to HS with the watchdog on comes back so after an erase.
TEST(Parts, ABackupRestoresItsChip)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), file = dir.filePath("file.hex"), backup = dir.filePath("b.hex");
    SaveImage(Sample(), file);
    const QString port = SimPort(chip);
    ASSERT_EQ(RunCli({"write", file}, {port}).exitCode, 0);
    ASSERT_EQ(RunCli({"read", backup}, {port}).exitCode, 0);
    EXPECT_EQ(LoadImage(backup).m_wConfig, 0x3FFE) << "the read took the configuration word";
    ASSERT_EQ(RunCli({"unprotect", "--yes"}, {port}).exitCode, 0);
    ASSERT_EQ(RunCli({"blank"}, {port}).exitCode, 0);
    ASSERT_EQ(RunCli({"write", backup}, {port}).exitCode, 0);
    const CliRun v = RunCli({"verify", file}, {port});
    EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
}

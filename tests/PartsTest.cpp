// SPDX-License-Identifier: GPL-3.0-or-later
// The PIC16x8x family through the command-line tool against the simulator
// playing each part: names, device IDs, configuration bits, protection and
// size; verify, blank, and a backup that restores its chip.

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "document/ImageDocument.h"
#include "programmer/Parts.h"
#include "sim/SimChip.h"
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

// The programmer's table, row by row, against the data sheets' figures
// and the simulator's own copy of them.
TEST(Parts, TheTableHoldsEachPartsFacts)
{
    const struct {
        EPart part;
        const char* sim;
        int words;
        WORD deviceId, implemented, cp;
        unsigned programMs, dataMs;
        bool bulkErase, loadsOnes;
        unsigned eraseMs;
    } rows[] = {
        {EPart::pic16c84, "16c84", 1024, 0x0000, 0x001F, 0x0010, 10, 10, false, false, 10},
        {EPart::pic16f84, "16f84", 1024, 0x0000, 0x3FFF, 0x3FF0, 10, 20, true, true, 10},
        {EPart::pic16f84a, "16f84a", 1024, 0x0560, 0x3FFF, 0x3FF0, 8, 8, true, false, 10},
        {EPart::pic16f83, "16f83", 512, 0x0000, 0x3FFF, 0x3FF0, 10, 20, true, true, 10},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sim);
        const SPart& p = PartInfo(r.part);
        EXPECT_EQ(p.programWords, r.words);
        EXPECT_EQ(p.dataWords, 64);
        EXPECT_EQ(p.deviceId, r.deviceId);
        EXPECT_EQ(p.configImplemented, r.implemented);
        EXPECT_EQ(p.cpBits, r.cp);
        EXPECT_EQ(p.programCycleMs, r.programMs);
        EXPECT_EQ(p.dataCycleMs, r.dataMs);
        EXPECT_EQ(p.bulkEraseProgram, r.bulkErase);
        EXPECT_EQ(p.bulkEraseData, r.bulkErase);
        EXPECT_EQ(p.bulkEraseLoadsOnes, r.loadsOnes);
        EXPECT_EQ(p.eraseCycleMs, r.eraseMs);
        const SSimPart* sim = FindSimPart(r.sim);
        ASSERT_NE(sim, nullptr);
        EXPECT_EQ(sim->programWords, r.words);
        EXPECT_EQ(sim->configUnimplemented, WORD(~r.implemented & 0x3FFF));
        EXPECT_EQ(sim->configCp, r.cp);
        EXPECT_EQ(sim->hasDeviceId, r.deviceId != 0);
        EXPECT_EQ(sim->programCycleNs, std::int64_t(r.programMs) * 1'000'000);
        EXPECT_EQ(sim->dataCycleNs, std::int64_t(r.dataMs) * 1'000'000);
        EXPECT_EQ(sim->bulkErase, r.bulkErase);
        EXPECT_EQ(sim->bulkEraseNeedsOnes, r.loadsOnes);
        EXPECT_EQ(sim->eraseCycleNs, std::int64_t(r.eraseMs) * 1'000'000);
    }
}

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
        std::string protectedConfig;  // probe's line for the simulator's protected chip
        int programWords;
    } cases[] = {
        {"16c84", "part=16c84", "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)",
         "Configuration word: 3FEF: oscillator RC, watchdog on, power-up timer on, code protection on (as on a "
         "PIC16C84)",
         1024},
        {"16f84", "part=16f84", "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)",
         "Configuration word: 000F: oscillator RC, watchdog on, power-up timer off, code protection on (as on a "
         "PIC16F84)",
         1024},
        {"16f84a", "part=16f84a,rev=3", "Part: PIC16F84A, revision 3 (device ID 0563)",
         "Configuration word: 000F: oscillator RC, watchdog on, power-up timer off, code protection on (as on a "
         "PIC16F84A)",
         1024},
        {"16f83", "part=16f83", "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)",
         "Configuration word: 000F: oscillator RC, watchdog on, power-up timer off, code protection on (as on a "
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

        // Protected, the chip says so in the part's own bits, and a write
        // names the way out.
        QFile::remove(chip);
        const CliRun refused = RunCli({"write", image, "--part", c.part, "--blocks", "config"}, {port + ",protect"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("norvik-cli: the chip is code-protected (configuration word " +
                                   std::string(c.protectedConfig.substr(20, 4)) +
                                   "): it cannot be written; norvik-cli unprotect removes the protection"),
                  std::string::npos)
            << refused.err;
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

// auto reads the device ID first and says what it found; a part named that
// the chip contradicts is refused before anything is programmed.
TEST(Parts, TheCheckAtTheStartTellsThePartOrRefusesTheOneNamed)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const struct {
        const char* sim;
        QStringList options;
        int exitCode;
        std::string err;
    } cases[] = {
        {"part=16f84a,rev=2", {}, 0, "norvik-cli: part: PIC16F84A, revision 2 (device ID 0562)\n"},
        // Revisions 16-31 set bit 4 of the device ID.
        {"part=16f84a,rev=17", {}, 0, "norvik-cli: part: PIC16F84A, revision 17 (device ID 0571)\n"},
        {"part=16f84", {}, 0, ""},
        {"part=16c84", {"--part", "16f84a"}, 3,
         "norvik-cli: --part names a PIC16F84A, but the chip has no PIC16F84A device ID (it reads 3FFF at 0x2006): it "
         "is a PIC16C84, PIC16F84 or PIC16F83; nothing was done. Give the right part, or --part auto\n"},
        {"part=16f84a,rev=1", {"--part", "16c84"}, 3,
         "norvik-cli: --part names a PIC16C84, but the chip answers with a PIC16F84A's device ID (0561); nothing was "
         "done. Give the right part, or --part auto\n"},
        {"part=16f84,protect", {"--part", "16c84"}, 3,
         "norvik-cli: --part names a PIC16C84, but the chip's configuration word, 000F, has bits clear that a "
         "PIC16C84 always reads as 1: it is a PIC16F84 or PIC16F83; nothing was done. Give the right part, or --part "
         "auto\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QString(c.sim) + ' ' + c.options.join(' ')).toStdString());
        const QString chip = dir.filePath(QString(c.sim).replace(',', '_') + c.options.join('_') + ".hex");
        const CliRun w = RunCli(QStringList{"write", blink} + c.options, {SimPort(chip, c.sim)});
        EXPECT_EQ(w.exitCode, c.exitCode) << w.err;
        EXPECT_EQ(w.err, c.err);
        if (c.exitCode != 0) {
            EXPECT_EQ(w.out, "");
            EXPECT_FALSE(QFile::exists(chip) && LoadImage(chip).m_wProgram[0] != 0x3FFF) << "nothing programmed";
            continue;
        }
        const CliRun v = RunCli({"verify", blink}, {SimPort(chip, c.sim), "NORVIK_PART=AUTO"});
        EXPECT_EQ(v.exitCode, 0) << v.err;
    }

    // --part beats NORVIK_PART: the environment's PIC16F84A would be refused.
    const QString chip = dir.filePath("env.hex");
    const CliRun named = RunCli({"write", blink, "--part", "16c84"}, {SimPort(chip), "NORVIK_PART=16f84a"});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(RunCli({"write", blink}, {SimPort(chip), "NORVIK_PART=16f84a"}).exitCode, 3);
    // Programmed, this 1024-word chip's words 0 and 512 differ: no PIC16F83.
    const CliRun small = RunCli({"write", blink, "--part", "16f83"}, {SimPort(chip)});
    EXPECT_EQ(small.exitCode, 3);
    EXPECT_EQ(small.err, "norvik-cli: --part names a PIC16F83, but the chip's words 0x0000 and 0x0200 differ (1683, "
                         "3FFF), so it has 1024 words; nothing was done. Give the right part, or --part auto\n");
}

// A PIC16F83 in the socket, the part not named: word 512 reads word 0 back
// once the write has changed word 0, before anything at 512 is programmed.
TEST(Parts, APicSixteenF83IsFoundAtWord512BeforeItIsProgrammedOver)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const WORD blinkWord0 = LoadImage(blink).m_wProgram[0];
    const QString big = dir.filePath("big.hex");
    CDeviceImage image = LoadImage(blink);
    image.m_wProgram[0x0203] = 0x0123;
    SaveImage(image, big);
    const struct {
        const char* what;
        QString file;
        QStringList options;
        bool programmedBefore;  // the chip already holds blink
        int exitCode;
        std::string err;
    } cases[] = {
        {"blank chip, auto", blink, {}, false, 0,
         "norvik-cli: part: PIC16F83 (word 0x0200 read back word 0x0000); " + blink.toStdString() +
             " has no words past 0x01FF\n"},
        {"blank chip, a 1024-word part named", blink, {"--part", "16c84"}, false, 3,
         "norvik-cli: --part names a PIC16C84, but the chip's word 0x0200 read back word 0x0000: it is a PIC16F83, "
         "of 512 words; words 0x0000-0x01FF were written, nothing past them. Give the right part, or --part auto\n"},
        {"blank chip, an image past 511", big, {}, false, 1,
         "norvik-cli: the chip's word 0x0200 read back word 0x0000: it is a PIC16F83, of 512 words; " +
             big.toStdString() + " holds program words past 0x01FF, which do not fit: words 0x0000-0x01FF were "
             "written, nothing past them\n"},
        {"programmed chip, auto: nothing this write changes can tell", blink, {}, true, 3,
         "norvik-cli: the chip's words 0x0000 and 0x0200 both read " + CString::Formatted("%04X", blinkWord0).str() +
             ", as on a PIC16F83, whose words past 511 are its first ones again, and this write does not change word "
             "0x0000, which would show it: a PIC16F83 and a 1024-word chip cannot be told apart. Nothing was written; "
             "name the chip with --part (16f83, or 16c84, 16f84 for 1024 words)\n"},
        {"programmed chip, the part named", blink, {"--part", "16f83"}, true, 0, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chip = dir.filePath(QString("chip%1.hex").arg(++n));
        if (c.programmedBefore) {
            ASSERT_EQ(RunCli({"write", blink, "--part", "16f83"}, {SimPort(chip, "part=16f83")}).exitCode, 0);
        }
        const std::string before = c.programmedBefore ? ReadWholeFile(chip.toStdString()) : "";
        const CliRun w = RunCli(QStringList{"write", c.file, "--no-auto"} + c.options, {SimPort(chip, "part=16f83")});
        EXPECT_EQ(w.exitCode, c.exitCode) << w.err;
        EXPECT_EQ(w.err, c.err);
        // Word 0 keeps the program: nothing at 0x0200 was programmed over it.
        EXPECT_EQ(LoadImage(chip).m_wProgram[0], blinkWord0);
        if (c.exitCode == 3 && c.programmedBefore) {
            EXPECT_EQ(ReadWholeFile(chip.toStdString()), before) << "the chip file byte for byte";
        }
    }
    // A PIC16F84 holds 1024 words: its word 512 keeps 3FFF, and nothing is said.
    const QString f84 = dir.filePath("f84.hex");
    const CliRun w = RunCli({"write", blink}, {SimPort(f84, "part=16f84")});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(w.err, "");
    EXPECT_EQ(LoadImage(f84).m_wProgram[0], blinkWord0);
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
        {{"verify", file}, "NORVIK_PORT=sim:clock=virtual,nochip", 1, "norvik-cli: every word read as 0: no chip answered"},
        {{"blank"}, "NORVIK_PORT=sim:clock=virtual,nochip", 1, "norvik-cli: every word read as 0: no chip answered"},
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

// What the chip shows is told as it is: a configuration word of 0000 is an
// F8x part's legal setting (protected), ID words 0000 are a chip's, a
// protected chip is named so, and an empty socket on a line held high is
// never taken for a blank chip.
TEST(Parts, WhatTheChipShowsIsToldAsItIs)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.hex"), file = dir.filePath("file.hex");
    CDeviceImage zeroConfig = Sample();
    zeroConfig.m_wConfig = 0x0000;  // CP on, LP, watchdog off, power-up timer on
    CDeviceImage zeroIds = zeroConfig;
    std::fill(std::begin(zeroIds.m_wId), std::end(zeroIds.m_wId), WORD(0));
    CDeviceImage c84Ids = Sample();
    std::fill(std::begin(c84Ids.m_wId), std::end(c84Ids.m_wId), WORD(0));
    c84Ids.m_wConfig = 0x3FFF;
    const QString pullUpEmpty = "NORVIK_PORT=sim:clock=virtual,nochip,pullup";
    const struct {
        const char* what;
        const CDeviceImage* chip;  // preloaded; null: as the port gives it
        const char* sim;
        QStringList args;
        int exitCode;
        std::string outHas, errHas;
    } cases[] = {
        {"read, F84 configuration 0000", &zeroConfig, "part=16f84", {"read", out}, 1, "",
         "norvik-cli: the chip is code-protected (configuration word 0000), so its memory reads as zeros"},
        {"probe, F84 configuration 0000", &zeroConfig, "part=16f84", {"probe"}, 0,
         "Chip: present\nPart: PIC16C84, PIC16F84 or PIC16F83 (no device ID)\nConfiguration word: 0000: oscillator "
         "LP, watchdog off, power-up timer on, code protection on (as on a PIC16F84)\nID words: 000A 000B 000C 000D\n",
         ""},
        {"probe, F84 ID words and configuration 0000", &zeroIds, "part=16f84", {"probe"}, 0,
         "Chip: present\n", ""},
        {"probe, 16C84 ID words 0000", &c84Ids, "part=16c84", {"probe"}, 0,
         "Chip: present\nPart: PIC16C84, PIC16F84 or PIC16F83 (no device ID)\nConfiguration word: 3FFF", ""},
        {"verify, F84 configuration 0000", &zeroConfig, "part=16f84", {"verify", file}, 1, "",
         "norvik-cli: the chip is code-protected (configuration word 0000): its program memory and EEPROM read as "
         "zeros and were not compared; only the ID words and the configuration word match " + file.toStdString()},
        {"blank, protected", &zeroConfig, "part=16f84", {"blank"}, 1, "",
         "norvik-cli: the chip is code-protected (configuration word 0000), so it is not blank"},
        {"read, empty socket on a pull-up", nullptr, "", {"read", out}, 1, "",
         "norvik-cli: every word read as 3FFF and this programmer holds the status line high: a blank chip and an "
         "empty socket read alike"},
        {"blank, empty socket on a pull-up", nullptr, "", {"blank"}, 1, "",
         "norvik-cli: the chip reads blank, but every word read as 3FFF and this programmer holds the status line "
         "high"},
        {"unprotect, empty socket on a pull-up", nullptr, "", {"unprotect", "--yes"}, 1, "",
         "norvik-cli: the configuration word reads 3FFF, before and after, and this programmer holds the status line "
         "high"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chip = dir.filePath(QString("chip%1.hex").arg(++n));
        if (c.chip) {
            SaveImage(*c.chip, chip);
            SaveImage(*c.chip, file);
        }
        const CliRun r = RunCli(c.args, {c.chip ? SimPort(chip, c.sim) : pullUpEmpty});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        for (const char* claim : {"Read the chip into", "The chip is blank.", "Code protection removed", "matches"})
            EXPECT_EQ(r.out.find(claim), std::string::npos) << r.out;
    }

    // A 16C84 image that protects the chip: written and verified word by
    // word, then protected; a later verify compares what it can and says so.
    CDeviceImage guarded = Sample();
    guarded.m_wConfig = 0x3FEF;  // the 16C84's CP bit 4 clear
    SaveImage(guarded, file);
    const QString chip = dir.filePath("guarded.hex");
    const CliRun w = RunCli({"write", file, "--part", "16c84"}, {SimPort(chip)});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    const CliRun v = RunCli({"verify", file, "--part", "16c84"}, {SimPort(chip)});
    EXPECT_EQ(v.exitCode, 1);
    EXPECT_EQ(v.out, "");
    EXPECT_EQ(v.err, "norvik-cli: the chip is code-protected (configuration word 3FEF): its program memory and EEPROM "
                     "read as zeros and were not compared; only the ID words and the configuration word match " +
                         file.toStdString() + ". norvik-cli unprotect removes the protection, erasing the chip\n");
    const CliRun again = RunCli({"write", file, "--part", "16c84"}, {SimPort(chip)});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "norvik-cli: the chip is code-protected (configuration word 3FEF): it cannot be written; "
                         "norvik-cli unprotect removes the protection, erasing the chip. Nothing was written\n");
}

// The fuses a user sets and the word they make, from the data sheets'
// configuration word (DS30189, DS30430, DS35007): FOSC bits 1:0 (LP 00, XT
// 01, HS 10, RC 11), WDTE bit 2, PWRTE bit 3 (set: on, on the PIC16C84;
// /PWRTE, clear: on, on the F8x parts), CP bit 4 on the PIC16C84 (bits 13:5
// read 1) or bits 13:4 on the F8x parts, clear: protected. Every row starts
// from the erased word; the word read back gives the same fuses.
TEST(Parts, TheConfigurationFusesMakeTheWordWithEachPartsPolarity)
{
    using E = EOscillator;
    const struct {
        EPart part;
        SConfigFuses fuses;
        WORD word;
    } cases[] = {
        {EPart::pic16f84a, {E::xt, false, true, false}, 0x3FF1},
        {EPart::pic16c84, {E::xt, false, true, false}, 0x3FF9},
        {EPart::pic16f84, {E::rc, true, false, false}, 0x3FFF},
        {EPart::pic16c84, {E::rc, true, false, false}, 0x3FF7},
        {EPart::pic16f84, {E::hs, true, false, true}, 0x000E},
        {EPart::pic16f83, {E::xt, true, true, true}, 0x0005},
        {EPart::pic16c84, {E::lp, false, false, true}, 0x3FE0},
        {EPart::pic16c84, {E::rc, true, true, true}, 0x3FEF},  // gputils' _CP_ON & _PWRTE_ON & _WDT_ON & _RC_OSC
        {EPart::pic16f84a, {E::lp, false, true, true}, 0x0000},
    };
    for (const auto& c : cases) {
        const SPart& part = PartInfo(c.part);
        SCOPED_TRACE(part.name);
        EXPECT_EQ(ConfigWithFuses(part, 0x3FFF, c.fuses), c.word);
        const SConfigFuses back = ConfigFuses(part, c.word);
        EXPECT_EQ(back.oscillator, c.fuses.oscillator);
        EXPECT_EQ(back.watchdog, c.fuses.watchdog);
        EXPECT_EQ(back.powerUpTimer, c.fuses.powerUpTimer);
        EXPECT_EQ(back.codeProtected, c.fuses.codeProtected);
    }
    // Bits a PIC16C84 lacks become 1 as it keeps them; a fuse left alone
    // leaves its bits: an F84's protection over part of its bits stays.
    EXPECT_EQ(ConfigWithFuses(PartInfo(EPart::pic16c84), 0x0000, {E::xt, false, true, true}), 0x3FE9);
    EXPECT_EQ(ConfigWithFuses(PartInfo(EPart::pic16f84), 0x3F0F, {E::xt, true, false, true}), 0x3F0D);
    EXPECT_EQ(ConfigWithFuses(PartInfo(EPart::pic16f84), 0x3F0F, {E::rc, true, false, false}), 0x3FFF);
    EXPECT_EQ(DescribeConfig(PartInfo(EPart::pic16f84a), 0x3FF1),
              "oscillatore XT, watchdog spento, power-up timer acceso, protezione disattivata");
}

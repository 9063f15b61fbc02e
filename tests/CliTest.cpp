// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include <linux/ppdev.h> // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <QThread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "cli/Cli.h"
#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "base/FileSyscalls.h"
#include "port/PortSyscalls.h"
#include "sim/SimPortDevice.h"
#include "tests/CliRun.h"
#include "tests/FakePpdev.h"
#include "tests/SaveSupport.h"
#include "tests/TestSupport.h"

namespace {


} // namespace

TEST(Cli, DumpPrintsTheFourSectionsAndTheLoadedFlags)
{
    const CliRun r = RunCli({"dump", QString::fromStdString(SourcePath("examples/blink.hex"))});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    // 4 titles, 4 headers, 128 + 8 + 1 + 1 data lines, 3 blank lines, the
    // configuration word decoded, "loaded:".
    ASSERT_EQ(lines.size(), 4u + 4u + 138u + 3u + 1u + 1u);
    const std::string header = " AAAA HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH";
    EXPECT_EQ(lines[0], "Program Memory:");
    EXPECT_EQ(lines[1], header);
    EXPECT_EQ(lines[2], " 0000 1683 1006 1283 1406 2009 1006 2009 2803");
    EXPECT_EQ(lines[129], " 03F8 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF");
    EXPECT_EQ(lines[130], "");
    EXPECT_EQ(lines[131], "EEPROM Memory:");
    EXPECT_EQ(lines[133], " 0000 004E 004F 0052 0056 0049 004B 00FF 00FF");
    EXPECT_EQ(lines[140], " 0038 00FF 00FF 00FF 00FF 00FF 00FF 00FF 00FF");
    EXPECT_EQ(std::vector<std::string>(lines.end() - 10, lines.end()),
              (std::vector<std::string>{"", "ID Words:", header, " 0000 0001 0002 0003 0004", "", "Configuration Word:",
                                        header, " 0000 3FF1",
                                        " PIC16C84: oscillator XT, watchdog off, power-up timer off, code protection off",
                                        "loaded: program data id config"}));
}

// The configuration word decoded by the part named: the F8x parts read the
// power-up timer bit the other way round and protect with bits 13-4.
TEST(Cli, DumpDecodesTheConfigurationWordForThePart)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("c.hex").toStdString();
    const struct {
        const char* record;  // the configuration word 0x2007
        const char* part;
        std::string line;
    } cases[] = {
        {":02400E00F13F80\n", "16c84", " PIC16C84: oscillator XT, watchdog off, power-up timer off, code protection off"},
        {":02400E00F13F80\n", "PIC16F84A", " PIC16F84A: oscillator XT, watchdog off, power-up timer on, code protection off"},
        {":02400E00EF3F82\n", "16c84", " PIC16C84: oscillator RC, watchdog on, power-up timer on, code protection on"},
        {":02400E000F00A1\n", "16f84", " PIC16F84: oscillator RC, watchdog on, power-up timer off, code protection on"},
        {":02400E00FE3F73\n", "pic16f83", " PIC16F83: oscillator HS, watchdog on, power-up timer off, code protection off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.record);
        WriteWholeFile(path, c.record);
        const CliRun r = RunCli({"dump", QString::fromStdString(path), "--part", c.part});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("\n" + c.line + "\nloaded: config\n"), std::string::npos) << r.out;
    }
    const CliRun bad = RunCli({"dump", QString::fromStdString(path), "--part", "16f877"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "norvik-cli: --part 16f877: not a part; use 16c84, 16f84, 16f84a, 16f83, auto (see norvik-cli --help)\n");
    const CliRun badEnv = RunCli({"dump", QString::fromStdString(path)}, {"NORVIK_PART=18f452"});
    EXPECT_EQ(badEnv.exitCode, 3);
    EXPECT_EQ(badEnv.err, "norvik-cli: NORVIK_PART=18f452: not a part; use 16c84, 16f84, 16f84a, 16f83, auto\n");
    const CliRun convert = RunCli({"convert", QString::fromStdString(path), path.c_str(), "--part", "16f84"});
    EXPECT_EQ(convert.exitCode, 2) << "convert has no chip to name";
}

TEST(Cli, DumpWarnsAboutRejectedLinesAndStillSucceeds)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("bad.hex").toStdString();
    WriteWholeFile(path, ":02400E00F23F7F\nnot a record\n");
    const CliRun r = RunCli({"dump", QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "norvik-cli: 1 error found while reading.\n");
    EXPECT_NE(r.out.find(" 0000 3FF2\n PIC16C84: oscillator HS, watchdog off, power-up timer off, code protection "
                         "off\nloaded: config\n"),
              std::string::npos)
        << r.out;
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

// What convert writes, as binutils' own Intel HEX reader sees it: INHX32
// by default (an extended linear address record first), INHX8M without
// that record, the same bytes either way, from either of gpasm's layouts.
TEST(Cli, ConvertWritesInhx32OrInhx8m)
{
    QTemporaryDir dir;
    const QString in16 = QString::fromStdString(SourcePath("tests/gpasm/twins-inhx16.hex"));
    const QString in8m = QString::fromStdString(SourcePath("tests/gpasm/twins-inhx8m.hex"));
    const QString out32 = dir.filePath("32.hex"), out8m = dir.filePath("8m.hex");
    const QString from8m = dir.filePath("from8m.hex"), again = dir.filePath("again.hex");
    ASSERT_EQ(RunCli({"convert", in16, out32}).exitCode, 0);
    ASSERT_EQ(RunCli({"convert", in8m, from8m, "--format", "inhx32"}).exitCode, 0);
    ASSERT_EQ(RunCli({"convert", "--format=inhx8m", in16, out8m}).exitCode, 0);
    ASSERT_EQ(RunCli({"convert", out32, again}).exitCode, 0);
    const std::string inhx32 = ReadWholeFile(out32.toStdString());
    const std::string inhx8m = ReadWholeFile(out8m.toStdString());
    EXPECT_EQ(ReadWholeFile(from8m.toStdString()), inhx32);
    EXPECT_EQ(ReadWholeFile(again.toStdString()), inhx32);
    EXPECT_EQ(inhx32.substr(0, 17), ":020000040000FA\r\n");
    EXPECT_EQ(inhx32.substr(17), inhx8m);
    EXPECT_EQ(std::count(inhx8m.begin(), inhx8m.end(), '\n'), 139);

    for (const QString& file : {out32, out8m}) {
        SCOPED_TRACE(file.toStdString());
        const QString bin = file + ".bin";
        QProcess objcopy;
        objcopy.start("objcopy", {"-I", "ihex", "-O", "binary", file, bin});
        ASSERT_TRUE(objcopy.waitForFinished(60000));
        ASSERT_EQ(objcopy.exitCode(), 0) << objcopy.readAllStandardError().toStdString();
        const std::string b = ReadWholeFile(bin.toStdString());
        ASSERT_EQ(b.size(), 0x4280u);  // byte address 0 to the last EEPROM byte's
        EXPECT_EQ(b.substr(0x0000, 4), std::string("\x83\x16\x86\x01"));
        EXPECT_EQ(b.substr(0x07FE, 2), std::string("\x20\x3F"));
        EXPECT_EQ(b.substr(0x4000, 8), std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
        EXPECT_EQ(b.substr(0x400E, 2), std::string("\xF1\x3F"));
        EXPECT_EQ(b.substr(0x4200, 4), std::string("N\0O\0", 4));
        EXPECT_EQ(b.substr(0x427E, 2), std::string("\xFF\x00", 2));
    }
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
        {{"convert", blink, missing, "--format", "inhx16"}, 2,
         "norvik-cli: --format takes a format: inhx32 (the default) or inhx8m"},
        {{"convert", blink, missing, "--force"}, 2, "norvik-cli: unknown option '--force'"},
        {{"dump", missing}, 1, "norvik-cli: Could not open the document " + missing.toStdString() + ": the file does not exist."},
        {{"dump", dir.path()}, 1, "norvik-cli: Could not open the document " + dir.path().toStdString() + ": it is a directory"},
        {{"convert", blink, dir.path()}, 1, "norvik-cli: Could not save the document " + dir.path().toStdString()},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.args.join(' ').toStdString();
        if (c.exitCode != 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        }
    }
    EXPECT_EQ(RunCli({"--version"}).out,
              "norvik-cli 1.3.0.0\nCopyright (C) 2026 Marwen Corporation\n"
              "License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>\n");
}

namespace {

const QString kNoChip = "NORVIK_PORT=sim:clock=virtual,nochip";

} // namespace

TEST(Cli, WriteThenReadGivesTheImageBackThroughTheChipFile)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), out = dir.filePath("out.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));

    CliRun w = RunCli({"write", blink}, {SimPort(chip)});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(w.out, "Words written: 25;\nWords unchanged: 1068.\n");  // a blank chip already holds 3FFF
    EXPECT_EQ(w.err, "") << "no progress bar off a terminal, no faults";

    CliRun r = RunCli({"read", out, "--blocks", "program,data,id,config"}, {SimPort(chip)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string original = RunCli({"dump", blink}).out;
    const std::string back = RunCli({"dump", out}).out;
    // The same words; only the loaded flags differ, as the read file holds every area.
    EXPECT_EQ(back.substr(0, back.rfind("loaded:")), original.substr(0, original.rfind("loaded:")));

    // Writing the same image again changes nothing.
    w = RunCli({"write", blink}, {SimPort(chip)});
    EXPECT_EQ(w.out, "Words written: 0;\nWords unchanged: 1093.\n");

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

// Under auto a PIC16F83 is its own 512 words, which its addresses repeat
// from 0x0200: verify does not count them as differences, read saves the
// 512, blank lists each written word once, and each says why; a 1024-word
// chip with the same program is compared whole, without a word of it.
TEST(Cli, UnderAutoAPic16f83IsVerifiedReadAndCheckedAsItsOwnWords)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QStringList f83 = {SimPort(dir.filePath("f83.hex"), "part=16f83")};
    ASSERT_EQ(RunCli({"write", blink}, f83).exitCode, 0);
    const std::string hedge = "norvik-cli: the words from 0x0200 repeat those from 0x0000: the chip is a PIC16F83, of "
                              "512 words (or a 1024-word chip holding the same half twice, which the words cannot "
                              "tell apart); ";

    const CliRun verify = RunCli({"verify", blink}, f83);
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    EXPECT_EQ(verify.out, "The chip matches " + blink.toStdString() + ".\n");
    EXPECT_EQ(verify.err, hedge + "from 0x0200 only the words the file holds there were compared; --part 16f84 "
                                  "takes all 1024\n");

    const QString out = dir.filePath("out.hex");
    const CliRun read = RunCli({"read", out}, f83);
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.err, hedge + "the first 512 were saved; --part 16f84 takes all 1024\n");
    // The program records end at byte address 0x0400, word 512.
    unsigned programEnd = 0;
    for (const QByteArray& line : QByteArray::fromStdString(ReadWholeFile(out.toStdString())).split('\n'))
        if (line.size() > 9 && line.mid(7, 2) == "00" && line.mid(3, 4).toUInt(nullptr, 16) < 0x4000)
            programEnd = std::max(programEnd, line.mid(3, 4).toUInt(nullptr, 16) + line.mid(1, 2).toUInt(nullptr, 16));
    EXPECT_EQ(programEnd, 0x0400u);

    // blink.hex's 25 words: 14 program words, 6 EEPROM bytes, 4 ID words
    // and the configuration word.
    const CliRun blank = RunCli({"blank"}, f83);
    EXPECT_EQ(blank.exitCode, 1);
    EXPECT_EQ(blank.err, hedge + "only its 512 words are listed; --part 16f84 takes all 1024\n"
                                 "norvik-cli: the chip is not blank: 25 words are not erased\n");

    const QStringList f84 = {SimPort(dir.filePath("f84.hex"), "part=16f84")};
    ASSERT_EQ(RunCli({"write", blink}, f84).exitCode, 0);
    const CliRun whole = RunCli({"verify", blink}, f84);
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_EQ(whole.err, "");
}

TEST(Cli, ReadOfAnEmptySocketSavesNothing)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.hex");
    const CliRun r = RunCli({"read", out}, {kNoChip});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "norvik-cli: every word read as 0: no chip answered, or the chip is a PIC16F84 or PIC16F83 "
                     "protected with configuration word and ID words 0000, and the words read cannot tell the two "
                     "apart. Is there a chip in the socket, the right way round?; nothing was done\n");
    EXPECT_FALSE(QFile::exists(out));
    // A PIC16C84 named reads configuration bits 13-5 as 1: no doubt left.
    const CliRun named = RunCli({"read", out, "--part", "16c84"}, {kNoChip});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.err, "norvik-cli: no chip answered: every word read as 0, and a PIC16C84 reads bits 13-5 of its "
                         "configuration word as 1. Is there a chip in the socket, the right way round?; nothing was "
                         "done\n");
    EXPECT_FALSE(QFile::exists(out));

    // A chip whose words read 0 still answers with its configuration word.
    const QString chip = dir.filePath("chip.hex"), zeros = dir.filePath("zeros.hex");
    WriteWholeFile(zeros.toStdString(), ":1000000000000000000000000000000000000000F0\n");
    ASSERT_EQ(RunCli({"write", zeros}, {SimPort(chip)}).exitCode, 0);
    const CliRun answered = RunCli({"read", out, "--program", "0-7", "--blocks", "program"}, {SimPort(chip)});
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_EQ(answered.err, "");
}

// A read never replaces a file that is there (yesterday's backup) with
// what an empty socket or a protected chip gave: the file stays byte for
// byte; what was read, if anything, goes to a new name beside it, which the
// message gives.
TEST(Cli, AReadOfNoChipOrAProtectedChipReplacesNoFile)
{
    QTemporaryDir dir;
    const QString keep = dir.filePath("keep.hex");
    const std::string backup = ReadWholeFile(SourcePath("examples/blink.hex"));
    WriteWholeFile(keep.toStdString(), backup);
    const std::string d = dir.path().toStdString();
    const struct {
        const char* sim;
        std::string err;
        const char* saved;  // nothing saved when null
        const char* firstRecord;
    } cases[] = {
        {"nochip",
         "norvik-cli: every word read as 0: no chip answered, or the chip is a PIC16F84 or PIC16F83 protected with "
         "configuration word and ID words 0000, and the words read cannot tell the two apart. Is there a chip in the "
         "socket, the right way round?; nothing was done\n",
         nullptr, nullptr},
        {"protect",
         "norvik-cli: the chip is code-protected (configuration word 3FEF), so its memory reads as zeros; norvik-cli "
         "unprotect removes the protection, erasing the chip. " + d + "/keep.hex was left as it was; what was read "
         "is in " + d + "/keep.read.hex\n",
         "keep.read.hex", ":1000000000000000000000000000000000000000F0\r\n"},
        {"nochip,pullup",
         "norvik-cli: every word read as 3FFF and this programmer holds the status line high: a blank chip and an "
         "empty socket read alike, and the read cannot tell them apart. " + d + "/keep.hex was left as it was; what "
         "was read is in " + d + "/keep.read-2.hex; norvik-cli probe says what the programmer sees\n",
         "keep.read-2.hex", ":10000000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3F00\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sim);
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const CliRun r = RunCli({"read", keep}, {QString("NORVIK_PORT=sim:clock=virtual,") + c.sim});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadWholeFile(keep.toStdString()), backup);
        if (!c.saved) {
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
            continue;
        }
        const std::string saved = ReadWholeFile(dir.filePath(c.saved).toStdString());
        EXPECT_NE(saved.find(c.firstRecord), std::string::npos) << saved;
    }
}

// A read saves the blocks it read and, with --image, the image's own:
// written back, the file leaves the chip's other blocks as they are.
TEST(Cli, APartialReadSavesOnlyWhatItRead)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), other = dir.filePath("other.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    ASSERT_EQ(RunCli({"write", blink}, {SimPort(chip)}).exitCode, 0);

    const QString eight = dir.filePath("eight.hex");
    ASSERT_EQ(RunCli({"read", eight, "--blocks", "program", "--program", "0-7"}, {SimPort(chip)}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(eight.toStdString()),
              ":020000040000FA\r\n:1000000083160610831206140920061009200328FF\r\n:00000001FF\r\n");

    // The image gives the ID words; the read, the program memory.
    const QString ids = dir.filePath("ids.hex"), merged = dir.filePath("merged.hex");
    WriteWholeFile(ids.toStdString(), ":084000000A000B000C000D008A\n");
    ASSERT_EQ(RunCli({"read", merged, "--image", ids, "--blocks", "program"}, {SimPort(chip)}).exitCode, 0);
    const CliRun mergedDump = RunCli({"dump", merged});
    EXPECT_EQ(Lines(mergedDump.out).back(), "loaded: program id");
    EXPECT_NE(mergedDump.out.find(" 0000 000A 000B 000C 000D\n"), std::string::npos) << mergedDump.out;

    // A board set to HS with the watchdog on keeps that after a write of
    // a file read with --blocks program,data.
    const QString partial = dir.filePath("partial.hex"), hsWdt = dir.filePath("hs-wdt.hex");
    ASSERT_EQ(RunCli({"read", partial, "--blocks", "program,data"}, {SimPort(chip)}).exitCode, 0);
    EXPECT_EQ(Lines(RunCli({"dump", partial}).out).back(), "loaded: program data");
    EXPECT_EQ(Lines(ReadWholeFile(partial.toStdString())).size(), 1u + 128u + 8u + 1u);
    WriteWholeFile(hsWdt.toStdString(), ":02400E00FE3F73\n");
    ASSERT_EQ(RunCli({"write", hsWdt}, {SimPort(other)}).exitCode, 0);
    const CliRun back = RunCli({"write", partial}, {SimPort(other)});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    const CliRun probe = RunCli({"probe"}, {SimPort(other)});
    EXPECT_NE(probe.out.find("Configuration word: 3FFE: oscillator HS, watchdog on"), std::string::npos) << probe.out;
}

// One rejected line: write, verify and batch touch no port (no trace is
// written) and exit 1, unless --ignore-errors says to go on.
TEST(Cli, AnImageWithRejectedLinesIsNotProgrammed)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged.hex"), trace = dir.filePath("port.trace");
    std::string text = ReadWholeFile(SourcePath("examples/blink.hex"));
    const size_t record = text.find(":0C001000");
    ASSERT_NE(record, std::string::npos);
    text[record + 9] = text[record + 9] == '0' ? '1' : '0';  // its checksum no longer holds
    WriteWholeFile(damaged.toStdString(), text);
    const std::string refusal = "norvik-cli: " + damaged.toStdString() +
                                " has rejected lines (1): its lost words would be left blank, so the chip was not "
                                "touched; correct the file, or give --ignore-errors to go on with the lines accepted\n";
    const QStringList env{"NORVIK_PORT=sim:clock=virtual", "NORVIK_TRACE=" + trace};
    const QStringList refused[] = {
        {"write", damaged},
        {"verify", damaged},
        {"batch", damaged, "--count", "1", "--port", "sim:clock=virtual,tray=" + dir.filePath("tray") + ":1"},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = RunCli(args, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "norvik-cli: 1 error found while reading.\n" + refusal);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(QFile::exists(trace)) << "no port traffic";
        EXPECT_FALSE(QFile::exists(dir.filePath("tray/chip-1.hex")));
    }
    const CliRun goesOn = RunCli({"write", damaged, "--ignore-errors"}, env);
    EXPECT_EQ(goesOn.exitCode, 0) << goesOn.err;
    EXPECT_EQ(goesOn.out, "Words written: 19;\nWords unchanged: 1074.\n");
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
        {{"write", empty, "--blocks", "program", "--program", "0-0"}, SimPort(chip), chip, 3},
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
        // The chip file's failure is the simulator's to tell.
        EXPECT_NE(err.find(c.file == chip ? "norvik sim: chip file " + chip.toStdString() +
                                                " could not be saved (File too large)"
                                          : "Could not save the document " + c.file.toStdString() +
                                                ": the file-size limit was exceeded. The existing file was not changed."),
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
        {{"write", blink}, "NORVIK_PORT=/dev/null", 3,
         "norvik-cli: /dev/null: not a parallel-port device — use a ppdev device such as /dev/parport0\n\n"
         "Could not use the parallel port /dev/null. Check:\n"
         "-that the ppdev device is there: load the modules parport_pc and ppdev (sudo modprobe parport_pc ppdev);\n"
         "-the permission to open it, which group lp has: add yourself to the group (sudo adduser $USER lp) and log "
         "in again;\n"
         "-that no other program or driver (the printer's, lp) holds the port;\n"
         "-NORVIK_PORT chooses another device, NORVIK_PORT=sim the simulated programmer.\n"},
        {{"write", blink}, "NORVIK_PORT=sim:bogus", 3, "sim option \"bogus\""},
        {{"write", blink, "--no-auto"}, SimPort(chip, "stuck=3"), 1, "norvik-cli: Verify error (prog 0x0003)!"},
        {{"write", blink, "--program", "5-3"}, SimPort(chip), 2,
         "norvik-cli: --program 5-3: FROM comes after TO; give FROM no later than TO, from 0 to 1023 (0x3FF)"},
        {{"write", blink, "--data", "0-64"}, SimPort(chip), 2,
         "norvik-cli: --data 0-64: past the last address; give FROM-TO from 0 to 63 (0x3F)"},
        {{"write", blink, "--blocks", "program,flash"}, SimPort(chip), 2, "unknown block 'flash'"},
        {{"write", blink, "--timing"}, SimPort(chip), 2,
         "norvik-cli: --timing needs a value: --timing PROFILE (see norvik-cli --help)"},
        {{"write", blink, "--program", "0x10-0x1F", "--blocks", "program"}, SimPort(chip), 0, ""},
        {{"write", dir.filePath("none.hex")}, SimPort(chip), 1, "the file does not exist"},
        {{"write", configOnly, "--blocks", "config"}, SimPort(chip), 0, ""},
        {{"write", blink, "--program", "5-5", "--blocks", "program"}, SimPort(chip), 0, ""},
        {{"write", blink, "--program", "5", "--blocks", "program"}, SimPort(chip), 0, ""},  // one address
        {{"write", blink, "--program", "1024"}, SimPort(chip), 2,
         "norvik-cli: --program 1024: past the last address; give FROM-TO from 0 to 1023 (0x3FF)"},
        {{"write", blink, "--program", "0-2000"}, SimPort(chip), 2,
         "norvik-cli: --program 0-2000: past the last address; give FROM-TO from 0 to 1023 (0x3FF)"},
        {{"read", out, "--blocks", "program", "--program", "0-3"}, kNoChip, 1,
         "norvik-cli: every word read as 0: no chip answered, or the chip is a PIC16F84 or PIC16F83 protected"},
        {{"unprotect", "--yes"}, kNoChip, 1, "norvik-cli: every word read as 0: no chip answered"},
        {{"read", dir.filePath("no/dir/out.hex")}, SimPort(chip), 1, "Could not save the document"},
        {{"unprotect"}, SimPort(chip), 1, "not confirmed; the chip was not touched"},
        {{"unprotect", "--yes"}, SimPort(chip, "protect"), 0, ""},
        {{"erase"}, SimPort(chip), 1, "not confirmed; the chip was not touched"},
        {{"erase", "--blocks", "program,id", "--yes"}, SimPort(chip), 2,
         "erase erases the program and data blocks: --blocks program, data or program,data"},
        {{"erase", "--yes"}, kNoChip, 1, "norvik-cli: every word read as 0: no chip answered"},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args, {c.port});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_EQ(r.err.find("norvik sim:"), std::string::npos) << "the chip saw a fault: " << r.err;
    }
}

TEST(Cli, BadPortOrTimingSettingIsOneLineAndTouchesNoPort)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QString trace = dir.filePath("port.trace");
    const struct {
        QStringList env;
        QStringList extraArgs;
        std::string err;  // the whole of stderr
        int exitCode = 3;  // a bad setting; a bad --timing is a wrong command line
    } cases[] = {
        {{"NORVIK_PORT=junk"}, {},
         "norvik-cli: NORVIK_PORT=junk: not a port — use a ppdev device path (/dev/parport0), io:BASE for direct I/O "
         "(io:0x378), ftdi[:serial=SERIAL] for an FTDI adapter, or sim[:OPTIONS] for the simulated programmer\n"},
        {{"NORVIK_PORT=io:0x37G"}, {}, "norvik-cli: NORVIK_PORT=io:0x37G: bad I/O base — give 0x1 to 0xFFFE in hex or "
                                       "decimal, e.g. io:0x378\n"},
        {{"NORVIK_PORT=sim:clock=virtual,nochip=1"}, {},
         "norvik-cli: sim option \"nochip=1\": takes no value; write just nochip. Valid options: chip=PATH, "
         "clock=virtual, nochip, protect, stuck=ADDR, access=NS, pullup, noprogrammer, raise=SIGNAL@N, part=PART, rev=N, "
         "tray=DIR:N, swap=MS.\n"},
        {{"NORVIK_PORT=sim:clock=virtual", "NORVIK_TIMING=turbo"}, {},
         "norvik-cli: NORVIK_TIMING=turbo: not a timing profile; use standard, fast or fast:margin=N (N from 1 to 100, "
         "e.g. fast:margin=3)\n"},
        {{"NORVIK_PORT=sim:clock=virtual"}, {"--timing", "fast:margin=0.05"},
         "norvik-cli: --timing fast:margin=0.05: the margin must be a number from 1 to 100; use standard, fast or "
         "fast:margin=N (N from 1 to 100, e.g. fast:margin=3)\n", 2},
        // Below 1 the pauses would break the chip's minimums.
        {{"NORVIK_PORT=sim:clock=virtual"}, {"--timing", "fast:margin=0.99"},
         "norvik-cli: --timing fast:margin=0.99: the margin must be a number from 1 to 100; use standard, fast or "
         "fast:margin=N (N from 1 to 100, e.g. fast:margin=3)\n", 2},
        {{"NORVIK_PORT=sim:clock=virtual", "NORVIK_TIMING=fast:margin=0.5"}, {},
         "norvik-cli: NORVIK_TIMING=fast:margin=0.5: the margin must be a number from 1 to 100; use standard, fast or "
         "fast:margin=N (N from 1 to 100, e.g. fast:margin=3)\n"},
        // A value with a ": " of its own is still named whole, once.
        {{"NORVIK_PORT=sim:clock=virtual", "NORVIK_TIMING=x: y"}, {},
         "norvik-cli: NORVIK_TIMING=x: y: not a timing profile; use standard, fast or fast:margin=N (N from 1 to 100, "
         "e.g. fast:margin=3)\n"},
        {{"NORVIK_PORT=sim:clock=virtual"}, {"--timing", "fast:margin=a: b"},
         "norvik-cli: --timing fast:margin=a: b: the margin must be a number from 1 to 100; use standard, fast or "
         "fast:margin=N (N from 1 to 100, e.g. fast:margin=3)\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const CliRun r = RunCli(QStringList{"write", blink} + c.extraArgs, c.env + QStringList{"NORVIK_TRACE=" + trace});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadWholeFile(trace.toStdString()), "") << "no port access";
    }

    // --timing wins over the environment, also over a bad value there.
    const CliRun r = RunCli({"write", blink, "--timing", "fast"},
                            {"NORVIK_PORT=sim:clock=virtual", "NORVIK_TIMING=turbo", "NORVIK_TRACE=" + trace});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadWholeFile(trace.toStdString()).find("\nU "), std::string::npos) << "the fast profile paced it";
}

TEST(Cli, FastTimingWritesAndReadsWithoutFaults)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), out = dir.filePath("out.hex"), trace = dir.filePath("port.trace");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    // A port that takes no time: only the profile's own pauses space the edges.
    const QString port = SimPort(chip, "access=0");
    // A chip that is not blank: the check at the start needs no loopback,
    // whose settling waits are not the profile's.
    ASSERT_EQ(RunCli({"write", blink, "--timing", "fast"}, {port}).exitCode, 0);
    CliRun w = RunCli({"write", blink, "--no-auto", "--timing", "fast"}, {port, "NORVIK_TRACE=" + trace});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(w.err, "");
    const std::string lines = ReadWholeFile(trace.toStdString());
    EXPECT_NE(lines.find("\nU 0.2\n"), std::string::npos);
    EXPECT_NE(lines.find("\nU 2\n"), std::string::npos);
    EXPECT_EQ(lines.find("\nS 0\n"), std::string::npos) << "no yields between edges";
    EXPECT_EQ(lines.find("\nS 1\n"), std::string::npos) << "no 1 ms after a command";

    QFile::remove(trace);
    CliRun r = RunCli({"read", out, "--blocks", "program,data,id,config"},
                      {port, "NORVIK_TIMING=fast:margin=1", "NORVIK_TRACE=" + trace});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(ReadWholeFile(trace.toStdString()).find("\nU 0.1\n"), std::string::npos) << "the margin from the environment";
    const std::string original = RunCli({"dump", blink}).out, back = RunCli({"dump", out}).out;
    EXPECT_EQ(back.substr(0, back.rfind("loaded:")), original.substr(0, original.rfind("loaded:")));
}

// In real time, on a port whose accesses take no time or 300 ns, each
// profile's own pauses hold the chip's minimum times: the simulated chip,
// which would lose step at the first one broken, reports nothing.
TEST(Cli, RealTimeRunsKeepTheChipsMinimumsOnAFastPort)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    for (const char* profile : {"standard", "fast:margin=1"}) {
        for (const char* access : {"access=0", "access=300"}) {
            SCOPED_TRACE(std::string(profile) + " " + access);
            const QString port = "NORVIK_PORT=sim:chip=" + dir.filePath(QString(profile) + access) + "," + access;
            // Every word the file holds, each programmed, and the configuration word.
            const QStringList part = {"--blocks", "program,config", "--program", "0-63", "--timing", profile};
            const CliRun w = RunCli(QStringList{"write", blink, "--no-auto"} + part, {port});
            EXPECT_EQ(w.exitCode, 0) << w.err;
            EXPECT_EQ(w.err, "");
            const CliRun v = RunCli(QStringList{"verify", blink} + part, {port});
            EXPECT_EQ(v.exitCode, 0) << v.err;
            EXPECT_EQ(v.err, "");
        }
    }
}

TEST(Cli, ProbeTellsProgrammerAndChipApart)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), guarded = dir.filePath("guarded.hex");
    // ID words 000A-000D, configuration word 3FF1 (XT, no watchdog, no power-up timer).
    const std::string image = ":084000000A000B000C000D008A\n:02400E00F13F80\n:00000001FF\n";
    WriteWholeFile(chip.toStdString(), image);
    WriteWholeFile(guarded.toStdString(), image);
    const struct {
        const char* what;
        QString port;
        int exitCode;
        std::vector<std::string> outHas;
        std::string err;
    } cases[] = {
        {"programmer and chip", SimPort(chip), 0,
         {"Programmer: answered", "Chip: present\n",
          "Part: PIC16C84, PIC16F84 or PIC16F83 (no device ID)\n",
          "Configuration word: 3FF1: oscillator XT, watchdog off, power-up timer off, code protection off (as on a "
          "PIC16C84)\n",
          "ID words: 000A 000B 000C 000D\n"},
         ""},
        {"programmer alone", kNoChip, 1, {"Programmer: answered", "Chip: no answer (every word read as 0000, 0x2006 too), or a PIC16F84 or PIC16F83 protected with ID words and configuration word 0000; the probe cannot tell the two apart\n"},
         "norvik-cli: no chip answered; is there a chip in the socket, the right way round?\n"},
        {"no programmer", "NORVIK_PORT=sim:clock=virtual,noprogrammer", 3, {"Programmer: nothing answered"},
         "norvik-cli: no programmer answered; check the cable, the programmer's power, and that NORVIK_PORT names "
         "the port it is on\n"},
        {"protected chip", SimPort(guarded, "protect"), 0,
         {"Chip: present\n", "Configuration word: 3FE1: oscillator XT, watchdog off, power-up timer off, code "
                             "protection on (as on a PIC16C84)\n", "ID words: 000A 000B 000C 000D\n"},
         ""},
        {"blank chip on a programmer without pull-up", SimPort(dir.filePath("new.hex")), 0,
         {"released, RB7 reads 0)", "Chip: present (blank: every word read 3FFF)\n"}, ""},
        {"empty socket on a programmer that pulls RB7 high", "NORVIK_PORT=sim:clock=virtual,nochip,pullup", 0,
         {"released, RB7 reads 1", "a blank chip, or an empty socket on this programmer", "cannot tell which"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = RunCli({"probe"}, {c.port});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out.substr(0, 6), "Port: ");
        for (const std::string& has : c.outHas)
            EXPECT_NE(r.out.find(has), std::string::npos) << has << "\n" << r.out;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Cli, VerifyErrorAtTheFirstWordSuggestsTheProbe)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    // An empty socket on a programmer that holds the line high reads blank.
    const CliRun first = RunCli({"write", blink, "--no-auto"}, {"NORVIK_PORT=sim:clock=virtual,nochip,pullup"});
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_NE(first.err.find("norvik-cli: not even the first word verified; norvik-cli probe checks"),
              std::string::npos) << first.err;
    const CliRun later = RunCli({"write", blink, "--no-auto"}, {SimPort(chip, "stuck=3")});
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_EQ(later.err.find("probe"), std::string::npos) << later.err;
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
        // The signal comes while the check at the start runs.
        {{"write", blink, "--no-auto"}, "interrupted; nothing was done"},
        {{"read", out}, "interrupted; nothing was done"},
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

FakePpdev& g_port = FakePpdev::Current();

} // namespace

TEST(Cli, PortFailureAndProtectionLeftOnAreReported)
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
        // The read's check at the start takes some 120 status reads.
        {{"read", out}, PPRSTATUS, 500, reads + ". The transfer stopped after ", " was not written\n"},
        {{"read", out}, PPWDATA, 1, writes + "; check that the programmer is connected and powered\n", ""},
        {{"write", blink}, PPWDATA, 50, writes + "; check that the programmer is connected and powered\n", ""},
        {{"unprotect", "--yes"}, PPWDATA, 500, writes + "; check the programmer's cable and power", ""},
        // Past the check, in the erase.
        {{"erase", "--yes"}, PPWDATA, 2000,
         writes + "; the erase may not have finished. Check the programmer's cable and power, then try again\n", ""},
    };
    const fw::ScopedHook<fw::SetVirtualClock> virtualClock(true);
    const ScopedEnv defaultPort("NORVIK_PORT", std::nullopt);  // /dev/parport0, through the stand-in kernel
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " failing at " + std::to_string(c.failFrom));
        std::string error;
        auto blank = CreateSimPortDevice("clock=virtual", error);
        g_port = FakePpdev{.chip = blank.get(), .failing = c.failing, .failFrom = c.failFrom};
        CPortSyscallsGuard port(FakePpdev::Syscalls());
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

    // Confirmed on the terminal, the removal's port failure is told once,
    // in the tool's own line, not again as a box.
    {
        std::string error;
        auto blank = CreateSimPortDevice("clock=virtual", error);
        g_port = FakePpdev{.chip = blank.get(), .failing = PPWDATA, .failFrom = 500};
        CPortSyscallsGuard port(FakePpdev::Syscalls());
        std::istringstream answer("y\n");
        std::streambuf* const oldIn = std::cin.rdbuf(answer.rdbuf());
        std::string name = "norvik-cli", command = "unprotect";
        char* argv[] = {name.data(), command.data()};
        testing::internal::CaptureStderr();
        const int status = ::RunCli(2, argv);
        const std::string err = testing::internal::GetCapturedStderr();
        std::cin.rdbuf(oldIn);
        EXPECT_EQ(status, kExitNoPort) << err;
        const size_t first = err.find("port failed");
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find("port failed", first + 1), std::string::npos) << err;
        EXPECT_NE(err.find(writes + "; check the programmer's cable and power"), std::string::npos) << err;
    }

    // A programmer that never gives the chip the removal sequence (no
    // programming voltage, say): the configuration word read back shows the
    // protection still on.
    std::string error;
    auto chip = CreateSimPortDevice("clock=virtual,protect", error);
    ASSERT_TRUE(chip) << error;
    g_port = FakePpdev{};
    g_port.chip = chip.get();
    g_port.blindAfterIdles = 2;  // after the session's first idle byte and the check's, up to the sequence's
    {
        CPortSyscallsGuard port(FakePpdev::Syscalls());
        std::string name = "norvik-cli", command = "unprotect", yes = "--yes";
        char* argv[] = {name.data(), command.data(), yes.data()};
        testing::internal::CaptureStderr();
        EXPECT_EQ(::RunCli(3, argv), kExitFileError);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "norvik-cli: the chip is still code-protected (configuration word 3FEF); check the programming "
                  "voltage and run norvik-cli unprotect again\n");
    }
    EXPECT_TRUE(chip->IsProtected());
}

// A signal at a chosen port access (the simulator's raise=) stops whatever
// part of the run it hits: the stop is told, nothing half read is saved,
// the lines end idle and the exit status is 128 + the signal.
TEST(Cli, EverySignalStopsTheRunWhereverItHits)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QString out = dir.filePath("out.hex");
    const QString trace = dir.filePath("port.trace");
    const char kUnchecked[] = "norvik-cli: interrupted; the protection removal ran to its end but was not checked";
    // An empty socket's full read takes 80717 port accesses, the last 202
    // of them the configuration word read after it; the protection removal
    // about 200, its check the rest of 406.
    const struct {
        QStringList args;
        const char* sim;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"write", blink, "--no-auto"}, "raise=HUP@12000", 128 + SIGHUP, "interrupted; the chip is only partly written"},
        {{"write", blink, "--no-auto"}, "raise=QUIT@12000", 128 + SIGQUIT, "interrupted; the chip is only partly written"},
        {{"read", out}, "raise=TERM@5000", 128 + SIGTERM, "interrupted; the read was not finished and "},
        {{"read", out, "--blocks", "program,data"}, "raise=INT@80650", 128 + SIGINT,
         " " + out.toStdString() + " was not written"},
        // The check at the start takes some 570 accesses: a signal there
        // stops the run before the chip is touched.
        {{"unprotect", "--yes"}, "raise=INT@100", 128 + SIGINT, "norvik-cli: interrupted; nothing was done"},
        {{"unprotect", "--yes"}, "raise=TERM@700", 128 + SIGTERM, kUnchecked},
        // In a command's last word or its final check the work is done; the
        // run still ends as the signal asks. A probe takes some 900 accesses,
        // a write of the sample onto a blank chip 91226, a verify 81535.
        {{"probe"}, "raise=HUP@500", 128 + SIGHUP, "stopped by signal 1 as the command was ending"},
        {{"probe"}, "raise=INT@10", 128 + SIGINT, "stopped by signal 2 as the command was ending"},
        {{"write", blink}, "raise=INT@91219", 128 + SIGINT, "stopped by signal 2 as the command was ending"},
        {{"verify", blink}, "raise=TERM@81528", 128 + SIGTERM, "stopped by signal 15 as the command was ending"},
        {{"blank"}, "raise=QUIT@81528", 128 + SIGQUIT, "stopped by signal 3 as the command was ending"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " " + c.sim);
        QFile::remove(trace);
        const CliRun r = RunCli(c.args, {QString("NORVIK_PORT=sim:clock=virtual,") + c.sim, "NORVIK_TRACE=" + trace});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Code protection removed"), std::string::npos) << r.out;
        EXPECT_FALSE(QFile::exists(out)) << "nothing half read is saved";
        const std::string lines = ReadWholeFile(trace.toStdString());
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines.substr(lines.size() - 5), "W 24\n") << "the lines end idle";
    }
}

// With nothing on the port the status line floats high and every word
// reads as a blank chip's: no command may take that for a chip.
TEST(Cli, NothingConnectedIsNoBlankChip)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex"), guarded = dir.filePath("guarded.hex");
    const QString out = dir.filePath("out.hex");
    const QString blank = dir.filePath("blank.hex");
    WriteWholeFile(blank.toStdString(), ":10000000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3F00\n:00000001FF\n");
    const QString nothing = "NORVIK_PORT=sim:clock=virtual,noprogrammer";
    const std::string noProgrammer = "norvik-cli: no programmer answered on sim:clock=virtual,noprogrammer: every "
                                     "word read as all ones and the status line did not follow RB7; check the cable";
    const struct {
        QStringList args;
        QString port;
        int exitCode;
        std::string errHas;
        std::string outHas;
    } cases[] = {
        {{"unprotect", "--yes"}, nothing, 3, noProgrammer, ""},
        {{"read", out}, nothing, 3, noProgrammer, ""},
        {{"read", out, "--blocks", "config"}, nothing, 3, noProgrammer, ""},
        {{"write", blank, "--no-auto"}, nothing, 3, noProgrammer, ""},
        // A blank chip on a programmer that answers is still a blank chip.
        {{"write", blank, "--no-auto"}, SimPort(chip), 0, "", "Words written: 1024;"},
        {{"read", out, "--blocks", "config"}, SimPort(chip), 0, "", ""},
        {{"unprotect", "--yes"}, SimPort(chip), 0, "",
         "The chip was not protected (configuration word 3FFF); the sequence erased it all the same"},
        // A protected chip reads as zeros: said, saved, and not a success.
        {{"read", out}, SimPort(guarded, "protect"), 1,
         "the chip is code-protected (configuration word 3FEF), so its memory reads as zeros; norvik-cli unprotect",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " on " + c.port.toStdString());
        QFile::remove(out);
        const CliRun r = RunCli(c.args, {c.port});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
        if (c.exitCode == 3) {
            EXPECT_FALSE(QFile::exists(out)) << "nothing read from an empty port is saved";
            EXPECT_EQ(r.out, "") << "nothing is claimed";
        }
        if (c.port == SimPort(guarded, "protect")) {
            EXPECT_TRUE(QFile::exists(out)) << "what was read is kept";
        }
    }
}

TEST(Cli, OutputThatCannotBeWrittenIsAFailure)
{
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    for (const QStringList& args : {QStringList{"dump", blink}, QStringList{"probe"}, QStringList{"--help"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("NORVIK_PORT", "sim:clock=virtual");
        p.setProcessEnvironment(e);
        p.setStandardOutputFile("/dev/full");
        p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_NE(p.readAllStandardError().toStdString().find("norvik-cli: writing the output failed (No space left "
                                                               "on device)"),
                  std::string::npos);
    }
}

namespace {

Handshake* g_handshake = nullptr;
const FileSyscalls g_realFileCalls = FileSys();

// Stand-ins that hold the save at one of its steps until the parent lets go.
void HoldAtWrite(FileSyscalls& c)
{
    c.Write = [](int fd, const void* buffer, size_t count) {
        g_handshake->Reached();
        return g_realFileCalls.Write(fd, buffer, count);
    };
}
void HoldAtFsync(FileSyscalls& c)
{
    c.Fsync = [](int fd) {
        g_handshake->Reached();
        return g_realFileCalls.Fsync(fd);
    };
}
void HoldAtRename(FileSyscalls& c)
{
    c.Rename = [](const char* from, const char* to) {
        g_handshake->Reached();
        return g_realFileCalls.Rename(from, to);
    };
}

} // namespace

// A signal that ends the tool mid-save (a closed terminal's SIGHUP, a kill's
// SIGTERM, Ctrl-C) takes the temporary file with it and leaves the old file
// as it was; started under nohup, the tool ignores SIGHUP and finishes.
TEST(Cli, ASignalThatEndsConvertMidSaveLeavesNoTemporaryFile)
{
    const std::string blink = SourcePath("examples/blink.hex");
    const struct {
        const char* what;
        int sig;
        bool ignoredAtStart;
        void (*hold)(FileSyscalls&);
    } cases[] = {
        {"SIGTERM before the rename", SIGTERM, false, HoldAtRename},
        {"SIGHUP while writing", SIGHUP, false, HoldAtWrite},
        {"SIGINT at the sync", SIGINT, false, HoldAtFsync},
        {"SIGHUP under nohup", SIGHUP, true, HoldAtRename},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string out = dir.filePath("out.hex").toStdString();
        const std::string old = "old contents\n";
        WriteWholeFile(out, old);
        Handshake handshake;
        g_handshake = &handshake;
        bool reached = false;
        const ChildEnd end = RunInChild(
            [&] {
                for (int sig : {SIGHUP, SIGINT, SIGTERM})
                    StartedWith(sig, c.ignoredAtStart && sig == c.sig);
                FileSyscalls calls = FileSys();
                c.hold(calls);
                CFileSyscallsGuard guard(calls);
                std::string name = "norvik-cli", command = "convert", in = blink, to = out;
                char* argv[] = {name.data(), command.data(), in.data(), to.data()};
                return "exit " + std::to_string(::RunCli(4, argv));
            },
            [&](pid_t child) {
                reached = handshake.WaitUntilReached();
                ::kill(child, c.sig);
                handshake.Release();
            });
        EXPECT_TRUE(reached) << "the save got to the step held";
        if (c.ignoredAtStart) {
            EXPECT_EQ(end.report, "exit 0");
            EXPECT_EQ(DescribeEnd(end.status), "exit 0");
            const std::string bytes = ReadWholeFile(out);
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 140) << "saved";
        } else {
            EXPECT_EQ(DescribeEnd(end.status), "signal " + std::to_string(c.sig)) << end.report;
            EXPECT_EQ(ReadWholeFile(out), old) << "the old file, byte for byte";
        }
        EXPECT_EQ(CountEntries(dir.path().toStdString()), 1) << "no temporary file left";
    }
    g_handshake = nullptr;
}

// The tool tells a link it will not follow in the same words as the window.
TEST(Cli, ConvertRefusesALinkTheKernelWouldNotFollow)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link another owner needs root";
    QTemporaryDir dir;
    const std::string shared = dir.filePath("shared").toStdString(), target = dir.filePath("image.hex").toStdString();
    const std::string link = shared + "/link.hex";
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    WriteWholeFile(target, "old contents\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);

    const CliRun r = RunCli({"convert", QString::fromStdString(SourcePath("examples/blink.hex")),
                             QString::fromStdString(link)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "norvik-cli: Could not save the document " + link +
                         ": the symbolic link belongs to another user in a shared directory and is not followed, for "
                         "safety. The existing file was not changed.\n");
    EXPECT_EQ(ReadWholeFile(target), "old contents\n");
    EXPECT_EQ(CountEntries(shared), 1);
    EXPECT_EQ(CountEntries(dir.path().toStdString()), 2) << "no temporary file left";
}

// One success and one error of every command, in both languages: the run's
// language throughout, under the one prefix.
TEST(Cli, EveryCommandSpeaksTheRunsLanguage)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const QString chip = dir.filePath("chip.hex"), out = dir.filePath("out.hex"), missing = dir.filePath("none.hex");
    ASSERT_EQ(RunCli({"write", blink}, {SimPort(chip)}).exitCode, 0);
    const QString noChip = "NORVIK_PORT=sim:clock=virtual,nochip";
    const struct {
        QStringList args;
        QString port;
        int exitCode;
        bool onStdout;
        std::string italian, english;
    } cases[] = {
        {{"dump", blink}, "", 0, true, " PIC16C84: oscillatore XT, watchdog spento, power-up timer spento, protezione "
                                       "disattivata", " PIC16C84: oscillator XT, watchdog off, power-up timer off, code "
                                                      "protection off"},
        {{"dump", missing}, "", 1, false, "norvik-cli: Impossibile aprire il documento " + missing.toStdString() +
                                               ": il file non esiste.",
         "norvik-cli: Could not open the document " + missing.toStdString() + ": the file does not exist."},
        {{"convert", blink, out}, "", 0, true, "Salvato ", "Saved "},
        {{"convert", blink}, "", 2, false, "norvik-cli: convert vuole due file", "norvik-cli: convert takes two files"},
        {{"write", blink}, SimPort(chip), 0, true, "Words scritte: 0;", "Words written: 0;"},
        {{"write", blink, "--program", "9-2"}, SimPort(chip), 2, false, "norvik-cli: --program 9-2: DA viene dopo A",
         "norvik-cli: --program 9-2: FROM comes after TO"},
        {{"verify", blink}, SimPort(chip), 0, true, "Il chip corrisponde a ", "The chip matches "},
        {{"verify", blink}, noChip, 1, false, "norvik-cli: ogni word letta valeva 0: nessun chip ha risposto",
         "norvik-cli: every word read as 0: no chip answered"},
        {{"read", out}, SimPort(chip), 0, true, "Letto il chip in ", "Read the chip into "},
        {{"read", out, "--blocks", "flash"}, SimPort(chip), 2, false, "norvik-cli: blocco sconosciuto 'flash'",
         "norvik-cli: unknown block 'flash'"},
        {{"blank", "--blocks", "data"}, SimPort(chip), 1, false, "norvik-cli: il chip non e` vergine",
         "norvik-cli: the chip is not blank"},
        {{"blank", "--blocks", "id"}, noChip, 1, false, "norvik-cli: ogni word letta valeva 0: nessun chip ha risposto",
         "norvik-cli: every word read as 0: no chip answered"},
        {{"unprotect", "--yes"}, SimPort(chip), 0, true, "Il chip non era protetto (configuration word ",
         "The chip was not protected (configuration word "},
        {{"unprotect"}, SimPort(chip), 1, false, "norvik-cli: non confermato", "norvik-cli: not confirmed"},
        {{"blank"}, SimPort(chip), 0, true, "Il chip e` vergine.", "The chip is blank."},
        {{"probe"}, SimPort(chip), 0, true, "Porta: ", "Port: "},
        {{"probe"}, "NORVIK_PORT=sim:clock=virtual,noprogrammer", 3, false,
         "norvik-cli: nessun programmatore ha risposto", "norvik-cli: no programmer answered"},
        {{"--help"}, "", 0, true, "Uso: norvik-cli COMANDO", "Usage: norvik-cli COMMAND"},
        {{"probe", "--help"}, "", 0, true, "Uso:\n  norvik-cli probe", "Usage:\n  norvik-cli probe"},
        {{"--part=16f84", "dump", blink}, "", 0, true, " PIC16F84: ", " PIC16F84: "},
    };
    for (const auto& c : cases) {
        for (const bool english : {false, true}) {
            SCOPED_TRACE(c.args.join(' ').toStdString() + (english ? " (en)" : " (it)"));
            QStringList env = {english ? "NORVIK_LANG=en" : "NORVIK_LANG=it"};
            if (!c.port.isEmpty())
                env << c.port;
            const CliRun r = RunCli(c.args, env);
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
            const std::string& text = c.onStdout ? r.out : r.err;
            EXPECT_NE(text.find(english ? c.english : c.italian), std::string::npos) << text;
            // Every line the tool says of itself has its prefix.
            for (const std::string& line : Lines(r.err))
                EXPECT_TRUE(line.starts_with("norvik-cli: ")) << line;
        }
    }
}

// Each part erased its own way: the blocks chosen read back blank, the
// others word for word as the image wrote them, and the simulated chip saw
// no fault in the sequences.
TEST(Cli, EraseBlanksTheChosenBlocksAndKeepsTheOthers)
{
    QTemporaryDir dir;
    const QString blink = QString::fromStdString(SourcePath("examples/blink.hex"));
    const struct {
        const char* simPart;
        const char* named;  // --part
        const char* blocks;
        const char* kept;   // compared with the image afterwards
        const char* out;
    } cases[] = {
        {"16f84a", "auto", "program,data", "id,config", "Erased and read back blank: program memory and data EEPROM.\n"},
        {"16f84", "16f84", "data", "program,id,config", "Erased and read back blank: data EEPROM.\n"},
        {"16f83", "16f83", "program", "data,id,config", "Erased and read back blank: program memory.\n"},
        {"16c84", "16c84", "data", "program,id,config", "Erased and read back blank: data EEPROM.\n"},
        {"16c84", "16c84", "program", "data,id,config",
         "Erased and read back blank: program memory. The PIC16C84 erases its program memory only with the sequence "
         "that removes the protection, which erases the whole chip: the rest was written back as it was and "
         "verified.\n"},
        {"16f84", "auto", "program", "data,id,config",
         "Erased and read back blank: program memory. The chip may be a PIC16C84 (it has no device ID, and its "
         "configuration word does not rule one out), which erases its program memory only with the sequence that "
         "removes the protection, which erases the whole chip: the rest was written back as it was and verified.\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.simPart) + " --part " + c.named + " --blocks " + c.blocks);
        const QString chip = dir.filePath(QString("chip%1.hex").arg(++n));
        const QStringList env = {SimPort(chip, QString("part=") + c.simPart), QString("NORVIK_PART=") + c.named};
        ASSERT_EQ(RunCli({"write", blink}, env).exitCode, 0);
        const CliRun erase = RunCli({"erase", "--blocks", c.blocks, "--yes"}, env);
        EXPECT_EQ(erase.exitCode, 0) << erase.err;
        EXPECT_EQ(erase.out, c.out);
        EXPECT_EQ(erase.err.find("norvik sim:"), std::string::npos) << erase.err;
        const CliRun blank = RunCli({"blank", "--blocks", c.blocks}, env);
        EXPECT_EQ(blank.exitCode, 0) << blank.err;
        EXPECT_EQ(blank.out, "The chip is blank.\n");
        const CliRun verify = RunCli({"verify", blink, "--blocks", c.kept}, env);
        EXPECT_EQ(verify.exitCode, 0) << verify.err << verify.out;
    }
}

// A protected chip is erased whole, the one way there is.
TEST(Cli, EraseOfAProtectedChipErasesItWhole)
{
    QTemporaryDir dir;
    const QString chip = dir.filePath("chip.hex");
    const CliRun erase = RunCli({"erase", "--blocks", "data", "--yes"}, {SimPort(chip, "protect,part=16f84a")});
    EXPECT_EQ(erase.exitCode, 0) << erase.err;
    EXPECT_EQ(erase.out, "Erased and read back blank: program memory, data EEPROM, ID words and configuration word. "
                         "The chip was protected: only the sequence that removes the protection erases it, and all "
                         "of it.\n");
    EXPECT_EQ(RunCli({"blank"}, {SimPort(chip, "part=16f84a")}).out, "The chip is blank.\n");
}

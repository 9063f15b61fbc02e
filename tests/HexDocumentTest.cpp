// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdio>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "resources/Texts.h"
#include "ui/NorvikDoc.h"
#include "tests/TestSupport.h"

namespace {

using Doc = CNorvikDoc;

// A record with a correct checksum, from its fields.
std::string Record(int type, int address, const std::vector<int>& bytes)
{
    int sum = int(bytes.size()) + (address >> 8) + (address & 0xFF) + type;
    std::string s = CString::Formatted(":%02X%04X%02X", int(bytes.size()), address, type).str();
    for (int b : bytes) {
        s += CString::Formatted("%02X", b).str();
        sum += b;
    }
    return s + CString::Formatted("%02X", (256 - sum % 256) % 256).str();
}

bool SameImage(const CNorvikDoc& a, const CNorvikDoc& b)
{
    return std::equal(std::begin(a.m_wProgram), std::end(a.m_wProgram), std::begin(b.m_wProgram)) &&
           std::equal(std::begin(a.m_wData), std::end(a.m_wData), std::begin(b.m_wData)) &&
           std::equal(std::begin(a.m_wId), std::end(a.m_wId), std::begin(b.m_wId)) && a.m_wConfig == b.m_wConfig;
}

std::string Flags(const CNorvikDoc& d)
{
    std::string s;
    s += d.m_bProgramLoaded ? 'P' : '-';
    s += d.m_bDataLoaded ? 'D' : '-';
    s += d.m_bIdLoaded ? 'I' : '-';
    s += d.m_bConfigLoaded ? 'C' : '-';
    return s;
}

} // namespace

TEST(HexFile, NewImageHoldsTheResetValues)
{
    // A fresh value, and a document after New.
    const CDeviceImage fresh;
    for (WORD w : fresh.m_wProgram) ASSERT_EQ(w, 0x3FFF);
    for (WORD w : fresh.m_wData) ASSERT_EQ(w, 0x00FF);
    for (WORD w : fresh.m_wId) ASSERT_EQ(w, 0x0000);
    EXPECT_EQ(fresh.m_wConfig, 0x3FF1);
    EXPECT_FALSE(fresh.m_bProgramLoaded || fresh.m_bDataLoaded || fresh.m_bIdLoaded || fresh.m_bConfigLoaded);

    Doc doc;
    doc.m_wProgram[5] = 1;
    doc.m_bIdLoaded = TRUE;
    ASSERT_TRUE(doc.OnNewDocument());
    for (WORD w : doc.m_wProgram) ASSERT_EQ(w, 0x3FFF);
    for (WORD w : doc.m_wData) ASSERT_EQ(w, 0x00FF);
    for (WORD w : doc.m_wId) ASSERT_EQ(w, 0x0000);
    EXPECT_EQ(doc.m_wConfig, 0x3FF1);
    EXPECT_EQ(Flags(doc), "----");
    EXPECT_FALSE(doc.IsModified());
}

TEST(HexFile, HexDigitValue)
{
    const std::string digits = "0123456789ABCDEFabcdef";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << digits[i];
    for (char c : std::string("gG:/@ \x7f\x80"))
        EXPECT_EQ(HexDigitValue(c), 0) << int(c);
}

// Each line alone on a fresh image: its verdict, the flags it leaves and a
// check of what it stored.
TEST(HexFile, LineRules)
{
    const struct {
        const char* what;
        std::string line;
        bool accepted;
        std::string flags;
        std::function<bool(const CNorvikDoc&)> effect;
    } cases[] = {
        {"config record", ":02400E00F13F80", true, "---C", [](auto& d) { return d.m_wConfig == 0x3FF1; }},
        {"blanks and tabs ignored", ": 02 400E 00 F13F\t80 ", true, "---C", [](auto& d) { return d.m_wConfig == 0x3FF1; }},
        {"high codes dropped", ":02400E\x80\xff" "00F13F80", true, "---C", [](auto& d) { return d.m_wConfig == 0x3FF1; }},
        {"lower case digits", ":02001000ab1231", true, "P---",
         [](auto& d) { return d.m_wProgram[8] == 0x12AB; }},
        {"program words, whole 16 bits", Record(0, 0x0000, {0x34, 0xF2, 0xFF, 0xFF}), true, "P---",
         [](auto& d) { return d.m_wProgram[0] == 0xF234 && d.m_wProgram[1] == 0xFFFF && d.m_wProgram[2] == 0x3FFF; }},
        {"data word keeps high byte", Record(0, 0x4202, {0x55, 0x12}), true, "-D--",
         [](auto& d) { return d.m_wData[1] == 0x1255 && d.m_wData[0] == 0x00FF; }},
        {"end of program memory, tail skipped", Record(0, 0x07F8, std::vector<int>(16, 0x01)), true, "P---",
         [](auto& d) { return d.m_wProgram[0x3FC] == 0x0101 && d.m_wProgram[0x3FF] == 0x0101 && d.m_wProgram[0x3FB] == 0x3FFF; }},
        {"ids, reserved skipped, config", Record(0, 0x4000, {1, 0, 2, 0, 3, 0, 4, 0, 9, 9, 9, 9, 9, 9, 0x77, 0x3F}), true, "--IC",
         [](auto& d) { return d.m_wId[0] == 1 && d.m_wId[3] == 4 && d.m_wConfig == 0x3F77; }},
        {"address in no area", Record(0, 0x3000, {1, 2}), true, "----", nullptr},
        {"byte count 0", ":0000000000", true, "----", nullptr},
        {"end-of-file record", ":00000001FF", true, "----", nullptr},
        {"extended address, non-zero", Record(4, 0, {0x12, 0x34}), true, "----", nullptr},
        {"other type, odd address and count", Record(2, 0x0001, {1, 2, 3}), true, "----", nullptr},
        {"non-hex digit read as 0 gives the right checksum", ":02400E00F13F8G", true, "---C",
         [](auto& d) { return d.m_wConfig == 0x3FF1; }},
        {"non-hex digit read as 0 breaks the checksum", ":02400E00F13Fg0", false, "----", nullptr},
        {"non-hex digit in the data", ":02400E00FX3F81", true, "---C", [](auto& d) { return d.m_wConfig == 0x3FF0; }},
        {"empty line", "", false, "----", nullptr},
        {"blanks only", "   \t  ", false, "----", nullptr},
        {"too short", ":00000000", false, "----", nullptr},
        {"no start code", ";02400E00F13F80", false, "----", nullptr},
        {"length does not match count", ":02400E00F13F3F80", false, "----", nullptr},
        {"bad checksum", ":02400E00F13F81", false, "----", nullptr},
        {"odd address", Record(0, 0x0001, {1, 2}), false, "----", nullptr},
        {"odd byte count", Record(0, 0x0000, {1, 2, 3}), false, "----", nullptr},
    };
    for (const auto& c : cases) {
        Doc doc;
        Doc fresh;
        EXPECT_EQ(ParseHexLine(doc, c.line.c_str()), c.accepted ? TRUE : FALSE) << c.what << ": " << c.line;
        EXPECT_EQ(Flags(doc), c.flags) << c.what;
        if (c.effect)
            EXPECT_TRUE(c.effect(doc)) << c.what;
        else
            EXPECT_TRUE(SameImage(doc, fresh)) << c.what << " changed the image";
    }
}

TEST(HexFile, SavedNewImageIsTheFixedLayout)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("new.hex").toStdString();
    Doc doc;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const std::string bytes = ReadWholeFile(path);

    std::string expected = ":020000040000FA\r\n";
    for (int a = 0; a < 0x800; a += 0x10) {
        std::vector<int> words;
        for (int k = 0; k < 8; ++k) words.insert(words.end(), {0xFF, 0x3F});
        expected += Record(0, a, words) + "\r\n";
    }
    for (int a = 0x4200; a < 0x4280; a += 0x10)
        expected += Record(0, a, std::vector<int>{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}) + "\r\n";
    expected += ":084000000000000000000000B8\r\n";
    expected += ":02400E00F13F80\r\n";
    expected += ":00000001FF\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_NE(bytes.find(":10420000FF00FF00FF00FF00FF00FF00FF00FF00B6\r\n"), std::string::npos);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 140);
}

// A save narrowed to some words writes those and no others: a record may
// start mid-section (word 5) and end short (three words); a section left
// out has no record at all.
TEST(HexFile, ASaveCanLeaveOutSectionsAndWords)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("some.hex").toStdString();
    Doc doc;
    doc.m_saveSelection.section[int(memmap::ESection::program)] = {true, 5, 7};
    doc.m_saveSelection.section[int(memmap::ESection::data)].on = false;
    doc.m_saveSelection.section[int(memmap::ESection::id)].on = false;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), ":020000040000FA\r\n:06000A00FF3FFF3FFF3F36\r\n:02400E00F13F80\r\n:00000001FF\r\n");
}

TEST(HexFile, SaveLoadRoundTripGivesTheImageBackWithAllFlags)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("rt.hex").toStdString();
    Doc a;
    for (int i = 0; i < 1024; ++i) a.m_wProgram[i] = WORD(i * 37 + 0xC001);
    for (int i = 0; i < 64; ++i) a.m_wData[i] = WORD(0x1200 + i);
    for (int i = 0; i < 4; ++i) a.m_wId[i] = WORD(0xFFF0 + i);
    a.m_wConfig = 0xC00B;  // bits 14-15 kept in the file
    ASSERT_TRUE(a.OnSaveDocument(path.c_str()));

    MessageBoxRecorder boxes;
    Doc b;
    ASSERT_TRUE(b.OnOpenDocument(path.c_str()));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(SameImage(a, b));
    EXPECT_EQ(Flags(b), "PDIC");

    const std::string again = dir.filePath("again.hex").toStdString();
    ASSERT_TRUE(b.OnSaveDocument(again.c_str()));
    EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(path));
}

TEST(HexFile, LoadWarnsOnceWithTheCountAndKeepsTheRest)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("bad.hex").toStdString();
    WriteWholeFile(path, ";comment\n:00000001FF\n\n" + Record(0, 0x0002, {0x11, 0x22}) + "\r\n:02400E00F13F81\n");
    MessageBoxRecorder boxes;
    Doc doc;
    doc.m_wId[2] = 7;  // a previous image: nothing of it survives the open
    doc.m_bIdLoaded = TRUE;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              CString("Incontrati 3 errori in lettura.\r\nbad.hex: 3 righe non sono record HEX validi e sono state "
                      "scartate."));
    EXPECT_EQ(boxes.boxes[0].caption, CString("Warning"));
    EXPECT_EQ(boxes.boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(doc.m_wProgram[1], 0x2211);  // the record after the end-of-file record still applies
    EXPECT_EQ(doc.m_wId[2], 0);
    EXPECT_EQ(Flags(doc), "P---");
    EXPECT_FALSE(doc.IsModified());
}

// gpasm's INHX16 counts words at word addresses, each word's high byte
// first; the same source assembled to INHX8M is the same image.
TEST(HexFile, Inhx16FileReadsAsItsInhx8mTwin)
{
    MessageBoxRecorder boxes;
    Doc words, bytes;
    ASSERT_TRUE(words.OnOpenDocument(SourcePath("tests/gpasm/twins-inhx16.hex").c_str()));
    ASSERT_TRUE(bytes.OnOpenDocument(SourcePath("tests/gpasm/twins-inhx8m.hex").c_str()));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(SameImage(words, bytes));
    EXPECT_EQ(Flags(words), "PDIC");
    EXPECT_EQ(Flags(bytes), "PDIC");
    // What tests/gpasm/twins.asm assembles to.
    EXPECT_EQ(words.m_wProgram[0], 0x1683);      // bsf 0x03, 5
    EXPECT_EQ(words.m_wProgram[8], 0x2803);      // goto loop
    EXPECT_EQ(words.m_wProgram[9], 0x3FFF);
    EXPECT_EQ(words.m_wProgram[0x3F0], 0x0102);
    EXPECT_EQ(words.m_wProgram[0x3FF], 0x3F20);
    EXPECT_EQ(words.m_wData[0], 0x004E);         // 'N'
    EXPECT_EQ(words.m_wData[7], 0x0080);
    EXPECT_EQ(words.m_wData[8], 0x00FF);
    EXPECT_EQ(words.m_wId[0], 0x0001);
    EXPECT_EQ(words.m_wId[3], 0x0004);
    EXPECT_EQ(words.m_wConfig, 0x3FF1);
}

// Which records a file holds is told by its lines: the reading that rejects
// fewer lines wins, byte records on a tie, and the loser's lines count for
// nothing.
TEST(HexFile, AFileIsReadInTheRecordsMostOfItsLinesHold)
{
    const std::string twin16 = ReadWholeFile(SourcePath("tests/gpasm/twins-inhx16.hex"));
    const std::string lastProgram = ":0803F8001112131415161718191A1B1C1D1E3F2055\n";
    std::string damaged16 = twin16;
    const char kOneLost[] =
        "Incontrato 1 errore in lettura.\r\nmixed.hex: 1 riga non e` un record HEX valido ed e` stata scartata.";
    damaged16.replace(damaged16.find(lastProgram), lastProgram.size(), ":0803F8001112131415161718191A1B1C1D1E3F2056\n");
    const struct {
        const char* what;
        std::string text;
        const char* warning;  // nullptr: none
        std::string flags;
        std::function<bool(const CNorvikDoc&)> effect;
    } cases[] = {
        {"INHX16, one checksum broken: that line alone is lost", damaged16, kOneLost, "PDIC",
         [](auto& d) { return d.m_wProgram[0x3F7] == 0x0F10 && d.m_wProgram[0x3F8] == 0x3FFF && d.m_wConfig == 0x3FF1; }},
        {"word records at an odd address and count", ":03000100123456789ABC92\n:00000001FF\n", nullptr, "P---",
         [](auto& d) { return d.m_wProgram[0] == 0x3FFF && d.m_wProgram[1] == 0x1234 && d.m_wProgram[3] == 0x9ABC; }},
        {"one of each: byte records win the tie", ":02400E00F13F80\n:012007003FF2A7\n", kOneLost,
         "---C", [](auto& d) { return d.m_wConfig == 0x3FF1; }},
        {"two word records outvote one byte record", ":02400E00F13F80\n:012007003FF2A7\n:01200000000AD5\n",
         kOneLost, "--IC",
         [](auto& d) { return d.m_wConfig == 0x3FF2 && d.m_wId[0] == 0x000A; }},
    };
    QTemporaryDir dir;
    const std::string path = dir.filePath("mixed.hex").toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(path, c.text);
        MessageBoxRecorder boxes;
        Doc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        ASSERT_EQ(boxes.boxes.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(boxes.boxes[0].text, CString(c.warning));
        }
        EXPECT_EQ(Flags(doc), c.flags);
        EXPECT_TRUE(c.effect(doc));
    }
}

// A text file opened by mistake: the warning names it and says the image
// is empty, the erased chip's values.
TEST(HexFile, APlainTextFileGivesAnEmptyImageAndSaysSo)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("notes.txt").toStdString();
    WriteWholeFile(path, "shopping list\nmilk\n");
    MessageBoxRecorder boxes;
    Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              CString("Incontrati 2 errori in lettura.\r\nnotes.txt: 2 righe non sono record HEX validi e sono state "
                      "scartate. Nessuna riga conteneva dati: l'immagine e` vuota, con i valori di un chip "
                      "cancellato."));
    EXPECT_EQ(Flags(doc), "----");
    EXPECT_EQ(doc.m_wProgram[0], 0x3FFF);
}

TEST(HexFile, EmptyFileAndLongLines)
{
    QTemporaryDir dir;
    const std::string empty = dir.filePath("empty.hex").toStdString();
    WriteWholeFile(empty, "");
    MessageBoxRecorder boxes;
    Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(empty.c_str()));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Flags(doc), "----");

    // A record padded with 64 MiB of NULs (a hole in a sparse file) reads as
    // if the padding were not there, without keeping the padding. The
    // longest byte record (255 bytes, 521 characters) is accepted; one
    // character more is a failed line, and so is one longer than any record
    // can be.
    const std::string longest = Record(0x10, 0, std::vector<int>(255, 0));
    ASSERT_EQ(longest.size(), 521u);
    const std::string path = dir.filePath("long.hex").toStdString();
    WriteWholeFile(path, ":02400E00");
    {
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fseek(f, 64L << 20, SEEK_SET);
        const std::string rest = "F13F80\n" + longest + "\n" + longest.substr(0, 9) + "0" + longest.substr(9) + "\n" +
                                 ":" + std::string(4000, 'F') + "\n";
        std::fwrite(rest.data(), 1, rest.size(), f);
        std::fclose(f);
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(doc.m_wConfig, 0x3FF1);
    EXPECT_EQ(Flags(doc), "---C");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              CString("Incontrati 2 errori in lettura.\r\nlong.hex: 2 righe non sono record HEX validi e sono state "
                      "scartate."));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "max RSS grew by (KiB)";
}

TEST(HexFile, LoadWarningNeverShowsANegativeCount)
{
    const struct {
        std::uint64_t errors;
        const char* text;
    } cases[] = {
        {1, "Incontrato 1 errore in lettura."},  // the count said right
        {2, "Incontrati 2 errori in lettura."},
        {(std::uint64_t(1) << 31) + 3, "Incontrati 2147483651 errori in lettura."},
        {(std::uint64_t(1) << 32) + 1, "Incontrati 4294967297 errori in lettura."},
        {UINT64_MAX, "Incontrati 18446744073709551615 errori in lettura."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadWarningText(c.errors), CString(c.text));
}

TEST(HexFile, ReportDropsOnlyCauselessArchiveExceptions)
{
    MessageBoxRecorder boxes;
    Doc doc;
    CArchiveException none(CArchiveException::none);
    CArchiveException eof(CArchiveException::endOfFile);
    CFileException denied(CFileException::accessDenied, EACCES);
    doc.ReportSaveLoadException("f.hex", &none, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    EXPECT_TRUE(boxes.boxes.empty());
    doc.ReportSaveLoadException("f.hex", &eof, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    doc.ReportSaveLoadException("f.hex", &denied, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    doc.ReportSaveLoadException("f.hex", nullptr, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_NE(boxes.boxes[1].text.str().find("Impossibile salvare il documento f.hex: accesso negato"), std::string::npos);
}

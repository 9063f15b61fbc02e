#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/CArchive.h"
#include "framework/CDocument.h"
#include "tests/TestSupport.h"

TEST(CString, FormatsLikePrintf)
{
    EXPECT_EQ(CString::Formatted("%02X%04X", 0xB, 0x4200), CString("0B4200"));
    EXPECT_EQ(CString::Formatted("%d errori", -3), CString("-3 errori"));
    CString s("ab");
    s += 'c';
    s += CString("de");
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s[2], 'c');
    EXPECT_LT(CString("a").Compare("b"), 0);
    EXPECT_EQ(CString(QString("x\u00e9")).toQString(), QString("x\u00e9"));
}

namespace {

// Reads every line of `bytes` through CArchive.
std::vector<std::string> ReadLines(const std::string& bytes, std::vector<bool>* tooLong = nullptr)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("f.txt").toStdString();
    WriteWholeFile(path, bytes);
    CFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    std::vector<std::string> lines;
    CString line;
    while (ar.ReadString(line)) {
        lines.push_back(line.str());
        if (tooLong)
            tooLong->push_back(ar.IsLineTooLong());
    }
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(CArchive, SplitsLinesOnLfCrLfAndLoneCr)
{
    const struct {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"\n\n", {"", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: an empty line between
        {"\r", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLines(c.bytes), c.lines) << "bytes: " << testing::PrintToString(c.bytes);
}

TEST(CArchive, CrLfSplitAcrossReadBuffersIsOneTerminator)
{
    std::string first(64 * 1024 - 1, 'x');
    const Lines lines = ReadLines(first + "\r\nnext");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], "next");
}

TEST(CArchive, LineOverTheLimitIsDroppedAndFlagged)
{
    const std::string atLimit(CArchive::kMaxLine, 'a');
    const std::string overLimit(CArchive::kMaxLine + 1, 'b');
    std::vector<bool> tooLong;
    const Lines lines = ReadLines(atLimit + "\n" + overLimit + "\nok\n", &tooLong);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], atLimit);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "ok");
    EXPECT_EQ(tooLong, (std::vector<bool>{false, true, false}));
}

TEST(CArchive, HugeSingleLineFileReadsInBoundedMemory)
{
    // A sparse 1 GiB file without a line break: reading it must neither keep
    // it nor take long.
    QTemporaryDir dir;
    const std::string path = dir.filePath("huge.bin").toStdString();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);
    ::close(fd);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    CString line;
    int count = 0;
    while (ar.ReadString(line)) {
        ++count;
        EXPECT_TRUE(ar.IsLineTooLong());
        EXPECT_TRUE(line.IsEmpty());
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(count, 1);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "max RSS grew by (KiB)";
}

TEST(CFile, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        int cause;
    } cases[] = {
        {dir.path().toStdString(), CFileException::invalidFile},
        {fifo, CFileException::invalidFile},
        {"/dev/zero", CFileException::invalidFile},
        {dir.filePath("missing.hex").toStdString(), CFileException::fileNotFound},
    };
    for (const auto& c : cases) {
        CFile file;
        CFileException e;
        EXPECT_FALSE(file.Open(c.path.c_str(), CFile::modeRead, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
    }
}

namespace {

// A document whose contents are one text line.
class TextDoc : public CDocument {
public:
    std::string text;
    int deletes = 0;
    void DeleteContents() override { text.clear(); ++deletes; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading()) {
            CString line;
            while (ar.ReadString(line))
                text += line.str();
        } else {
            ar.WriteString(text.c_str());
        }
    }
};

} // namespace

TEST(CDocument, OpenResetsLoadsAndClearsTheModifiedFlag)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.txt").toStdString();
    WriteWholeFile(path, "hello\nworld\n");
    TextDoc doc;
    doc.text = "stale";
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.text, "helloworld");
    EXPECT_EQ(doc.deletes, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), CString("a.txt"));
}

TEST(CDocument, OpenErrorsAreReportedNamingTheFile)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.hex").toStdString();
    MessageBoxRecorder boxes;
    TextDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(missing.c_str()));
    EXPECT_FALSE(doc.OnOpenDocument(dir.path().toStdString().c_str()));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, CString("Impossibile aprire il documento " + missing + ": il file non esiste."));
    EXPECT_NE(boxes.boxes[1].text.str().find("e` una directory"), std::string::npos);
    EXPECT_EQ(doc.deletes, 0);  // a file that cannot be opened leaves the document alone
}

TEST(CDocument, SaveWritesExactlyAndReplacesAtomically)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.txt").toStdString();
    TextDoc doc;
    doc.text = "line\r\n";
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), "line\r\n");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST(CDocument, FailedSaveLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("keep.txt").toStdString();
    const std::string old = "the old contents\n";
    WriteWholeFile(path, old);

    TextDoc doc;
    doc.text = std::string(200000, 'n');
    doc.SetModifiedFlag();
    MessageBoxRecorder boxes;

    {
        // A file-size limit makes the write fail part way, as a full disk does.
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &previous, nullptr);
    }
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.str().find("spazio su disco esaurito"), std::string::npos) << boxes.boxes[0].text.str();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";

    // A target that is a directory, and a directory that does not exist.
    EXPECT_FALSE(doc.OnSaveDocument(dir.path().toStdString().c_str()));
    EXPECT_FALSE(doc.OnSaveDocument(dir.filePath("no/such/dir.txt").toStdString().c_str()));
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST(MessageBox, DefaultAnswersNoToYesNoAndOkOtherwise)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(FwMessageBox(nullptr, "a\r\nb", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(FwMessageBox(nullptr, "erase?", "Attenzione", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Info: a\nb\nAttenzione: erase?\n");
}

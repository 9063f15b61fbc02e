// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/CArchive.h"
#include "framework/CCmdTarget.h"
#include "framework/CDocument.h"
#include "framework/CObject.h"
#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "base/Trace.h"
#include "tests/SaveSupport.h"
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

namespace {

int CountEntries(const QTemporaryDir& dir) { return ::CountEntries(dir.path().toStdString()); }

// Saves `doc` to `path` in a child process under a file-size limit of
// `limit` bytes with SIGXFSZ ignored, so that the kernel cuts the write
// short and then fails it with EFBIG, as a full disk does. The limit never
// reaches the test process. Returns the child's report: "failed: TEXT" with
// the box shown, or "saved".
std::string SaveUnderFileSizeLimit(CDocument& doc, const std::string& path, rlim_t limit)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        MessageBoxRecorder boxes;
        const bool saved = doc.OnSaveDocument(path.c_str());
        std::string report = saved ? "saved" : "failed:";
        for (const auto& box : boxes.boxes)
            report += " " + box.text.str();
        (void)!::write(pipeFds[1], report.data(), report.size());
        _exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        report.append(buf, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return report;
}

} // namespace

TEST(CDocument, FailedSaveLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("keep.txt").toStdString();
    const std::string old = "the old contents\n";
    WriteWholeFile(path, old);

    // 6000 bytes sit in the archive's buffer until the save ends; 200000
    // fail while they are written.
    for (const size_t size : {size_t(6000), size_t(200000)}) {
        SCOPED_TRACE(size);
        TextDoc doc;
        doc.text = std::string(size, 'n');
        const std::string report = SaveUnderFileSizeLimit(doc, path, 4096);
        EXPECT_EQ(report.substr(0, 7), "failed:") << report;
        EXPECT_NE(report.find("Impossibile salvare il documento " + path +
                              ": superato il limite di dimensione dei file."),
                  std::string::npos)
            << report;
        EXPECT_EQ(ReadWholeFile(path), old);
        EXPECT_EQ(CountEntries(dir), 1) << "no temporary file left";
    }

    // Under a limit it does not reach, the same save goes through.
    TextDoc fits;
    fits.text = std::string(6000, 'y');
    EXPECT_EQ(SaveUnderFileSizeLimit(fits, path, 8192), "saved");
    EXPECT_EQ(ReadWholeFile(path), fits.text);

    // A target that is a directory, and a directory that does not exist.
    MessageBoxRecorder boxes;
    TextDoc doc;
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument(dir.path().toStdString().c_str()));
    EXPECT_FALSE(doc.OnSaveDocument(dir.filePath("no/such/dir.txt").toStdString().c_str()));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // Where no file was, none is claimed to be kept.
    EXPECT_TRUE(boxes.boxes[1].text.str().ends_with(". Nessun file e` stato scritto.")) << boxes.boxes[1].text;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no/such/dir.txt")));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    EXPECT_TRUE(doc.IsModified());
}

TEST(CDocument, SaveRefusesToReplaceWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    auto at = [&](const char* name) { return dir.filePath(name).toStdString(); };
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", at("to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("loop-b", at("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", at("loop-b").c_str()), 0);
    // A device node of our own, where the process may make one (root).
    const bool haveDevice = mknod(at("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    const struct {
        const char* name;
        const char* cause;
    } cases[] = {
        {"fifo", "non e` un file regolare"},
        {"to-fifo", "non e` un file regolare"},
        {"loop-a", "il percorso contiene un ciclo di collegamenti simbolici"},
        {"null", "non e` un file regolare"},
    };
    for (const auto& c : cases) {
        if (std::string(c.name) == "null" && !haveDevice)
            continue;
        SCOPED_TRACE(c.name);
        struct stat before {};
        lstat(at(c.name).c_str(), &before);
        MessageBoxRecorder boxes;
        TextDoc doc;
        doc.text = "data";
        EXPECT_FALSE(doc.OnSaveDocument(at(c.name).c_str()));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, CString("Impossibile salvare il documento " + at(c.name) + ": " + c.cause +
                                               ". Il file esistente non e` stato modificato."));
        struct stat after {};
        ASSERT_EQ(lstat(at(c.name).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(CountEntries(dir), haveDevice ? 5 : 4) << "no temporary file left";
}

TEST(CDocument, SaveThroughASymlinkWritesItsTargetAndKeepsTheMode)
{
    QTemporaryDir dir;
    auto at = [&](const char* name) { return dir.filePath(name).toStdString(); };
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    WriteWholeFile(at("real/image.hex"), "old");
    ASSERT_EQ(chmod(at("real/image.hex").c_str(), 0444), 0);
    ASSERT_EQ(symlink("real/image.hex", at("link.hex").c_str()), 0);
    ASSERT_EQ(symlink("real/new.hex", at("dangling.hex").c_str()), 0);

    TextDoc doc;
    doc.text = "new";
    if (::access(at("real/image.hex").c_str(), W_OK) == 0) {
        // Root may replace a read-only file: it stays read-only, and keeps its owner.
        ASSERT_EQ(chown(at("real/image.hex").c_str(), 1234, 5678), 0);
        ASSERT_TRUE(doc.OnSaveDocument(at("link.hex").c_str()));
        EXPECT_EQ(ReadWholeFile(at("real/image.hex")), "new");
        struct stat st {};
        ASSERT_EQ(stat(at("real/image.hex").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
    // Anyone else is refused: CDocument.AReadOnlyFileIsRefusedToAUserWhoMayNotWriteIt.

    ASSERT_EQ(chmod(at("real/image.hex").c_str(), 02750), 0);
    doc.text = "newer";
    ASSERT_TRUE(doc.OnSaveDocument(at("link.hex").c_str()));
    EXPECT_EQ(ReadWholeFile(at("real/image.hex")), "newer");
    struct stat st {};
    ASSERT_EQ(stat(at("real/image.hex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02750u);
    ASSERT_EQ(lstat(at("link.hex").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays a link";

    // A dangling link creates the file it points to, with the usual mode.
    ASSERT_TRUE(doc.OnSaveDocument(at("dangling.hex").c_str()));
    EXPECT_EQ(ReadWholeFile(at("real/new.hex")), "newer");
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(stat(at("real/new.hex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

// The directory lets the user replace the file; only the file's own
// read-only mode says no. Root may write anything, so as root the save runs
// in a child that has become an unprivileged user.
TEST(CDocument, AReadOnlyFileIsRefusedToAUserWhoMayNotWriteIt)
{
    QTemporaryDir dir;
    auto at = [&](const char* name) { return dir.filePath(name).toStdString(); };
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    WriteWholeFile(at("real/image.hex"), "old");
    ASSERT_EQ(chmod(at("real/image.hex").c_str(), 0444), 0);
    ASSERT_EQ(symlink("real/image.hex", at("link.hex").c_str()), 0);
    const bool root = geteuid() == 0;
    if (root) {
        for (const char* name : {"", "real", "real/image.hex", "link.hex"})
            ASSERT_EQ(lchown(at(name).c_str(), kNobody, kNobody), 0) << name;
    }

    const ChildEnd end = RunInChild([&] {
        if (root && !BecomeNobody())
            return std::string("could not become user ") + std::to_string(kNobody);
        MessageBoxRecorder boxes;
        TextDoc doc;
        doc.text = "new";
        std::string report = doc.OnSaveDocument(at("link.hex").c_str()) ? "saved" : "refused:";
        for (const auto& box : boxes.boxes)
            report += " " + box.text.str();
        return report;
    });
    EXPECT_EQ(end.report, "refused: Impossibile salvare il documento " + at("link.hex") +
                              ": accesso negato, controllare i permessi del file e della directory. Il file "
                              "esistente non e` stato modificato.");
    EXPECT_EQ(ReadWholeFile(at("real/image.hex")), "old");
    struct stat st {};
    ASSERT_EQ(stat(at("real/image.hex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(::CountEntries(at("real")), 1) << "no temporary file left";
}

TEST(CDocument, FileNamesAreTheBytesGiven)
{
    QTemporaryDir dir;
    const std::string name = dir.path().toStdString() + "/\xff\xfe-image.hex";  // not UTF-8
    WriteWholeFile(name, "first\n");
    TextDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(name.c_str()));
    EXPECT_EQ(doc.text, "first");
    EXPECT_EQ(doc.GetTitle(), CString("\xff\xfe-image.hex"));
    doc.text = "second";
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    EXPECT_EQ(ReadWholeFile(name), "second");
    EXPECT_EQ(CountEntries(dir), 1) << "saved in place, not beside";

    // A name relative to where the program started is kept whole, bytes and all.
    const std::string cwd = std::filesystem::current_path().native();
    std::filesystem::current_path(dir.path().toStdString());
    TextDoc relative;
    const bool opened = relative.OnOpenDocument("./\xff\xfe-image.hex");
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(opened);
    EXPECT_EQ(relative.GetPathName(), CString(name));
    ::unlink(name.c_str());  // QTemporaryDir cannot name it
}

TEST(MessageBox, DefaultAnswersNothingThatLosesOrErases)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(FwMessageBox(nullptr, "a\r\nb", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(FwMessageBox(nullptr, "erase?", "Attenzione", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    EXPECT_EQ(FwMessageBox(nullptr, "save?", "Norvik", MB_YESNOCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Info: a\nb\nAttenzione: erase?\nNorvik: save?\n");
}

namespace {

// A command target whose entries come from the table row under test: the
// base class's map holds a state handler, the derived class's map a command.
struct Routed : CCmdTarget {
    static inline bool baseState = false, derivedCommand = false;
    int ran = 0, stated = 0;
    void Command() { ++ran; }
    void State(CCmdUI* ui)
    {
        ++stated;
        ui->Enable(FALSE);
    }
};
struct RoutedBase : Routed {
    DECLARE_MESSAGE_MAP()
};
struct RoutedDerived : RoutedBase {
    DECLARE_MESSAGE_MAP()
};
constexpr UINT kRoutedId = 40001;

std::vector<AFX_MSGMAP_ENTRY> Entries(bool command, bool state)
{
    std::vector<AFX_MSGMAP_ENTRY> entries;
    if (command)
        entries.push_back(fw::OnCommand(kRoutedId, &Routed::Command));
    if (state)
        entries.push_back(fw::OnUpdateCommand(kRoutedId, &Routed::State));
    return entries;
}

} // namespace

const AFX_MSGMAP* RoutedBase::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* RoutedBase::GetThisMessageMap()
{
    static AFX_MSGMAP map{CCmdTarget::GetThisMessageMap(), {}};
    map.entries = Entries(false, baseState);
    return &map;
}
const AFX_MSGMAP* RoutedDerived::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* RoutedDerived::GetThisMessageMap()
{
    static AFX_MSGMAP map{RoutedBase::GetThisMessageMap(), {}};
    map.entries = Entries(derivedCommand, false);
    RoutedBase::GetThisMessageMap();  // refreshes the base's entries too
    return &map;
}

TEST(CCmdTarget, StateAndCommandHandlersAreFoundAlongTheMapChain)
{
    struct Case {
        const char* name;
        bool baseState, derivedCommand;
        BOOL handled, enabled, ran, stated;
    } cases[] = {
        {"state in base, command in derived", true, true, TRUE, FALSE, TRUE, TRUE},
        {"command only", false, true, TRUE, TRUE, TRUE, FALSE},
        {"state only", true, false, TRUE, FALSE, FALSE, TRUE},
        {"neither", false, false, FALSE, FALSE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Routed::baseState = c.baseState;
        Routed::derivedCommand = c.derivedCommand;
        RoutedDerived target;
        CCmdUI ui(kRoutedId);
        ui.DoUpdate(&target);
        EXPECT_EQ(ui.m_bEnabled, c.enabled);
        EXPECT_EQ(target.stated, c.stated ? 1 : 0);
        EXPECT_EQ(target.OnCmdMsg(kRoutedId, nullptr), c.ran);
        EXPECT_EQ(target.ran, c.ran ? 1 : 0);
        CCmdUI asked(kRoutedId);
        EXPECT_EQ(target.OnCmdMsg(kRoutedId, &asked), c.handled);
    }
}

// Nested guards: the inner value is in force while its guard lives, and the
// outer one comes back after it, for a handler, a switch and a pointer.
TEST(ScopedHook, AnInnerGuardHandsTheHookBackToTheOuterOne)
{
    {
        MessageBoxRecorder outer(IDYES);
        {
            MessageBoxRecorder inner(IDNO);
            EXPECT_EQ(FwMessageBox(nullptr, "inner", CString(), MB_YESNO), IDNO);
        }
        EXPECT_EQ(FwMessageBox(nullptr, "outer", CString(), MB_YESNO), IDYES);
        ASSERT_EQ(outer.boxes.size(), 1u);
        EXPECT_EQ(outer.boxes[0].text.str(), "outer");
    }

    const bool wasVirtual = fw::IsVirtualClock();
    {
        const fw::ScopedHook<fw::SetVirtualClock> on(true);
        {
            const fw::ScopedHook<fw::SetVirtualClock> off(false);
            EXPECT_FALSE(fw::IsVirtualClock());
        }
        EXPECT_TRUE(fw::IsVirtualClock());
    }
    EXPECT_EQ(fw::IsVirtualClock(), wasVirtual);

    std::string outer, inner;
    {
        const fw::ScopedHook<fw::SetTraceBuffer> toOuter(&outer);
        {
            const fw::ScopedHook<fw::SetTraceBuffer> toInner(&inner);
            fw::TraceWrite(0x01);
        }
        fw::TraceWrite(0x02);
    }
    EXPECT_EQ(inner, "W 01\n");
    EXPECT_EQ(outer, "W 02\n");
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A save's failures as the user meets them: each system call the save makes
// failing in turn, and the symlinks it must not follow. Whatever fails, the
// old file stays byte for byte, no temporary file is left, and the box says
// why.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "framework/CFile.h"
#include "base/FileSyscalls.h"
#include "tests/SaveSupport.h"
#include "tests/TestSupport.h"

namespace {

const std::string kOld = "the old contents\n";
const std::string kNew = "the new contents";

std::string SaveFailedText(const std::string& path, const std::string& cause)
{
    return "Impossibile salvare il documento " + path + ": " + cause + ". Il file esistente non e` stato modificato.";
}

int OpenDescriptors() { return CountEntries("/proc/self/fd"); }

// The real calls, for the stand-ins that fail after doing the real work.
const FileSyscalls g_real = FileSys();
int g_errno = 0;

template <class R>
R Fail()
{
    errno = g_errno;
    return R(-1);
}

struct FailingCall {
    const char* call;
    int error;
    void (*install)(FileSyscalls& calls);
    const char* cause;  // the box's cause; null when the save still goes through
};

const FailingCall kFailingCalls[] = {
    {"lstat", EACCES, [](FileSyscalls& c) { c.Lstat = [](const char*, struct stat*) { return Fail<int>(); }; },
     "accesso negato, controllare i permessi del file e della directory"},
    {"access", EROFS, [](FileSyscalls& c) { c.Access = [](const char*, int) { return Fail<int>(); }; },
     "accesso negato, controllare i permessi del file e della directory"},
    {"creating the temporary file", ENOSPC,
     [](FileSyscalls& c) { c.CreateTemporary = [](char*, int, mode_t) { return Fail<int>(); }; },
     "spazio su disco esaurito"},
    {"write", EIO, [](FileSyscalls& c) { c.Write = [](int, const void*, size_t) { return Fail<ssize_t>(); }; },
     "errore di lettura o scrittura del disco"},
    {"write", ENOSPC, [](FileSyscalls& c) { c.Write = [](int, const void*, size_t) { return Fail<ssize_t>(); }; },
     "spazio su disco esaurito"},
    {"fchmod", EPERM, [](FileSyscalls& c) { c.Fchmod = [](int, mode_t) { return Fail<int>(); }; },
     "accesso negato, controllare i permessi del file e della directory"},
    // Delayed allocation: the data finds no room only when it is synced.
    {"fsync", ENOSPC, [](FileSyscalls& c) { c.Fsync = [](int) { return Fail<int>(); }; }, "spazio su disco esaurito"},
    {"fsync", EIO, [](FileSyscalls& c) { c.Fsync = [](int) { return Fail<int>(); }; },
     "errore di lettura o scrittura del disco"},
    // A network file system reports a write it could not place at close;
    // the descriptor is gone all the same.
    {"close", EIO,
     [](FileSyscalls& c) {
         c.Close = [](int fd) {
             g_real.Close(fd);
             return Fail<int>();
         };
     },
     "errore di lettura o scrittura del disco"},
    {"close", EDQUOT,
     [](FileSyscalls& c) {
         c.Close = [](int fd) {
             g_real.Close(fd);
             return Fail<int>();
         };
     },
     "spazio su disco esaurito"},
    {"rename", EIO, [](FileSyscalls& c) { c.Rename = [](const char*, const char*) { return Fail<int>(); }; },
     "errore di lettura o scrittura del disco"},
    {"rename", EACCES, [](FileSyscalls& c) { c.Rename = [](const char*, const char*) { return Fail<int>(); }; },
     "accesso negato, controllare i permessi del file e della directory"},
    // What says nothing about the data: the save goes through.
    {"fsync", EINVAL, [](FileSyscalls& c) { c.Fsync = [](int) { return Fail<int>(); }; }, nullptr},
    {"close", EINTR,
     [](FileSyscalls& c) {
         c.Close = [](int fd) {
             g_real.Close(fd);
             return Fail<int>();
         };
     },
     nullptr},
    // After the rename the new file is in place: the directory's sync is
    // only tried.
    {"open (the directory, after the rename)", EACCES,
     [](FileSyscalls& c) { c.Open = [](const char*, int) { return Fail<int>(); }; }, nullptr},
};

} // namespace

TEST(Save, EachFailingSystemCallLeavesTheOldFileAndNoTemporary)
{
    for (const FailingCall& row : kFailingCalls) {
        SCOPED_TRACE(std::string(row.call) + " failing with " + std::strerror(row.error));
        QTemporaryDir dir;
        const std::string path = dir.filePath("image.hex").toStdString();
        WriteWholeFile(path, kOld);
        const int descriptors = OpenDescriptors();
        TextDoc doc;
        doc.text = kNew;
        doc.SetModifiedFlag();
        MessageBoxRecorder boxes;
        BOOL saved;
        {
            FileSyscalls calls = FileSys();
            g_errno = row.error;
            row.install(calls);
            CFileSyscallsGuard guard(calls);
            saved = doc.OnSaveDocument(path.c_str());
        }
        if (row.cause) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(boxes.boxes.size(), 1u);
            if (!boxes.boxes.empty()) {
                EXPECT_EQ(boxes.boxes[0].text.str(), SaveFailedText(path, row.cause));
            }
            EXPECT_EQ(ReadWholeFile(path), kOld) << "the old file, byte for byte";
            EXPECT_TRUE(doc.IsModified()) << "the work is still there to save";
        } else {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(ReadWholeFile(path), kNew);
            EXPECT_FALSE(doc.IsModified());
        }
        EXPECT_EQ(CountEntries(dir.path().toStdString()), 1) << "no temporary file left";
        EXPECT_EQ(OpenDescriptors(), descriptors) << "no descriptor left open";
    }
}

// The kernel's fs.protected_symlinks rule, which a save that follows links
// itself must apply: in a sticky world-writable directory (/tmp) a link is
// followed only when it belongs to the directory's owner or to the user
// saving. Giving a link another owner needs root.
TEST(Save, ALinkIsFollowedOnlyWhereTheKernelWouldFollowIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link or a directory another owner needs root";
    const uid_t me = geteuid();
    const uid_t other = kNobody;
    const struct Case {
        const char* what;
        mode_t dirMode;
        uid_t dirOwner, linkOwner;
        bool dangling;     // the link names a file that does not exist yet
        bool viaLink;      // the user saves through a link of their own that leads to it
        bool followed;
    } cases[] = {
        {"another user's link in a sticky world-writable directory", 01777, me, other, false, false, false},
        {"the same, dangling: nothing is created", 01777, me, other, true, false, false},
        {"the same, reached through a link of our own", 01777, me, other, false, true, false},
        {"our own link in a sticky world-writable directory", 01777, other, me, false, false, true},
        {"our own dangling link there creates its file", 01777, other, me, true, false, true},
        {"the directory owner's link", 01777, other, other, false, false, true},
        {"another user's link, sticky but not world-writable", 01775, me, other, false, false, true},
        {"another user's link, world-writable but not sticky", 0777, me, other, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        auto at = [&](const char* name) { return dir.filePath(name).toStdString(); };
        ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
        const std::string target = at(c.dangling ? "real/new.hex" : "real/image.hex");
        if (!c.dangling)
            WriteWholeFile(target, kOld);
        ASSERT_EQ(symlink(target.c_str(), at("shared/link.hex").c_str()), 0);
        ASSERT_EQ(lchown(at("shared/link.hex").c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown(at("shared").c_str(), c.dirOwner, c.dirOwner), 0);
        ASSERT_EQ(chmod(at("shared").c_str(), c.dirMode), 0);
        ASSERT_EQ(symlink("shared/link.hex", at("mine.hex").c_str()), 0);
        const std::string saved = at(c.viaLink ? "mine.hex" : "shared/link.hex");

        struct stat linkBefore {};
        ASSERT_EQ(lstat(at("shared/link.hex").c_str(), &linkBefore), 0);
        MessageBoxRecorder boxes;
        TextDoc doc;
        doc.text = kNew;
        const BOOL done = doc.OnSaveDocument(saved.c_str());
        if (c.followed) {
            EXPECT_TRUE(done);
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(ReadWholeFile(target), kNew);
        } else {
            EXPECT_FALSE(done);
            EXPECT_EQ(boxes.boxes.size(), 1u);
            if (!boxes.boxes.empty()) {
                EXPECT_EQ(boxes.boxes[0].text.str(),
                          SaveFailedText(saved, "il collegamento simbolico appartiene a un altro utente in una "
                                                "directory condivisa e per sicurezza non viene seguito"));
            }
            if (c.dangling)
                EXPECT_FALSE(std::filesystem::exists(target)) << "nothing created";
            else
                EXPECT_EQ(ReadWholeFile(target), kOld) << "the old file, byte for byte";
        }
        struct stat linkAfter {};
        ASSERT_EQ(lstat(at("shared/link.hex").c_str(), &linkAfter), 0);
        EXPECT_TRUE(S_ISLNK(linkAfter.st_mode));
        EXPECT_EQ(linkAfter.st_ino, linkBefore.st_ino) << "the link itself is left alone";
        EXPECT_EQ(CountEntries(at("shared")), 1) << "no temporary file left";
        EXPECT_EQ(CountEntries(at("real")), c.dangling && !c.followed ? 0 : 1) << "no temporary file left";
    }
}

// Saves in several threads at once, as the batch's stations make them, while
// another thread creates files of its own: a new file gets 0666 less the
// umask, a replaced one keeps its mode, whatever the other threads do.
TEST(Save, ThreadsSavingAtOnceGiveEveryFileItsMode)
{
    struct Umask {
        mode_t saved = umask(027);
        ~Umask() { umask(saved); }
    } mask;
    QTemporaryDir dir;
    constexpr int kThreads = 8, kFiles = 150;
    auto path = [&](int t, int i) { return dir.filePath(QString("s%1-%2.hex").arg(t).arg(i)).toStdString(); };
    // Every other file is there already, with a mode of its own.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kFiles; i += 2) {
            WriteWholeFile(path(t, i), kOld);
            ASSERT_EQ(chmod(path(t, i).c_str(), 0604), 0);
        }
    std::vector<std::string> failures(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFiles; ++i) {
                CFile file;
                CFileException error;
                try {
                    if (!file.Open(CString(path(t, i)), CFile::modeCreate | CFile::modeWrite, &error))
                        throw error;
                    file.Write(kNew.data(), UINT(kNew.size()));
                    file.Close();
                } catch (const CFileException& e) {
                    failures[t] += path(t, i) + ": " + std::strerror(int(e.m_lOsError)) + "\n";
                }
            }
        });
    threads.emplace_back([&] {
        for (int i = 0; i < kThreads * kFiles; ++i) {
            const int fd = ::open(dir.filePath(QString("plain%1").arg(i)).toStdString().c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                failures[kThreads] += "plain file: " + std::string(std::strerror(errno)) + "\n";
            else
                ::close(fd);
        }
    });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& f : failures)
        EXPECT_EQ(f, "");

    std::string wrongModes;  // "file mode" for each file whose mode is not the one expected
    auto check = [&](const std::string& file, mode_t expected) {
        struct stat st {};
        if (stat(file.c_str(), &st) != 0 || (st.st_mode & 07777) != expected)
            wrongModes += file + " " + std::to_string(st.st_mode & 07777) + "\n";
    };
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kFiles; ++i) {
            EXPECT_EQ(ReadWholeFile(path(t, i)), kNew);
            check(path(t, i), i % 2 ? 0604 : 0640);
        }
    for (int i = 0; i < kThreads * kFiles; ++i)
        check(dir.filePath(QString("plain%1").arg(i)).toStdString(), 0640);
    EXPECT_EQ(wrongModes, "");
    EXPECT_EQ(CountEntries(dir.path().toStdString()), 2 * kThreads * kFiles) << "no temporary file left";
}

// A save's failures as the user meets them: each system call the save makes
// failing in turn. Whatever fails, the old file stays byte for byte, no
// temporary file is left, and the box says why.

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/FileSyscalls.h"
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
    {"mkostemp", ENOSPC, [](FileSyscalls& c) { c.Mkostemp = [](char*, int) { return Fail<int>(); }; },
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

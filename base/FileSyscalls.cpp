// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileSyscalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

int RealOpen(const char* path, int flags) { return ::open(path, flags); }
// As mkostemp, which always creates mode 0600, but with the caller's mode.
int RealCreateTemporary(char* name, int flags, mode_t mode)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t length = std::strlen(name);
    if (length < 6 || std::strcmp(name + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    char* suffix = name + length - 6;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return -1;
        for (int i = 0; i < 6; ++i)
            suffix[i] = kLetters[random[i] % (sizeof kLetters - 1)];
        const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | flags, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}
ssize_t RealRead(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }
ssize_t RealWrite(int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); }
int RealFstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int RealStat(const char* path, struct stat* st) { return ::stat(path, st); }
int RealLstat(const char* path, struct stat* st) { return ::lstat(path, st); }
ssize_t RealReadlink(const char* path, char* buffer, size_t size) { return ::readlink(path, buffer, size); }
int RealAccess(const char* path, int mode) { return ::access(path, mode); }
int RealFchown(int fd, uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); }
int RealFchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealClose(int fd) { return ::close(fd); }
int RealRename(const char* from, const char* to) { return ::rename(from, to); }
int RealUnlink(const char* path) { return ::unlink(path); }

// Constant-initialised: the application object may read a file (the
// simulated chip's) during static construction.
constinit FileSyscalls g_calls{RealOpen,  RealCreateTemporary, RealRead,   RealWrite,  RealFstat,
                               RealStat,  RealLstat,    RealReadlink, RealAccess, RealFchown,
                               RealFchmod, RealFsync,   RealClose,  RealRename, RealUnlink};

} // namespace

const FileSyscalls& FileSys() { return g_calls; }

CFileSyscallsGuard::CFileSyscallsGuard(const FileSyscalls& calls) : m_previous(g_calls)
{
    g_calls = calls;
}

CFileSyscallsGuard::~CFileSyscallsGuard() { g_calls = m_previous; }

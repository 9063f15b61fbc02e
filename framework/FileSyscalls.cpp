// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileSyscalls.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

int RealOpen(const char* path, int flags) { return ::open(path, flags); }
int RealMkostemp(char* name, int flags) { return ::mkostemp(name, flags); }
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
constinit FileSyscalls g_calls{RealOpen,  RealMkostemp, RealRead,   RealWrite,  RealFstat,
                               RealStat,  RealLstat,    RealReadlink, RealAccess, RealFchown,
                               RealFchmod, RealFsync,   RealClose,  RealRename, RealUnlink};

} // namespace

const FileSyscalls& FileSys() { return g_calls; }

CFileSyscallsGuard::CFileSyscallsGuard(const FileSyscalls& calls) : m_previous(g_calls)
{
    g_calls = calls;
}

CFileSyscallsGuard::~CFileSyscallsGuard() { g_calls = m_previous; }

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system calls a safe file makes (SafeFile.h), gathered behind function
// pointers so a test can make any one of them fail and check what the user
// is left with. Each returns what the real call returns and sets errno the same way.

#include <sys/stat.h>
#include <sys/types.h>

struct FileSyscalls {
    int (*Open)(const char* path, int flags);
    // Creates the save's temporary file: replaces the name's trailing
    // XXXXXX with a new unique suffix and opens it O_RDWR | O_CREAT |
    // O_EXCL | flags with `mode`, which the kernel narrows by the umask.
    int (*CreateTemporary)(char* name, int flags, mode_t mode);
    ssize_t (*Read)(int fd, void* buffer, size_t count);
    ssize_t (*Write)(int fd, const void* buffer, size_t count);
    int (*Fstat)(int fd, struct stat* st);
    int (*Stat)(const char* path, struct stat* st);
    int (*Lstat)(const char* path, struct stat* st);
    ssize_t (*Readlink)(const char* path, char* buffer, size_t size);
    int (*Access)(const char* path, int mode);
    int (*Fchown)(int fd, uid_t uid, gid_t gid);
    int (*Fchmod)(int fd, mode_t mode);
    int (*Fsync)(int fd);
    int (*Close)(int fd);
    int (*Rename)(const char* from, const char* to);
    int (*Unlink)(const char* path);
};

// The calls in force: the real ones unless a guard has installed others.
const FileSyscalls& FileSys();

// Installs `calls` for its lifetime and restores the previous ones after.
class CFileSyscallsGuard {
public:
    explicit CFileSyscallsGuard(const FileSyscalls& calls);
    ~CFileSyscallsGuard();
    CFileSyscallsGuard(const CFileSyscallsGuard&) = delete;
    CFileSyscallsGuard& operator=(const CFileSyscallsGuard&) = delete;

private:
    FileSyscalls m_previous;
};

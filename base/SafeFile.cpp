// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileSyscalls.h"
#include "base/SaveSignals.h"

namespace fw {

namespace {

// As the kernel's own limit on symlinks followed in one lookup.
constexpr int kMaxSymlinkHops = 40;

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the kernel would follow `link` (lstat'ed as `st`) with
// fs.protected_symlinks set: a link in a sticky world-writable directory
// (/tmp) is followed only when it belongs to the directory's owner or to us.
// Since the save follows links itself, the kernel never gets to ask.
int CheckLinkMayBeFollowed(const std::string& link, const struct stat& st, bool& refused)
{
    struct stat dir {};
    if (FileSys().Stat(DirectoryOf(link).c_str(), &dir) != 0)
        return errno;
    const mode_t shared = S_ISVTX | S_IWOTH;
    refused = (dir.st_mode & shared) == shared && st.st_uid != dir.st_uid && st.st_uid != ::geteuid();
    return refused ? EACCES : 0;
}

// Follows symlinks on the last component of `path`, as open() would. On
// success `target` is the file a save must replace (it may not exist yet).
// `refusedLink` tells an EACCES from a link the kernel would not follow.
int ResolveTarget(const std::string& path, std::string& target, struct stat& st, bool& exists, bool& refusedLink)
{
    target = path;
    for (int hops = 0;; ++hops) {
        if (FileSys().Lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            exists = false;  // a new file, or a dangling link's destination
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return 0;
        }
        if (hops == kMaxSymlinkHops)
            return ELOOP;
        if (const int err = CheckLinkMayBeFollowed(target, st, refusedLink))
            return err;
        std::vector<char> link(PATH_MAX);
        const ssize_t n = FileSys().Readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        if (size_t(n) >= link.size())
            return ENAMETOOLONG;
        const std::string to(link.data(), size_t(n));
        target = !to.empty() && to.front() == '/' ? to : DirectoryOf(target) + "/" + to;
    }
}

using EKind = FileFailure::EKind;

FileFailure Failed(EKind kind, int osError) { return FileFailure{kind, osError}; }
FileFailure FromErrno(int osError) { return FileFailure{EKind::system, osError}; }

} // namespace

SafeFile::~SafeFile() { Abort(); }

std::optional<FileFailure> SafeFile::OpenRead(const std::string& path)
{
    Abort();
    if (path.empty())
        return Failed(EKind::badPath, ENOENT);
    // O_NONBLOCK: opening a FIFO must not wait for a writer, and a special
    // file that passes for a regular one (/proc/kmsg) must not block a read.
    // Ordinary regular files ignore the flag.
    const int fd = FileSys().Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return FromErrno(errno);
    struct stat st {};
    if (FileSys().Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int osError = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        FileSys().Close(fd);
        return Failed(EKind::notRegular, osError);
    }
    m_fd = fd;
    return std::nullopt;
}

std::optional<FileFailure> SafeFile::OpenWrite(const std::string& path)
{
    Abort();
    if (path.empty())
        return Failed(EKind::badPath, ENOENT);
    struct stat st {};
    bool exists = false, refusedLink = false;
    if (const int err = ResolveTarget(path, m_target, st, exists, refusedLink))
        return refusedLink ? Failed(EKind::untrustedLink, err) : FromErrno(err);
    if (exists) {
        // Replacing a FIFO or a device node with a regular file would break
        // whatever it stands for; a directory cannot be replaced at all.
        if (!S_ISREG(st.st_mode))
            return Failed(EKind::notRegular, S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
        // A file the user may not write stays as it is, even in a directory
        // that would let us replace it.
        if (FileSys().Access(m_target.c_str(), W_OK) != 0)
            return FromErrno(errno);
        m_targetMode = unsigned(st.st_mode & 07777);
        m_targetUid = unsigned(st.st_uid);
        m_targetGid = unsigned(st.st_gid);
    }
    m_targetExists = exists;

    // Beside the target, so the final rename stays within one file system.
    std::string name = DirectoryOf(m_target) + "/." + BaseNameOf(m_target).substr(0, 200) + ".XXXXXX";
    int fd;
    {
        // Created and marked with the ending signals held back, so none
        // taken here falls between the two: its handler removes every
        // marked file.
        CSaveSignalsHeld held;
        // A new file is created as open() would create the target: 0666
        // narrowed by the umask (or the directory's default ACL) in the
        // kernel, so that no thread need read or change the process's
        // umask. A replacement stays 0600 until Commit gives it the old
        // file's mode.
        fd = FileSys().CreateTemporary(name.data(), O_CLOEXEC, exists ? 0600 : 0666);
        if (fd >= 0)
            m_signalSlot = MarkTemporary(name.c_str());
    }
    if (fd < 0) {
        const int err = errno;
        // The file itself was fine; a missing directory is a bad path.
        return err == ENOENT ? Failed(EKind::badPath, err) : FromErrno(err);
    }
    m_fd = fd;
    m_temporary = std::move(name);
    m_writing = true;
    return std::nullopt;
}

std::optional<FileFailure> SafeFile::Read(void* buffer, std::size_t count, std::size_t* got)
{
    *got = 0;
    if (m_writing)
        return Failed(EKind::wrongMode, EBADF);
    for (;;) {
        const ssize_t n = FileSys().Read(m_fd, buffer, count);
        if (n >= 0) {
            *got = std::size_t(n);
            return std::nullopt;
        }
        if (errno == EAGAIN)
            return Failed(EKind::notRegular, EAGAIN);
        if (errno != EINTR)
            return FromErrno(errno);
    }
}

std::optional<FileFailure> SafeFile::Write(const void* buffer, std::size_t count)
{
    if (!m_writing)
        return Failed(EKind::wrongMode, EBADF);
    const char* p = static_cast<const char*>(buffer);
    std::size_t left = count;
    while (left > 0) {
        // A short write (disk full, file-size limit) is followed by another
        // that reports the cause.
        const ssize_t n = FileSys().Write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FromErrno(n < 0 ? errno : EIO);
        p += n;
        left -= std::size_t(n);
    }
    return std::nullopt;
}

std::optional<FileFailure> SafeFile::Commit()
{
    if (!m_writing) {
        if (m_fd >= 0)
            FileSys().Close(m_fd);
        m_fd = -1;
        return std::nullopt;
    }

    auto fail = [&](int osError) {
        DiscardTemporary();
        return FromErrno(osError);
    };
    if (m_targetExists) {
        // Keep the owner where the process may (root may; a user may keep a
        // group they belong to), then the mode: chown clears set-id bits.
        struct stat st {};
        if (FileSys().Fstat(m_fd, &st) == 0 && (st.st_uid != m_targetUid || st.st_gid != m_targetGid) &&
            FileSys().Fchown(m_fd, m_targetUid, m_targetGid) != 0)
            (void)!FileSys().Fchown(m_fd, uid_t(-1), m_targetGid);
    }
    if (m_targetExists && FileSys().Fchmod(m_fd, mode_t(m_targetMode)) != 0)
        return fail(errno);
    // Data a file system could not place (delayed allocation, a network
    // file system) is reported here or at close, never after the rename.
    // EINVAL: a file system that has nothing to sync.
    if (FileSys().Fsync(m_fd) != 0 && errno != EINVAL)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    // On Linux the descriptor is gone even when close fails; EINTR says
    // nothing about the data.
    if (FileSys().Close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (FileSys().Rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    UnmarkTemporary(m_signalSlot);  // after the rename: the name is the target's now
    m_signalSlot = -1;
    m_temporary.clear();
    m_writing = false;

    // Make the rename itself durable; the new file is in place either way.
    const int dir = FileSys().Open(DirectoryOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)FileSys().Fsync(dir);
        FileSys().Close(dir);
    }
    return std::nullopt;
}

void SafeFile::Abort()
{
    if (m_writing) {
        DiscardTemporary();
        return;
    }
    if (m_fd >= 0)
        FileSys().Close(m_fd);
    m_fd = -1;
}

void SafeFile::DiscardTemporary()
{
    if (m_fd >= 0)
        FileSys().Close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        FileSys().Unlink(m_temporary.c_str());
    UnmarkTemporary(m_signalSlot);
    m_signalSlot = -1;
    m_temporary.clear();
    m_writing = false;
}

} // namespace fw

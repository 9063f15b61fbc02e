// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimChipFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/HexFile.h"

namespace {

namespace fs = std::filesystem;

// What went wrong in an open or a save, in a few words.
std::string CauseOf(const fw::FileFailure& failure)
{
    if (failure.kind == fw::FileFailure::EKind::notRegular && failure.osError != EISDIR)
        return "not a regular file";
    if (failure.osError != 0)
        return std::strerror(failure.osError);
    return "an error of unknown cause";
}

std::string InUse(const std::string& path)
{
    return "chip file " + path + " is in use by another process; wait for it to finish, or give chip= another path";
}

// TRUE while `path` names the open file `fd`.
bool NamesFile(const std::string& path, int fd)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Rounds of open-and-lock before a lock file that keeps being replaced
// counts as in use.
constexpr int kClaimRounds = 8;

} // namespace

// A save replaces the chip file with a new one (a temporary file renamed
// over it), so a lock on the chip file's own descriptor would stay with the
// old file, and the next process would lock the new one. The lock is on a
// companion file instead, PATH.lock beside the file a save replaces (a
// symlink is followed, as the save follows it). It is an flock lock: it
// belongs to the open file, so a second device conflicts even in the same
// process, and the kernel drops it when its holder exits or crashes, so a
// lock file left behind blocks nobody. The holder removes the lock file as
// it lets go; a process that opened that file just before finds, once it
// has the lock, that the name no longer leads to it, and starts again.
bool CSimChipFile::Claim(const std::string& path, std::string& cause)
{
    std::error_code ec;
    fs::path target = fs::weakly_canonical(path, ec);
    if (ec)
        target = path;
    const std::string lockPath = target.string() + ".lock";
    const std::string directory = target.has_parent_path() ? target.parent_path().string() : ".";

    for (int round = 0; round < kClaimRounds; ++round) {
        const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            const int err = errno;
            if (::access(directory.c_str(), W_OK | X_OK) != 0)
                return true;  // no save of this process can replace the chip file
            cause = "chip file " + path + " cannot be locked (" + lockPath + ": " + std::strerror(err) + "); remove " +
                    lockPath + " if no program is using the chip, or give chip= another path";
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            cause = err == EWOULDBLOCK ? InUse(path)
                                       : "chip file " + path + " cannot be locked (" + std::strerror(err) +
                                             "); give chip= a path on a local file system";
            return false;
        }
        if (NamesFile(lockPath, fd)) {
            m_lockFd = fd;
            m_lockPath = lockPath;
            return true;
        }
        ::close(fd);
    }
    cause = InUse(path);
    return false;
}

CSimChipFile::~CSimChipFile()
{
    if (m_lockFd < 0)
        return;
    // Only while it still names the file held: a lock file someone removed
    // and another process made anew is not ours to remove.
    if (NamesFile(m_lockPath, m_lockFd))
        ::unlink(m_lockPath.c_str());
    ::close(m_lockFd);
}

bool CSimChipFile::Load(const std::string& path, SChipMemory& memory, std::string& cause)
{
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (ec) {
        cause = "chip file " + path + " cannot be looked up (" + ec.message() + "); check the path and its permissions";
        return false;
    }
    if (!exists)
        return true;  // a new, blank chip; the file appears at the first save

    fw::FileFailure failure;
    const std::optional<SHexRead> read = ReadHexFile(path, &failure);
    if (!read) {
        cause = "chip file " + path + " cannot be read (" + CauseOf(failure) +
                "); make it a readable file, or give chip= another path";
        return false;
    }
    // The first save writes the file anew: a line that is no record would
    // be lost, with whatever the file was. A file Norvik itself wrote has
    // none, and an empty file has no lines at all.
    if (read->rejectedLines > 0) {
        cause = "chip file " + path + " is not a chip image (" +
                (read->rejectedLines == 1 ? std::string("1 line is not a valid HEX record")
                                          : std::to_string(read->rejectedLines) + " lines are not valid HEX records") +
                "); give chip= another path, or delete the file to start with a blank chip";
        return false;
    }
    const CDeviceImage& doc = read->image;
    if (doc.m_bProgramLoaded)
        std::copy(std::begin(doc.m_wProgram), std::end(doc.m_wProgram), memory.program.begin());
    if (doc.m_bDataLoaded)
        std::transform(std::begin(doc.m_wData), std::end(doc.m_wData), memory.data.begin(),
                       [](WORD w) { return BYTE(w & 0xFF); });
    if (doc.m_bIdLoaded)
        std::copy(std::begin(doc.m_wId), std::end(doc.m_wId), memory.id.begin());
    if (doc.m_bConfigLoaded)
        memory.config = doc.m_wConfig;
    return true;
}

bool CSimChipFile::Save(const std::string& path, const SChipMemory& memory, std::string& cause)
{
    CDeviceImage doc;
    std::copy(memory.program.begin(), memory.program.end(), doc.m_wProgram);
    std::copy(memory.data.begin(), memory.data.end(), doc.m_wData);
    std::copy(memory.id.begin(), memory.id.end(), doc.m_wId);
    doc.m_wConfig = memory.config;
    const std::optional<fw::FileFailure> failure = WriteHexFile(path, doc);
    if (!failure)
        return true;
    cause = CauseOf(*failure);
    return false;
}

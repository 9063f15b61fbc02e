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

#include "image/ImageDocument.h"

namespace {

namespace fs = std::filesystem;

// What went wrong in an open or a save, in a few words.
std::string CauseOf(const CException* e)
{
    if (const auto* fe = dynamic_cast<const CFileException*>(e)) {
        if (fe->m_cause == CFileException::invalidFile && fe->m_lOsError != EISDIR)
            return "not a regular file";
        if (fe->m_lOsError != 0)
            return std::strerror(fe->m_lOsError);
    }
    if (const auto* ae = dynamic_cast<const CArchiveException*>(e); ae && ae->m_cause == CArchiveException::endOfFile)
        return "the file ends too soon";
    return "an error of unknown cause";
}

// The chip's file, opened and saved as an image is, but quietly: what went
// wrong is handed back, for the simulator to tell in its own words.
class CChipFileDocument : public CImageDocument {
public:
    std::uint64_t m_rejected = 0;  // lines that were not valid HEX records
    std::string m_cause;           // of a failed open or save

    void ReportSaveLoadException(LPCTSTR, CException* e, BOOL, UINT) override { m_cause = CauseOf(e); }

protected:
    void OnRejectedLines(std::uint64_t count) override { m_rejected = count; }
};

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

    CChipFileDocument doc;
    if (!doc.OnOpenDocument(path.c_str())) {
        cause = "chip file " + path + " cannot be read (" + doc.m_cause +
                "); make it a readable file, or give chip= another path";
        return false;
    }
    // The first save writes the file anew: a line that is no record would
    // be lost, with whatever the file was. A file Norvik itself wrote has
    // none, and an empty file has no lines at all.
    if (doc.m_rejected > 0) {
        cause = "chip file " + path + " is not a chip image (" +
                (doc.m_rejected == 1 ? std::string("1 line is not a valid HEX record")
                                     : std::to_string(doc.m_rejected) + " lines are not valid HEX records") +
                "); give chip= another path, or delete the file to start with a blank chip";
        return false;
    }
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
    CChipFileDocument doc;
    std::copy(memory.program.begin(), memory.program.end(), doc.m_wProgram);
    std::copy(memory.data.begin(), memory.data.end(), doc.m_wData);
    std::copy(memory.id.begin(), memory.id.end(), doc.m_wId);
    doc.m_wConfig = memory.config;
    if (doc.OnSaveDocument(path.c_str()))
        return true;
    cause = doc.m_cause;
    return false;
}

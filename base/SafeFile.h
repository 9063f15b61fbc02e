// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file named by the exact bytes the user gave (no text conversion: a name
// that is not valid UTF-8 still names its own file), read or written safely.
//
// Reading opens regular files only: a directory, FIFO or device is refused
// rather than blocked on, and a special file whose read would wait (such as
// /proc/kmsg) fails instead of hanging.
//
// Writing never touches the existing file until Commit: the data goes to a
// temporary file beside the target (after following symlinks), every write
// and the final sync and close are checked, and only then does the
// temporary file replace the target, with the target's mode and, where the
// process may, its owner. Any failure removes the temporary file and leaves
// the target as it was; so does a signal that ends the program mid-save
// (see SaveSignals.h). A target that exists and is not a regular file
// (FIFO, device, directory, symlink loop) is refused, and so is a symlink
// the kernel would not follow under fs.protected_symlinks (another user's
// link in a sticky world-writable directory such as /tmp), whatever the
// machine's setting. The system calls go through FileSyscalls.h.

#include <cstddef>
#include <optional>
#include <string>

namespace fw {

// Why a file could not be opened, read or written.
struct FileFailure {
    enum class EKind {
        system,         // the system call's errno says it
        badPath,        // an empty name, or a directory that is not there
        notRegular,     // a directory, FIFO, device or socket (osError EISDIR, ENODEV or EAGAIN)
        untrustedLink,  // another user's symlink in a sticky world-writable directory: not followed
        wrongMode,      // a read of a file open for writing, or the other way round
    };
    EKind kind = EKind::system;
    int osError = 0;
};

class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();  // discards an uncommitted write
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    std::optional<FileFailure> OpenRead(const std::string& path);
    std::optional<FileFailure> OpenWrite(const std::string& path);

    // The bytes read into `buffer` in *got; 0 at the end of the file.
    std::optional<FileFailure> Read(void* buffer, std::size_t count, std::size_t* got);
    std::optional<FileFailure> Write(const void* buffer, std::size_t count);

    // Ends the file; for a write, replaces the target.
    std::optional<FileFailure> Commit();
    // Ends the file without a word; a write is discarded.
    void Abort();

private:
    void DiscardTemporary();

    int m_fd = -1;
    bool m_writing = false;
    std::string m_target;     // the file a write replaces, symlinks followed
    std::string m_temporary;  // the file a write goes to until Commit
    int m_signalSlot = -1;    // where the signal handler finds m_temporary
    bool m_targetExists = false;
    unsigned m_targetMode = 0;
    unsigned m_targetUid = 0;
    unsigned m_targetGid = 0;
};

} // namespace fw

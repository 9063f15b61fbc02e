// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A document file, named by the exact bytes the user gave (no text
// conversion: a name that is not valid UTF-8 still names its own file).
//
// Reading opens regular files only: a directory, FIFO or device is refused
// rather than blocked on, and a special file whose read would wait (such as
// /proc/kmsg) fails instead of hanging.
//
// Writing never touches the existing file until Close: the data goes to a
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

#include <string>

#include "framework/Exceptions.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,
    };

    CFile();
    ~CFile();  // discards an uncommitted write
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause in *error when given.
    BOOL Open(const CString& path, UINT flags, CFileException* error = nullptr);

    // Both throw CFileException on a system error. Read returns 0 at end of file.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // Ends the file; for a write, replaces the target (throws on failure).
    void Close();
    // Ends the file without throwing; a write is discarded.
    void Abort();

    const CString& GetFilePath() const { return m_path; }

private:
    BOOL OpenForWrite(const CString& path, CFileException* error);
    void DiscardTemporary();

    int m_fd = -1;
    bool m_writing = false;
    CString m_path;
    std::string m_target;     // the file a write replaces, symlinks followed
    std::string m_temporary;  // the file a write goes to until Close
    int m_signalSlot = -1;    // where the signal handler finds m_temporary
    bool m_targetExists = false;
    unsigned m_targetMode = 0;
    unsigned m_targetUid = 0;
    unsigned m_targetGid = 0;
};

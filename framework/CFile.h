// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A document file: the safe file of base/SafeFile.h, its failures thrown as
// CFileException for the document's open and save sequences.

#include "base/SafeFile.h"
#include "framework/Exceptions.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,
    };

    CFile() = default;
    ~CFile() = default;  // discards an uncommitted write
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
    CFileException Exception(const fw::FileFailure& failure) const;

    fw::SafeFile m_file;
    CString m_path;
};

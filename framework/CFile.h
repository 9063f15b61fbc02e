#pragma once
// A document file. Reading opens regular files only (a directory, FIFO or
// device is refused rather than blocked on). Writing never touches the
// existing file until Close: the data goes to a temporary file beside it,
// which replaces the target only once everything is written and flushed.

#include <memory>

#include "framework/Exceptions.h"

class QSaveFile;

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
    int m_fd = -1;
    std::unique_ptr<QSaveFile> m_save;
    CString m_path;
};

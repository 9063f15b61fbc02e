// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text archive over a CFile, in load or store mode.
//
// ReadString delivers one line at a time without its terminator; LF, CR LF
// and a lone CR each end a line. Memory stays bounded whatever the file
// holds: a line longer than its limit (kMaxLine characters, or the limit
// given) is not kept. It is delivered as an empty string with
// IsLineTooLong() true, and the reader skips to its end. A reader that
// drops characters anyway (blanks, say) can have them dropped while the
// line is read, so that only the characters it keeps count to the limit.

#include <memory>
#include <vector>

#include "base/LineReader.h"
#include "framework/CFile.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    static constexpr size_t kMaxLine = size_t(1) << 20;

    CArchive(CFile* file, UINT mode);

    BOOL IsLoading() const { return m_mode == load; }
    BOOL IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    // TRUE and the next line while there is one; FALSE at end of file.
    BOOL ReadString(CString& line);
    // The same, keeping only the characters for which keep() is true, at
    // most maxKept of them.
    BOOL ReadString(CString& line, bool (*keep)(char), size_t maxKept);
    BOOL IsLineTooLong() const { return m_lines.IsLineTooLong(); }

    // Writes the characters exactly, adding nothing.
    void WriteString(LPCTSTR text);

    // Writes out what is buffered (store mode).
    void Flush();
    void Close() { Flush(); }

private:
    CFile* m_file;
    UINT m_mode;
    std::vector<char> m_buf;  // what a store has not written yet
    size_t m_end = 0;
    fw::LineReader m_lines;
};

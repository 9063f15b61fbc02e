// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CArchive.h"

#include <cstring>

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

CArchive::CArchive(CFile* file, UINT mode)
    : m_file(file), m_mode(mode), m_buf(mode == store ? kBufferSize : 0),
      m_lines([file](char* buffer, size_t size) { return size_t(file->Read(buffer, UINT(size))); },
              mode == load ? kBufferSize : 0)
{
}

BOOL CArchive::ReadString(CString& line) { return ReadString(line, nullptr, kMaxLine); }

BOOL CArchive::ReadString(CString& line, bool (*keep)(char), size_t maxKept)
{
    std::string text;
    const bool any = m_lines.ReadLine(text, keep, maxKept);
    line = CString(std::move(text));
    return any ? TRUE : FALSE;
}

void CArchive::WriteString(LPCTSTR text)
{
    const size_t n = std::strlen(text);
    if (m_end + n > m_buf.size())
        Flush();
    if (n > m_buf.size()) {
        m_file->Write(text, UINT(n));
        return;
    }
    std::memcpy(m_buf.data() + m_end, text, n);
    m_end += n;
}

void CArchive::Flush()
{
    if (m_mode == store && m_end > 0) {
        m_file->Write(m_buf.data(), UINT(m_end));
        m_end = 0;
    }
}

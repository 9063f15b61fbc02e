// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CArchive.h"

#include <cstring>

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

CArchive::CArchive(CFile* file, UINT mode) : m_file(file), m_mode(mode), m_buf(kBufferSize) {}

bool CArchive::FillBuffer()
{
    if (m_eof)
        return false;
    m_pos = 0;
    m_end = m_file->Read(m_buf.data(), UINT(m_buf.size()));
    if (m_end == 0)
        m_eof = true;
    return m_end > 0;
}

BOOL CArchive::ReadString(CString& line) { return ReadString(line, nullptr, kMaxLine); }

BOOL CArchive::ReadString(CString& line, bool (*keep)(char), size_t maxKept)
{
    std::string text;
    bool any = false;  // anything of a line seen, terminator included
    m_lineTooLong = false;

    for (;;) {
        if (m_pos == m_end && !FillBuffer())
            break;
        if (m_pendingLf) {
            m_pendingLf = false;
            if (m_buf[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char* start = m_buf.data() + m_pos;
        const size_t avail = m_end - m_pos;
        size_t n = 0;
        while (n < avail && start[n] != '\n' && start[n] != '\r')
            ++n;
        any = true;
        if (!m_lineTooLong) {
            if (keep) {
                for (size_t k = 0; k < n && !m_lineTooLong; ++k) {
                    if (!keep(start[k]))
                        continue;
                    if (text.size() == maxKept)
                        m_lineTooLong = true;
                    else
                        text.push_back(start[k]);
                }
            } else if (text.size() + n > maxKept) {
                m_lineTooLong = true;
            } else {
                text.append(start, n);
            }
            if (m_lineTooLong) {
                text.clear();
                text.shrink_to_fit();
            }
        }
        m_pos += n;
        if (n < avail) {
            m_pendingLf = start[n] == '\r';
            ++m_pos;
            break;
        }
    }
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

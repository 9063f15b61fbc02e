// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/LineReader.h"

namespace fw {

LineReader::LineReader(Source source, std::size_t bufferSize) : m_source(std::move(source)), m_buf(bufferSize) {}

bool LineReader::FillBuffer()
{
    if (m_eof)
        return false;
    m_pos = 0;
    m_end = m_source(m_buf.data(), m_buf.size());
    if (m_end == 0)
        m_eof = true;
    return m_end > 0;
}

bool LineReader::ReadLine(std::string& line, bool (*keep)(char), std::size_t maxKept)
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
        const std::size_t avail = m_end - m_pos;
        std::size_t n = 0;
        while (n < avail && start[n] != '\n' && start[n] != '\r')
            ++n;
        any = true;
        if (!m_lineTooLong) {
            if (keep) {
                for (std::size_t k = 0; k < n && !m_lineTooLong; ++k) {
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
    line = std::move(text);
    return any;
}

} // namespace fw

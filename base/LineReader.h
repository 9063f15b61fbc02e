// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines out of a byte stream, one at a time without their terminator; LF,
// CR LF and a lone CR each end a line. Memory stays bounded whatever the
// stream holds: a line longer than its limit is not kept. It is delivered
// as an empty string with IsLineTooLong() true, and the reader skips to its
// end. A reader that drops characters anyway (blanks, say) can have them
// dropped while the line is read, so that only the characters it keeps
// count to the limit.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fw {

class LineReader {
public:
    // Fills the buffer and returns the bytes it put there; 0 at the end. It
    // may throw, and the exception passes through ReadLine.
    using Source = std::function<std::size_t(char* buffer, std::size_t size)>;

    explicit LineReader(Source source, std::size_t bufferSize = 64 * 1024);

    // True and the next line while there is one; false at the end. With
    // `keep`, only the characters for which it is true, at most maxKept.
    bool ReadLine(std::string& line, bool (*keep)(char), std::size_t maxKept);
    bool IsLineTooLong() const { return m_lineTooLong; }

private:
    bool FillBuffer();

    Source m_source;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_pendingLf = false;  // a CR ended the last line; skip an LF that follows
    bool m_lineTooLong = false;
};

} // namespace fw

// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/BatchLog.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>

#include "base/Translate.h"
#include "base/CString.h"

namespace {

// The texts of this file.
constexpr char kHeader[] = "time,station,port,part,serial,checksum,written,unchanged,result,detail\n";
constexpr SText kNoOpenFmt{NT("il registro %s non si puo` aprire in aggiunta (%s); dare a %s un file che si possa scrivere")};
constexpr SText kNoWriteFmt{NT("il registro %s non si e` potuto scrivere (%s)")};
constexpr SText kNotRegularFmt{NT("il registro %s non e` un file regolare (una FIFO, un dispositivo, una directory); dare a %s un file normale")};
constexpr SText kNoNewlineFmt{NT("il registro %s finiva a meta` riga; si e` aggiunto un a capo, cosi` la riga seguente resta sua")};
constexpr SText kShortWrite{NT("il disco ha preso solo una parte della riga")};

} // namespace

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

CBatchLog::~CBatchLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

const char* CBatchLog::Header() { return kHeader; }

std::unique_ptr<CBatchLog> CBatchLog::Open(const std::string& path, std::string& error, const std::string& option)
{
    std::unique_ptr<CBatchLog> log(new CBatchLog);
    log->m_path = path;
    // Read too, for the last byte. A FIFO's or a device's open must not
    // wait for the other end: O_NONBLOCK returns at once, and the check
    // below refuses anything but a regular file.
    log->m_fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    const int openError = errno;
    struct stat st {};
    if (log->m_fd < 0 ? ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)
                      : ::fstat(log->m_fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        error = CString::Formatted(kNotRegularFmt, path.c_str(), option.c_str()).str();
        return nullptr;
    }
    if (log->m_fd < 0 || ::fstat(log->m_fd, &st) != 0) {
        error = CString::Formatted(kNoOpenFmt, path.c_str(), std::strerror(log->m_fd < 0 ? openError : errno), option.c_str()).str();
        return nullptr;
    }
    ::fcntl(log->m_fd, F_SETFL, O_APPEND);
    if (st.st_size == 0)
        return log->WriteWhole(kHeader, error) ? std::move(log) : nullptr;
    // A line left without its newline (another program, an editor) would
    // take the next record into it.
    char last = '\n';
    if (::pread(log->m_fd, &last, 1, st.st_size - 1) == 1 && last != '\n') {
        if (!log->WriteWhole("\n", error))
            return nullptr;
        log->m_notice = CString::Formatted(kNoNewlineFmt, path.c_str()).str();
    }
    return log;
}

std::string CBatchLog::Line(const std::string& time, const SBatchRecord& r)
{
    const std::string fields[] = {
        time,
        std::to_string(r.station),
        CsvField(r.port),
        CsvField(r.part),
        r.serial ? std::to_string(*r.serial) : std::string(),
        CString::Formatted("%04X", r.checksum & 0xFFFF).str(),
        std::to_string(r.written),
        std::to_string(r.unchanged),
        r.result,
        CsvField(r.detail),
    };
    std::string line;
    for (size_t i = 0; i < std::size(fields); ++i)
        line += (i ? "," : "") + fields[i];
    return line + "\n";
}

bool CBatchLog::Append(const SBatchRecord& record, std::string& error)
{
    const std::lock_guard lock(m_mutex);
    const std::string time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    return WriteWhole(Line(time, record), error);
}

bool CBatchLog::WriteWhole(const std::string& line, std::string& error)
{
    struct stat before {};
    ::fstat(m_fd, &before);
    ssize_t n;
    do
        n = ::write(m_fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    const int writeError = errno;
    if (n == ssize_t(line.size()) && ::fdatasync(m_fd) == 0)
        return true;
    const char* cause = n < 0 ? std::strerror(writeError) : n < ssize_t(line.size()) ? kShortWrite : std::strerror(errno);
    // A line the disk took only in part is taken back: the file ends on a
    // whole line.
    if (n > 0 && n < ssize_t(line.size()))
        (void)!::ftruncate(m_fd, before.st_size);
    error = CString::Formatted(kNoWriteFmt, m_path.c_str(), cause).str();
    return false;
}

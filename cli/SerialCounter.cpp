// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SerialCounter.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "cli/CliText.h"
#include "framework/CFile.h"
#include "framework/CString.h"

namespace {

// The texts of this file.
constexpr SText kInUseFmt{NT("il file di stato %s e` in uso da parte di un altro batch; lasciarlo finire, o dare a --state un altro file")};
constexpr SText kNoLockFmt{NT("il file di stato %s non si puo` bloccare (%s: %s); controllare che la sua directory esista e sia scrivibile")};
constexpr SText kUnreadableFmt{NT("il file di stato %s non si puo` leggere (%s); renderlo leggibile, o dare a --state un altro file")};
constexpr SText kNoNumberFmt{NT("il file di stato %s non contiene un numero di serie (un numero decimale su una riga); dare a --state un altro file, o scriverci il prossimo numero")};
constexpr SText kPastLargestFmt{NT("il file di stato %s riprende da %llu, che non sta al posto del numero di serie (al piu` %llu); dare a --state un altro file o un posto piu` grande")};
constexpr SText kUsedUpFmt{NT("i numeri di serie sono finiti: il prossimo, %llu, non sta al suo posto (al piu` %llu)")};
constexpr SText kNotSavedFmt{NT("il file di stato %s non si e` potuto salvare (%s), percio` il numero di serie %llu non e` stato dato; liberare spazio o rendere il file scrivibile, poi ripartire col batch")};

// The whole file: a number and a newline, as Save writes it.
std::optional<std::uint64_t> ParseState(const std::string& text)
{
    std::string_view t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
        t.remove_suffix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

} // namespace

CSerialCounter::~CSerialCounter()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::unique_ptr<CSerialCounter> CSerialCounter::Open(std::uint64_t start, std::uint64_t step, std::uint64_t largest,
                                                     const std::optional<std::string>& statePath, std::string& error)
{
    std::unique_ptr<CSerialCounter> counter(new CSerialCounter);
    counter->m_next = start;
    counter->m_step = step;
    counter->m_largest = largest;
    counter->m_path = statePath;
    if (!statePath)
        return counter;
    const char* path = statePath->c_str();
    // The lock file stays: a save replaces the state file, and the lock is
    // the kernel's, dropped with its holder.
    const std::string lockPath = *statePath + ".lock";
    counter->m_lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (counter->m_lockFd < 0) {
        error = CString::Formatted(kNoLockFmt, path, lockPath.c_str(), std::strerror(errno)).str();
        return nullptr;
    }
    if (::flock(counter->m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? CString::Formatted(kInUseFmt, path).str()
                                     : CString::Formatted(kNoLockFmt, path, lockPath.c_str(), std::strerror(errno)).str();
        return nullptr;
    }
    if (::access(path, F_OK) != 0 && errno == ENOENT)
        return counter;
    CFile file;
    CFileException fe;
    std::string text;
    try {
        if (!file.Open(CString(*statePath), CFile::modeRead, &fe))
            throw fe;
        char buffer[256];
        while (const UINT n = file.Read(buffer, sizeof buffer)) {
            text.append(buffer, n);
            if (text.size() > 4096)
                break;
        }
        file.Close();
    } catch (const CFileException& e) {
        error = CString::Formatted(kUnreadableFmt, path, std::strerror(e.m_lOsError ? e.m_lOsError : EIO)).str();
        return nullptr;
    }
    const std::optional<std::uint64_t> stored = ParseState(text);
    if (!stored) {
        error = CString::Formatted(kNoNumberFmt, path).str();
        return nullptr;
    }
    if (*stored > start) {
        counter->m_next = *stored;
        counter->m_resumed = true;
    }
    if (counter->m_next > largest) {
        error = CString::Formatted(kPastLargestFmt, path, static_cast<unsigned long long>(counter->m_next),
                                   static_cast<unsigned long long>(largest))
                    .str();
        return nullptr;
    }
    return counter;
}

std::uint64_t CSerialCounter::Next() const
{
    const std::lock_guard lock(m_mutex);
    return m_next;
}

std::optional<std::uint64_t> CSerialCounter::Take(std::string& error)
{
    const std::lock_guard lock(m_mutex);
    if (m_usedUp || m_next > m_largest) {
        error = CString::Formatted(kUsedUpFmt, static_cast<unsigned long long>(m_next),
                                   static_cast<unsigned long long>(m_largest))
                    .str();
        return std::nullopt;
    }
    const std::uint64_t number = m_next;
    // Past the largest (or past 2^64) there is no next number to keep: the
    // largest + 1 is kept, which no later batch can hand out.
    const bool last = m_largest - number < m_step;
    const std::uint64_t after = last ? m_largest + (m_largest < ~std::uint64_t(0) ? 1 : 0) : number + m_step;
    if (m_path && !Save(after, error))
        return std::nullopt;
    m_next = after;
    m_usedUp = last;
    return number;
}

bool CSerialCounter::Save(std::uint64_t next, std::string& error)
{
    const std::string text = std::to_string(next) + "\n";
    CFile file;
    CFileException fe;
    try {
        if (!file.Open(CString(*m_path), CFile::modeWrite | CFile::modeCreate, &fe))
            throw fe;
        file.Write(text.data(), UINT(text.size()));
        file.Close();
    } catch (const CFileException& e) {
        error = CString::Formatted(kNotSavedFmt, m_path->c_str(), std::strerror(e.m_lOsError ? e.m_lOsError : EIO),
                                   static_cast<unsigned long long>(m_next))
                    .str();
        return false;
    }
    return true;
}

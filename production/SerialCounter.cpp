// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/SerialCounter.h"

#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstring>

#include <climits>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Translate.h"
#include "framework/CFile.h"
#include "base/CString.h"

namespace {

// The texts of this file.
constexpr SText kInUseFmt{NT("il file di stato %s e` in uso da parte di un altro batch%s; lasciarlo finire, o dare a %s un altro file")};
constexpr SText kHolderFmt{NT(" (%s, processo %ld)")};
constexpr SText kNoLockFmt{NT("il file di stato %s non si puo` bloccare (%s: %s); controllare che la sua directory esista e sia scrivibile")};
constexpr SText kUnreadableFmt{NT("il file di stato %s non si puo` leggere (%s); renderlo leggibile, o dare a %s un altro file")};
constexpr SText kNoNumberFmt{NT("il file di stato %s non contiene un numero di serie (un numero decimale su una riga); dare a %s un altro file, o scriverci il prossimo numero")};
constexpr SText kPastLargestFmt{NT("il file di stato %s riprende da %llu, che non sta al posto del numero di serie (al piu` %llu); dare a %s un altro file o un posto piu` grande")};
constexpr SText kUsedUpFmt{NT("i numeri di serie sono finiti: il prossimo, %llu, non sta al suo posto (al piu` %llu)")};
constexpr SText kLastGiven{NT("i numeri di serie sono finiti: anche l'ultimo, 18446744073709551615, e` stato dato")};
constexpr SText kNotRegularFmt{NT("il file di stato %s non e` un file regolare; dare a %s un file normale")};
constexpr SText kLinkedFmt{NT("il file di stato %s ha %llu nomi (hard link): un salvataggio li separerebbe e un batch sull'altro nome ridarebbe gli stessi numeri; dare a %s un file con un nome solo (un link simbolico va bene)")};
constexpr SText kAllUsedFmt{NT("il file di stato %s dice che i numeri di serie sono finiti: anche l'ultimo, 18446744073709551615, e` stato dato; dare a %s un altro file")};
constexpr SText kLeftoverFmt{NT("tolto %s, lasciato da un salvataggio del file di stato interrotto (un batch ucciso); il file di stato e` intatto")};
constexpr SText kNotSavedFmt{NT("il file di stato %s non si e` potuto salvare (%s), percio` il numero di serie %llu non e` stato dato; liberare spazio o rendere il file scrivibile, poi ripartire col batch")};

// What a state file keeps once 2^64 - 1 was handed out: 2^64, which no
// number reaches.
constexpr char kPastAll[] = "18446744073709551616";

std::string_view Trimmed(const std::string& text)
{
    std::string_view t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
        t.remove_suffix(1);
    return t;
}

// The whole file: a number and a newline, as Save writes it.
std::optional<std::uint64_t> ParseState(const std::string& text)
{
    const std::string_view t = Trimmed(text);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes what a save of `file` killed halfway leaves beside it: the
// temporary ".NAME.XXXXXX" it writes before renaming it over the file.
// Only the holder of the lock saves the file, so none of them is in use.
std::string RemoveSaveLeftovers(const std::string& file)
{
    const std::string dir = DirectoryOf(file);
    std::string prefix(1, '.');
    prefix.append(BaseNameOf(file), 0, 200);
    prefix.push_back('.');
    std::string removed;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return removed;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(path.c_str()) != 0)
            continue;
        if (!removed.empty())
            removed += ", ";
        removed += path;
    }
    ::closedir(d);
    return removed;
}

// Writes who holds the lock into the lock file, for the batch it refuses:
// the program's name and its process.
void WriteHolder(int fd)
{
    const std::string text = std::string(program_invocation_short_name) + " " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, text.data(), text.size(), 0);
}

// Who holds the lock, as the lock file says: " (norvik-cli, process 1234)",
// empty when it says nothing or names a process that ended.
std::string Holder(int fd)
{
    char buffer[256];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return {};
    const std::string text(buffer, size_t(n));
    const size_t space = text.rfind(' ');
    if (space == std::string::npos || space == 0)
        return {};
    long pid = 0;
    const auto [end, ec] = std::from_chars(text.data() + space + 1, text.data() + text.size(), pid);
    if (ec != std::errc() || pid <= 0 || (end != text.data() + text.size() && *end != '\n'))
        return {};
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return {};
    return CString::Formatted(kHolderFmt, text.substr(0, space).c_str(), pid).str();
}

} // namespace

std::string CSerialCounter::FileOf(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::vector<char> link(PATH_MAX);
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size() - 1);
        if (n <= 0)
            break;
        const std::string to(link.data(), size_t(n));
        target = to.front() == '/' ? to : DirectoryOf(target) + "/" + to;
    }
    char* dir = ::realpath(DirectoryOf(target).c_str(), nullptr);
    if (!dir)
        return target;
    const std::string resolved = std::string(dir) + (std::string(dir) == "/" ? "" : "/") + BaseNameOf(target);
    std::free(dir);
    return resolved;
}

CSerialCounter::~CSerialCounter()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::unique_ptr<CSerialCounter> CSerialCounter::Open(std::uint64_t start, std::uint64_t step, std::uint64_t largest,
                                                     const std::optional<std::string>& statePath, std::string& error,
                                                     const std::string& option)
{
    std::unique_ptr<CSerialCounter> counter(new CSerialCounter);
    counter->m_next = start;
    counter->m_step = step;
    counter->m_largest = largest;
    if (!statePath)
        return counter;
    counter->m_name = *statePath;
    // Every name of the file, through symlinks, locks the one lock file.
    const std::string file = FileOf(*statePath);
    counter->m_path = file;
    const char* path = statePath->c_str();
    // The lock file stays: a save replaces the state file, and the lock is
    // the kernel's, dropped with its holder.
    const std::string lockPath = file + ".lock";
    // Read and written, for the holder's name; read alone where it may not
    // be written, the holder then unnamed.
    counter->m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    const bool writable = counter->m_lockFd >= 0;
    if (!writable && (errno == EACCES || errno == EROFS))
        counter->m_lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (counter->m_lockFd < 0) {
        error = CString::Formatted(kNoLockFmt, path, lockPath.c_str(), std::strerror(errno)).str();
        return nullptr;
    }
    if (::flock(counter->m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? CString::Formatted(kInUseFmt, path, Holder(counter->m_lockFd).c_str(), option.c_str()).str()
                                     : CString::Formatted(kNoLockFmt, path, lockPath.c_str(), std::strerror(errno)).str();
        return nullptr;
    }
    if (writable)
        WriteHolder(counter->m_lockFd);
    if (const std::string removed = RemoveSaveLeftovers(file); !removed.empty())
        counter->m_notice = CString::Formatted(kLeftoverFmt, removed.c_str()).str();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 && errno == ENOENT)
        return counter;
    if (!S_ISREG(st.st_mode)) {
        error = CString::Formatted(kNotRegularFmt, path, option.c_str()).str();
        return nullptr;
    }
    if (st.st_nlink > 1) {
        error = CString::Formatted(kLinkedFmt, path, static_cast<unsigned long long>(st.st_nlink), option.c_str()).str();
        return nullptr;
    }
    CFile stateFile;
    CFileException fe;
    std::string text;
    try {
        if (!stateFile.Open(CString(file), CFile::modeRead, &fe))
            throw fe;
        char buffer[256];
        while (const UINT n = stateFile.Read(buffer, sizeof buffer)) {
            text.append(buffer, n);
            if (text.size() > 4096)
                break;
        }
        stateFile.Close();
    } catch (const CFileException& e) {
        error = CString::Formatted(kUnreadableFmt, path, std::strerror(e.m_lOsError ? e.m_lOsError : EIO), option.c_str()).str();
        return nullptr;
    }
    if (Trimmed(text) == kPastAll) {
        error = CString::Formatted(kAllUsedFmt, path, option.c_str()).str();
        return nullptr;
    }
    const std::optional<std::uint64_t> stored = ParseState(text);
    if (!stored) {
        error = CString::Formatted(kNoNumberFmt, path, option.c_str()).str();
        return nullptr;
    }
    if (*stored > start) {
        counter->m_next = *stored;
        counter->m_resumed = true;
    }
    if (counter->m_next > largest) {
        error = CString::Formatted(kPastLargestFmt, path, static_cast<unsigned long long>(counter->m_next),
                                   static_cast<unsigned long long>(largest), option.c_str())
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
    if (m_usedUp && m_largest == ~std::uint64_t(0)) {
        error = std::string(kLastGiven);
        return std::nullopt;
    }
    if (m_usedUp || m_next > m_largest) {
        error = CString::Formatted(kUsedUpFmt, static_cast<unsigned long long>(m_next),
                                   static_cast<unsigned long long>(m_largest))
                    .str();
        return std::nullopt;
    }
    const std::uint64_t number = m_next;
    // Past the largest there is no next number to keep: the largest + 1 is
    // kept (2^64 written out past 2^64 - 1), which no later batch hands out.
    const bool last = m_largest - number < m_step;
    const bool pastAll = last && m_largest == ~std::uint64_t(0);
    const std::uint64_t after = last ? (pastAll ? m_largest : m_largest + 1) : number + m_step;
    if (m_path && !Save(pastAll ? std::string(kPastAll) : std::to_string(after), error))
        return std::nullopt;
    m_next = after;
    m_usedUp = last;
    return number;
}

bool CSerialCounter::Save(const std::string& next, std::string& error)
{
    const std::string text = next + "\n";
    CFile file;
    CFileException fe;
    try {
        if (!file.Open(CString(*m_path), CFile::modeWrite | CFile::modeCreate, &fe))
            throw fe;
        file.Write(text.data(), UINT(text.size()));
        file.Close();
    } catch (const CFileException& e) {
        error = CString::Formatted(kNotSavedFmt, m_name.c_str(), std::strerror(e.m_lOsError ? e.m_lOsError : EIO),
                                   static_cast<unsigned long long>(m_next))
                    .str();
        return false;
    }
    return true;
}

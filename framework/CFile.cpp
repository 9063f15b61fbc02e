#include "framework/CFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSaveFile>

CFile::CFile() = default;

CFile::~CFile() { Abort(); }

BOOL CFile::Open(const CString& path, UINT flags, CFileException* error)
{
    Abort();
    m_path = path;
    auto fail = [&](CFileException e) {
        if (error)
            *error = std::move(e);
        return FALSE;
    };

    if (path.IsEmpty())
        return fail(CFileException(CFileException::badPath, ENOENT, path));

    if (flags & modeWrite) {
        const QString qpath = path.toQString();
        if (QFileInfo(qpath).isDir())
            return fail(CFileException(CFileException::invalidFile, EISDIR, path));
        m_save = std::make_unique<QSaveFile>(qpath);
        if (!m_save->open(QIODevice::WriteOnly)) {
            // QSaveFile does not keep errno; ask the system why the
            // directory will not take a new file.
            const QString dir = QFileInfo(qpath).absolutePath();
            int osError = EACCES;
            if (!QFileInfo(dir).exists())
                osError = ENOENT;
            else if (!QFileInfo(dir).isDir())
                osError = ENOTDIR;
            m_save.reset();
            return fail(CFileException::FromErrno(osError, path));
        }
        return TRUE;
    }

    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(CFileException::FromErrno(errno, path));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int osError = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return fail(CFileException(CFileException::invalidFile, osError, path));
    }
    // A regular file never blocks; reads may as well be ordinary.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, count);
        if (n >= 0)
            return UINT(n);
        if (errno != EINTR)
            throw CFileException::FromErrno(errno, m_path);
    }
}

void CFile::Write(const void* buffer, UINT count)
{
    if (!m_save)
        throw CFileException(CFileException::accessDenied, EBADF, m_path);
    if (m_save->write(static_cast<const char*>(buffer), count) != qint64(count)) {
        // A failed write leaves the target alone; Abort drops the temporary.
        const int osError = errno ? errno : EIO;
        m_save->cancelWriting();
        throw CFileException::FromErrno(osError, m_path);
    }
}

void CFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_save) {
        errno = 0;
        const bool ok = m_save->commit();
        const int osError = errno ? errno : EIO;
        m_save.reset();
        if (!ok)
            throw CFileException::FromErrno(osError, m_path);
    }
}

void CFile::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_save) {
        m_save->cancelWriting();
        m_save.reset();  // the destructor removes the temporary file
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CFile.h"

CFileException CFile::Exception(const fw::FileFailure& failure) const
{
    using EKind = fw::FileFailure::EKind;
    switch (failure.kind) {
    case EKind::system: break;
    case EKind::badPath: return CFileException(CFileException::badPath, failure.osError, m_path);
    case EKind::notRegular: return CFileException(CFileException::invalidFile, failure.osError, m_path);
    case EKind::untrustedLink: return CFileException(CFileException::untrustedLink, failure.osError, m_path);
    case EKind::wrongMode: return CFileException(CFileException::accessDenied, failure.osError, m_path);
    }
    return CFileException::FromErrno(failure.osError, m_path);
}

BOOL CFile::Open(const CString& path, UINT flags, CFileException* error)
{
    m_path = path;
    const auto failure = (flags & modeWrite) ? m_file.OpenWrite(path.str()) : m_file.OpenRead(path.str());
    if (!failure)
        return TRUE;
    if (error)
        *error = Exception(*failure);
    return FALSE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    size_t got = 0;
    if (const auto failure = m_file.Read(buffer, count, &got))
        throw Exception(*failure);
    return UINT(got);
}

void CFile::Write(const void* buffer, UINT count)
{
    if (const auto failure = m_file.Write(buffer, count))
        throw Exception(*failure);
}

void CFile::Close()
{
    if (const auto failure = m_file.Commit())
        throw Exception(*failure);
}

void CFile::Abort() { m_file.Abort(); }

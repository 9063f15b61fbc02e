// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exceptions the framework raises for file and archive errors.
// They are thrown by value and caught as const CException&; handlers that
// report them take a CException* (which may be null).

#include "base/CString.h"

class CException {
public:
    virtual ~CException() = default;
};

class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,   // not a regular file: a directory, FIFO, device or socket
        directoryFull,
        hardIO,
        sharingViolation,
        diskFull,
        endOfFile,
        untrustedLink,  // another user's symlink in a sticky world-writable directory: not followed
    };

    CFileException(int cause = none, int osError = 0, const CString& fileName = CString())
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // Maps an errno value from open/read/write/rename to a cause.
    static int OsErrorToCause(int osError);
    static CFileException FromErrno(int osError, const CString& fileName);

    // Italian description of the cause, for the framework's error report.
    CString CauseText() const;

    int m_cause;
    int m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };

    explicit CArchiveException(int cause = none, const CString& fileName = CString())
        : m_cause(cause), m_strFileName(fileName) {}

    int m_cause;
    CString m_strFileName;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/Exceptions.h"

#include <cerrno>
#include <cstring>

int CFileException::OsErrorToCause(int osError)
{
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return accessDenied;
    case EISDIR:
    case ENODEV:
    case ENXIO: return invalidFile;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EIO: return hardIO;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    default: return genericException;
    }
}

CFileException CFileException::FromErrno(int osError, const CString& fileName)
{
    return CFileException(OsErrorToCause(osError), osError, fileName);
}

CString CFileException::CauseText() const
{
    switch (m_cause) {
    case fileNotFound: return fw::Tr(NT("il file non esiste"));
    case badPath:
        return fw::Tr(m_lOsError == ELOOP ? NT("il percorso contiene un ciclo di collegamenti simbolici")
                                          : NT("il percorso non e` valido"));
    case tooManyOpenFiles: return fw::Tr(NT("troppi file aperti"));
    case accessDenied: return fw::Tr(NT("accesso negato, controllare i permessi del file e della directory"));
    case invalidFile:
        if (m_lOsError == EISDIR)
            return fw::Tr(NT("e` una directory, non un file"));
        if (m_lOsError == EAGAIN)
            return fw::Tr(NT("non e` un file regolare: la lettura attende dati che non arrivano"));
        return fw::Tr(NT("non e` un file regolare"));
    case diskFull:
        return fw::Tr(m_lOsError == EFBIG ? NT("superato il limite di dimensione dei file")
                                          : NT("spazio su disco esaurito"));
    case hardIO: return fw::Tr(NT("errore di lettura o scrittura del disco"));
    case sharingViolation: return fw::Tr(NT("il file e` in uso"));
    case endOfFile: return fw::Tr(NT("fine del file inattesa"));
    case untrustedLink:
        return fw::Tr(NT("il collegamento simbolico appartiene a un altro utente in una directory condivisa e per "
                         "sicurezza non viene seguito"));
    default:
        return m_lOsError ? CString(std::strerror(m_lOsError)) : CString(fw::Tr(NT("errore sconosciuto")));
    }
}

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
    case fileNotFound: return "il file non esiste";
    case badPath:
        return m_lOsError == ELOOP ? "il percorso contiene un ciclo di collegamenti simbolici" : "il percorso non e` valido";
    case tooManyOpenFiles: return "troppi file aperti";
    case accessDenied: return "accesso negato, controllare i permessi del file e della directory";
    case invalidFile:
        if (m_lOsError == EISDIR)
            return "e` una directory, non un file";
        if (m_lOsError == EAGAIN)
            return "non e` un file regolare: la lettura attende dati che non arrivano";
        return "non e` un file regolare";
    case diskFull:
        return m_lOsError == EFBIG ? "superato il limite di dimensione dei file" : "spazio su disco esaurito";
    case hardIO: return "errore di lettura o scrittura del disco";
    case sharingViolation: return "il file e` in uso";
    case endOfFile: return "fine del file inattesa";
    case untrustedLink:
        return "il collegamento simbolico appartiene a un altro utente in una directory condivisa e per sicurezza "
               "non viene seguito";
    default:
        return m_lOsError ? CString(std::strerror(m_lOsError)) : CString("errore sconosciuto");
    }
}

#include "framework/CDocument.h"

void CDocument::SetPathName(const CString& path)
{
    // The title keeps the name's own bytes, like the path.
    m_strPathName = path;
    const std::string& bytes = path.str();
    const size_t slash = bytes.rfind('/');
    m_strTitle = CString(slash == std::string::npos ? bytes : bytes.substr(slash + 1));
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR path)
{
    CFile file;
    CFileException fileError;
    if (!file.Open(path, CFile::modeRead, &fileError)) {
        ReportSaveLoadException(path, &fileError, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }

    DeleteContents();
    SetModifiedFlag();  // dirty while loading: a failed load leaves a changed document
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException& e) {
        file.Abort();
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        DeleteContents();
        return FALSE;
    }
    SetPathName(path);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR path)
{
    CFile file;
    CFileException fileError;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &fileError)) {
        ReportSaveLoadException(path, &fileError, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }

    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        ar.Close();
        file.Close();  // the target is replaced only here
    } catch (CException& e) {
        file.Abort();
        ReportSaveLoadException(path, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetPathName(path);
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT /*prompt*/)
{
    CString cause("errore sconosciuto");
    if (auto* fe = dynamic_cast<CFileException*>(e))
        cause = fe->CauseText();
    else if (auto* ae = dynamic_cast<CArchiveException*>(e))
        cause = ae->m_cause == CArchiveException::endOfFile ? "fine del file inattesa" : "formato del file non valido";

    CString text;
    if (saving)
        text.Format("Impossibile salvare il documento %s: %s. Il file esistente non e` stato modificato.",
                    path ? path : "", static_cast<LPCTSTR>(cause));
    else
        text.Format("Impossibile aprire il documento %s: %s.", path ? path : "", static_cast<LPCTSTR>(cause));
    FwMessageBox(AfxGetMainWnd(), text, CString(), MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::UpdateAllViews(CView* /*sender*/, LPARAM /*hint*/, CObject* /*hintObject*/)
{
    if (m_onUpdateViews)
        m_onUpdateViews();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/CDocument.h"

#include <algorithm>
#include <filesystem>

#include <QFileInfo>

#include "framework/CDocTemplate.h"
#include "framework/StdIds.h"

const char kSaveChangesFmt[] = NT("Salvare le modifiche a %s?");

MESSAGE_MAP(CDocument, CCmdTarget,
            fw::OnCommand(ID_FILE_SAVE, &CDocument::OnFileSave),
            fw::OnCommand(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs))

void CDocument::SetPathName(const CString& path)
{
    // Kept whole, so the save question names the file wherever the program
    // was started from and a later Save still finds it. On Linux a
    // filesystem::path holds the name's own bytes, so nothing is recoded.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path.str(), error);
    m_strPathName = error ? path : CString(full.lexically_normal().native());
    const std::string& bytes = m_strPathName.str();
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
        cause = fw::Tr(ae->m_cause == CArchiveException::endOfFile ? NT("fine del file inattesa")
                                                                   : NT("formato del file non valido"));

    CString text;
    // A failed save leaves what was there: the old file when there was one
    // (the save writes beside it and replaces it only when complete), else
    // nothing.
    std::error_code ec;
    const bool existed = path && std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (saving && existed)
        text.Format(fw::Tr(NT("Impossibile salvare il documento %s: %s. Il file esistente non e` stato modificato.")),
                    path ? path : "", static_cast<LPCTSTR>(cause));
    else if (saving)
        text.Format(fw::Tr(NT("Impossibile salvare il documento %s: %s. Nessun file e` stato scritto.")),
                    path ? path : "", static_cast<LPCTSTR>(cause));
    else
        text.Format(fw::Tr(NT("Impossibile aprire il documento %s: %s.")), path ? path : "",
                    static_cast<LPCTSTR>(cause));
    FwMessageBox(AfxGetMainWnd(), text, CString(), MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    const std::vector<CDocumentObserver*> observers = m_observers;  // one may detach while told
    for (CDocumentObserver* o : observers)
        o->OnDocumentUpdate(sender, hint, hintObject);  // a view skips its own change
}

void CDocument::AddObserver(CDocumentObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CDocument::RemoveObserver(CDocumentObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    const CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    const CString text = CString::Formatted(fw::Tr(kSaveChangesFmt), static_cast<LPCTSTR>(name));
    switch (FwMessageBox(AfxGetMainWnd(), text, CString(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDocument::DoSave(LPCTSTR path)
{
    CString newName = path ? CString(path) : CString();
    if (newName.IsEmpty()) {
        fw::PromptFileName request{FALSE, CString(), m_strPathName.IsEmpty() ? m_strTitle : m_strPathName,
                                   CString(), CString()};
        if (m_pDocTemplate) {
            m_pDocTemplate->GetDocString(request.filterName, CDocTemplate::filterName);
            m_pDocTemplate->GetDocString(request.filterExt, CDocTemplate::filterExt);
        }
        if (!fw::DoPromptFileName(request))
            return FALSE;
        newName = request.fileName;
        // A name typed without an extension gets the document type's.
        if (!request.filterExt.IsEmpty() && QFileInfo(newName.toQString()).suffix().isEmpty())
            newName += request.filterExt;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    fw::AddToRecentFileList(GetPathName());
    return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strPathName)); }

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

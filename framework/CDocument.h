// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document: data, a modified flag, a path and a title, and the open and
// save sequences that hand a CArchive to Serialize. Every error of either
// sequence goes to ReportSaveLoadException.

#include <vector>

#include "framework/CArchive.h"
#include "framework/CWnd.h"

class CDocTemplate;
class CView;

// What a document tells the windows that show it (views, frames): that its
// data changed, or that its title or modified state may have.
class CDocumentObserver {
public:
    virtual ~CDocumentObserver() = default;
    virtual void OnDocumentUpdate(CView* sender, LPARAM hint, CObject* hintObject) = 0;
};

// Prompt numbers of the framework's error reports.
enum : UINT {
    AFX_IDP_FAILED_TO_OPEN_DOC = 61704,
    AFX_IDP_FAILED_TO_SAVE_DOC = 61705,
};

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override = default;

    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified ? TRUE : FALSE; }

    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const CString& path);
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title) { m_strTitle = title; }

    virtual void DeleteContents() {}
    virtual BOOL OnNewDocument();
    // Open: DeleteContents, Serialize in load mode, clear the modified flag.
    virtual BOOL OnOpenDocument(LPCTSTR path);
    // Save: Serialize in store mode into a safe replace of the file, clear the flag.
    virtual BOOL OnSaveDocument(LPCTSTR path);
    virtual void Serialize(CArchive& ar) { (void)ar; }

    // Shows the framework's message naming the file and the cause.
    virtual void ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT prompt);

    // Tells the document's views that it changed; views attach in the GUI.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // The windows that show the document; UpdateAllViews reaches each.
    void AddObserver(CDocumentObserver* observer);
    void RemoveObserver(CDocumentObserver* observer);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CDocTemplate* docTemplate) { m_pDocTemplate = docTemplate; }

    // Before the document is replaced or the program ends: a modified
    // document offers to save ("Salvare le modifiche a ...?", Si`, No,
    // Annulla). FALSE when the user cancelled or the save failed: the caller
    // then stops what it was doing.
    virtual BOOL SaveModified();
    // Saves to `path`, or, when it is null or the document has no file yet,
    // asks for a name first (Save As); a name without an extension gets the
    // template's. FALSE when cancelled or failed.
    virtual BOOL DoSave(LPCTSTR path);
    BOOL DoFileSave();

    void OnFileSave();
    void OnFileSaveAs();

    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bModified = FALSE;
    CString m_strPathName;
    CString m_strTitle;
    std::vector<CDocumentObserver*> m_observers;
    CDocTemplate* m_pDocTemplate = nullptr;
};

// The framework's save question; %s is the document's name.
extern const char kSaveChangesFmt[];  // "Salvare le modifiche a %s?"

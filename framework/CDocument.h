#pragma once
// The document: data, a modified flag, a path and a title, and the open and
// save sequences that hand a CArchive to Serialize. Every error of either
// sequence goes to ReportSaveLoadException.

#include <functional>

#include "framework/CArchive.h"
#include "framework/CWnd.h"

class CObject;
class CView;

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
    void SetUpdateViewsHandler(std::function<void()> handler) { m_onUpdateViews = std::move(handler); }

private:
    BOOL m_bModified = FALSE;
    CString m_strPathName;
    CString m_strTitle;
    std::function<void()> m_onUpdateViews;
};

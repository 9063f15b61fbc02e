// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a document template knows without windows: its resource number, how
// it makes its document, frame and view, and the fields of its document
// string. The GUI's
// single-document template (CSingleDocTemplate) adds the windows.

#include <functional>
#include <memory>

#include "framework/CCmdTarget.h"
#include "base/CString.h"

class CDocument;
class CFrameWnd;
class CView;

// How a template makes its document, frame and view.
using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
using ViewFactory = std::function<std::unique_ptr<CView>()>;

// A factory of T's default-constructed objects.
template <class T>
auto MakeNew()
{
    return [] { return std::make_unique<T>(); };
}

class CDocTemplate : public CCmdTarget {
public:
    // Fields of the document string, in its order.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    // docStrings: string idResource, the seven fields joined by line feeds.
    CDocTemplate(UINT idResource, const CString& docStrings, DocumentFactory makeDocument, FrameFactory makeFrame,
                 ViewFactory makeView);
    ~CDocTemplate() override = default;

    UINT GetResourceId() const { return m_nIDResource; }
    BOOL GetDocString(CString& text, DocStringIndex index) const;
    // The title of a document that has no file yet: the document-name
    // field, or the framework's "Senza nome".
    void SetDefaultTitle(CDocument* doc) const;

    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;

protected:
    UINT m_nIDResource;
    CString m_strDocStrings;
};

namespace fw {

// The framework's default document name.
extern const char kUntitled[];  // "Senza nome"

// A file-name dialog: Open (open TRUE) or Save As, with the template's filter
// and an all-files entry. `fileName` comes in as the proposal and goes out as
// the choice; FALSE when the user cancelled. The GUI installs a file dialog;
// without one (window-less) nothing is chosen.
struct PromptFileName {
    BOOL open;
    CString title;
    CString fileName;
    CString filterName;  // "Intel HEX Files (*.hex)"
    CString filterExt;   // ".hex"
};
using PromptFileNameHandler = std::function<BOOL(PromptFileName&)>;
PromptFileNameHandler SetPromptFileNameHandler(PromptFileNameHandler handler);
BOOL DoPromptFileName(PromptFileName& request);

// Called with every path a document was opened from or saved to: the
// application's recent-file list. Installing one returns the one it replaces.
using RecentFileHandler = std::function<void(const CString&)>;
RecentFileHandler SetRecentFileHandler(RecentFileHandler handler);
void AddToRecentFileList(const CString& path);

} // namespace fw

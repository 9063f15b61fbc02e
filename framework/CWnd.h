#pragma once
// Windows, as far as the program's non-GUI code uses them: a message box
// owned by the window, child controls by id, and messages to them. Without
// a real window (the command-line tool) GetDlgItem finds no control.

#include "framework/CCmdTarget.h"
#include "framework/MessageBox.h"


class CWnd : public CCmdTarget {
public:
    int MessageBox(const CString& text, const CString& caption = CString(), UINT type = MB_OK)
    {
        return FwMessageBox(this, text, caption, type);
    }

    virtual CWnd* GetDlgItem(int /*id*/) const { return nullptr; }
    virtual LRESULT SendMessage(UINT /*message*/, WPARAM /*wParam*/ = 0, LPARAM /*lParam*/ = 0) { return 0; }
};

// Progress-bar messages.
enum : UINT {
    PBM_SETRANGE = 1025,
    PBM_SETPOS = 1026,
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};

// The main window of the running program, owner of its boxes; null while
// there is none (no GUI, or before it is created).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);

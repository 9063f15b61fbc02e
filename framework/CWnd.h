// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows as the program's classes see them. A CWnd is a handle: its
// operations go to a peer, the real window, which the GUI library attaches
// (over a QWidget). Without a peer (the command-line tool, window-less
// tests) the operations do nothing and the queries answer defaults:
// GetDlgItem finds no control, a check box is clear.

#include "framework/CCmdTarget.h"
#include "framework/MessageBox.h"

class CWnd;
class CDataExchange;


// Control notifications.
enum : UINT {
    BN_CLICKED = 0,
};

// The real window behind a CWnd. Implemented by the GUI library.
class CWndPeer {
public:
    virtual ~CWndPeer() = default;

    virtual BOOL IsWindowVisible() const = 0;
    virtual void EnableWindow(BOOL enable) = 0;
    virtual BOOL IsWindowEnabled() const = 0;
    virtual void SetWindowText(const CString& text) = 0;
    virtual CString GetWindowText() const = 0;
    virtual void SetFocus() = 0;
    virtual void Invalidate() = 0;
    // Paints what is invalid now, without waiting for the event loop.
    virtual void UpdateWindow() = 0;
    // A check box's state; other controls answer false and ignore it.
    virtual bool GetCheck() const = 0;
    virtual void SetCheck(bool checked) = 0;
    // A progress bar's range and position (clamped to the range); other
    // controls ignore them.
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    // An edit field's selection, from `start` to `end` (-1: to the end).
    virtual void SetSel(int start, int end) = 0;
    // The child control with dialog id `id`, or null.
    virtual CWnd* GetDlgItem(int id) const = 0;
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override = default;
    // A window object stands for one window: it is not copied.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The peer is owned by whoever attaches it, and detached (null) by it
    // before the real window goes away.
    void SetPeer(CWndPeer* peer) { m_pPeer = peer; }
    CWndPeer* GetPeer() const { return m_pPeer; }

    int MessageBox(const CString& text, const CString& caption = CString(), UINT type = MB_OK)
    {
        return FwMessageBox(this, text, caption, type);
    }

    virtual CWnd* GetDlgItem(int id) const { return m_pPeer ? m_pPeer->GetDlgItem(id) : nullptr; }
    bool GetCheck() const { return m_pPeer && m_pPeer->GetCheck(); }
    void SetCheck(bool checked)
    {
        if (m_pPeer)
            m_pPeer->SetCheck(checked);
    }
    void SetRange(int lower, int upper)
    {
        if (m_pPeer)
            m_pPeer->SetRange(lower, upper);
    }
    void SetPos(int pos)
    {
        if (m_pPeer)
            m_pPeer->SetPos(pos);
    }
    void SetSel(int start, int end)
    {
        if (m_pPeer)
            m_pPeer->SetSel(start, end);
    }

    // Returns TRUE when the window was disabled before, as Windows does.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const { return m_pPeer ? m_pPeer->IsWindowEnabled() : TRUE; }
    BOOL IsWindowVisible() const { return m_pPeer ? m_pPeer->IsWindowVisible() : FALSE; }
    void SetWindowText(const CString& text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const { return m_pPeer ? m_pPeer->GetWindowText() : CString(); }
    void SetFocus();
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();

    // A frame's status line: the text of its message pane. Other windows
    // have none and ignore it.
    virtual void SetMessageText(const CString& text) { (void)text; }
    virtual void SetIdleText() {}

    // Moves data between the members and the controls through
    // DoDataExchange: into the members (and validated) when TRUE, into the
    // controls when FALSE. FALSE when validation failed; the user has then
    // been told why and the offending control has the focus.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

protected:
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}

private:
    CWndPeer* m_pPeer = nullptr;
};

// The main window of the running program, owner of its boxes; null while
// there is none (no GUI, or before it is created).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);

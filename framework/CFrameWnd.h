// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: a frame with menu bar, accelerators, icon and title from
// its resource number, a view in its client area, and control bars (a
// toolbar that docks at any edge or floats, a status bar with a message pane
// and key-state panes). Commands from menus, keys and buttons are routed
// view, document, frame, application.

#include <functional>
#include <memory>
#include <vector>

#include "framework/CDocTemplate.h"
#include "framework/CView.h"
#include "framework/DialogTemplate.h"

class QMainWindow;
class QMenu;
class QAction;
class QToolBar;
class QStatusBar;
class QLabel;
class CDocTemplate;

namespace fw {
class FrameWidget;
class WidgetPeer;
}

// Window styles of control bars.
enum : DWORD {
    CBRS_ALIGN_LEFT = 0x1000,
    CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_RIGHT = 0x4000,
    CBRS_ALIGN_BOTTOM = 0x8000,
    CBRS_ALIGN_ANY = 0xF000,
    CBRS_TOP = 0x2800,
    CBRS_BOTTOM = 0x8200,
    CBRS_TOOLTIPS = 0x0010,
    CBRS_FLYBY = 0x0020,
    CBRS_SIZE_DYNAMIC = 0x0004,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    FWS_ADDTOTITLE = 0x00008000,
};

struct CREATESTRUCT {
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    CString lpszName;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// What a frame needs to make its view: the document and the view's maker.
struct CCreateContext {
    ViewFactory m_makeView;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

class CFrameWnd;

class CControlBar : public CWnd {
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD style) { m_dwStyle = style; }
    // The edges this bar may dock at (CBRS_ALIGN_*); 0: it never docks.
    void EnableDocking(DWORD style);
    DWORD GetDockingStyle() const { return m_dwDockStyle; }
    UINT GetDlgCtrlID() const { return m_nID; }
    virtual QWidget* GetBarWidget() const = 0;
    BOOL IsBarVisible() const;

protected:
    // Create's shared first half: the frame that will hold the bar, or
    // null when `parent` is no frame with a window yet.
    CFrameWnd* BeginCreate(CWnd* parent, DWORD style, UINT id);
    // Create's shared second half: `bar` becomes this bar's window.
    void EndCreate(QWidget* bar);

    CFrameWnd* m_pFrame = nullptr;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_nID = 0;
    std::unique_ptr<fw::WidgetPeer> m_peer;
};

class CToolBar : public CControlBar {
public:
    CToolBar();
    ~CToolBar() override;
    BOOL Create(CWnd* parent, DWORD style = 0x50000000 | CBRS_TOP, UINT id = 59392);
    // Buttons and pictures of toolbar resource `id`.
    BOOL LoadToolBar(UINT id);
    void SetBarStyle(DWORD style) override;
    QWidget* GetBarWidget() const override;
    QToolBar* GetToolBar() const { return m_pBar; }
    // The button's action for command `id`, or null.
    QAction* FindButton(UINT id) const;

private:
    void ApplyStyle();
    QToolBar* m_pBar = nullptr;
};

class CStatusBar : public CControlBar {
public:
    CStatusBar();
    ~CStatusBar() override;
    BOOL Create(CWnd* parent, DWORD style = 0x50000000 | CBRS_BOTTOM, UINT id = 59393);
    // Pane 0 with ID_SEPARATOR is the message pane; each other pane shows
    // its string, sized by it, while its key state is on.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return int(m_panes.size()); }
    UINT GetItemID(int index) const;
    CString GetPaneText(int index) const;
    BOOL SetPaneText(int index, const CString& text);
    QWidget* GetBarWidget() const override;
    // Shows the key-state panes as the keyboard has them now.
    void UpdateIndicators();

private:
    struct Pane {
        UINT id;
        QLabel* label;
    };
    QStatusBar* m_pBar = nullptr;
    std::vector<Pane> m_panes;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Builds the window from resources `id` (menu, accelerators, icon,
    // title) and, through OnCreate, its view and bars. FALSE when OnCreate
    // refused (-1); the window is then gone.
    BOOL LoadFrame(UINT id, CCreateContext* context);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);

    // The client's view: made from the creation context by OnCreate.
    CView* GetActiveView() const { return m_pView.get(); }
    CDocument* GetActiveDocument() const;
    // Makes the view initialise itself and shows the frame.
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    // "NAME - TITLE" from the document and the template's window title.
    void OnUpdateFrameTitle();
    CString GetWindowTitle() const;

    void EnableDocking(DWORD style);
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, const void* rect = nullptr);
    void ShowControlBar(CControlBar* bar, BOOL show);
    // Files dropped on the window open as documents.
    void DragAcceptFiles(BOOL accept = TRUE);

    // Routing: the view (and its document), the frame, the application.
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    // Runs command `id` if some target enables it; TRUE when it ran.
    BOOL ExecuteCommand(UINT id);
    // The close box or Exit: the save question, then the window closes.
    // FALSE when the user chose to stay.
    virtual BOOL OnClose();
    // The save question before the window closes; TRUE: it may close.
    BOOL QueryClose();
    // After the main window closed: the event loop ends.
    void OnClosed();
    // The message pane's text: the idle text, or a command's prompt.
    void SetMessageText(const CString& text) override;
    void SetIdleText() override;
    CStatusBar* GetStatusBar() const;

    void OnViewToolBar();
    void OnViewStatusBar();
    void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);

    // The Qt window, its menus (each popup's actions carry their commands)
    // and the action of command `id` in the menu bar.
    QMainWindow* GetMainWindow() const;
    std::vector<QMenu*> GetMenus() const;
    QAction* FindMenuItem(UINT id) const;
    // Sets the state of every item of `menu` from the command targets.
    void UpdateMenu(QMenu* menu);
    // The command an action or shortcut carries (0: none).
    static UINT CommandOf(const QAction* action);
    // A new item of `menu` before `before` (null: at the end) that runs
    // command `id` through this frame.
    QAction* AddCommandAction(QMenu* menu, QAction* before, const QString& text, UINT id);
    // A grayed item stays disabled whatever the command targets say.
    static void SetGrayed(QAction* action, bool grayed);

    DECLARE_MESSAGE_MAP()

protected:
    friend class fw::FrameWidget;
    friend class CControlBar;
    friend class CToolBar;
    friend class CStatusBar;
    void BuildMenu(UINT id);
    void BuildAccelerators(UINT id);
    void RegisterBar(CControlBar* bar) { m_bars.push_back(bar); }
    CControlBar* FindBar(UINT id) const;
    // View > Toolbar / Status Bar: shows or hides bar `barId`; the item is
    // checked while the bar shows.
    void ToggleBar(UINT barId);
    void UpdateBarCmd(CCmdUI* pCmdUI, UINT barId) const;
    void OnDropFiles(const std::vector<CString>& paths);

    UINT m_nIDResource = 0;
    CCreateContext* m_pContext = nullptr;
    CString m_strTitle;
    fw::FrameWidget* m_pWidget = nullptr;
    std::unique_ptr<fw::WidgetPeer> m_peer;
    std::unique_ptr<CView> m_pView;
    std::vector<CControlBar*> m_bars;
    DWORD m_dwDockStyle = 0;
};

namespace fw {
// The lock keys' state: bit 0 Caps Lock, bit 1 Num Lock, bit 2 Scroll Lock.
// The default (an empty provider) reads the X server's keyboard indicators
// (0 elsewhere). Installing a provider returns the one it replaces.
using LockKeyStateProvider = std::function<unsigned()>;
LockKeyStateProvider SetLockKeyStateProvider(LockKeyStateProvider provider);
unsigned LockKeyState();
// Pictures of icon resource `id` at all its sizes.
QIcon LoadResourceIcon(UINT id);
} // namespace fw

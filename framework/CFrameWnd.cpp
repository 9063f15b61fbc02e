// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/CFrameWnd.h"

#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "framework/CDocTemplate.h"
#include "framework/CWinApp.h"
#include "framework/Resources.h"
#include "framework/StdIds.h"
#include "framework/WidgetDialogs.h"

MESSAGE_MAP(CFrameWnd, CWnd,
            fw::OnCommand(ID_VIEW_TOOLBAR, &CFrameWnd::OnViewToolBar),
            fw::OnUpdateCommand(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateViewToolBar),
            fw::OnCommand(ID_VIEW_STATUS_BAR, &CFrameWnd::OnViewStatusBar),
            fw::OnUpdateCommand(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateViewStatusBar))

namespace fw {

namespace {

const char kCommandProperty[] = "norvikCommand";
const char kGrayedProperty[] = "norvikGrayed";

// The dock edge a bar's CBRS_ALIGN_ style names; the top by default.
Qt::ToolBarArea ToolBarAreaOf(DWORD style)
{
    switch (style & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_BOTTOM:
        return Qt::BottomToolBarArea;
    case CBRS_ALIGN_LEFT:
        return Qt::LeftToolBarArea;
    case CBRS_ALIGN_RIGHT:
        return Qt::RightToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

fw::LockKeyStateProvider& LockProvider()
{
    static fw::LockKeyStateProvider provider;
    return provider;
}

// The X server's keyboard indicators through Xlib's XKB call, looked up at
// run time so the program neither links X11 nor needs it on Wayland.
unsigned X11LockState()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return 0;
    using GetIndicatorState = int (*)(void* display, unsigned deviceSpec, unsigned* state);
    static GetIndicatorState fn = [] {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libX11.so.6", RTLD_LAZY);
        return lib ? reinterpret_cast<GetIndicatorState>(dlsym(lib, "XkbGetIndicatorState")) : nullptr;
    }();
    unsigned state = 0;
    constexpr unsigned kUseCoreKbd = 0x0100;
    if (!fn || fn(x11->display(), kUseCoreKbd, &state) != 0)
        return 0;
    return state & 0x7;  // Caps Lock, Num Lock, Scroll Lock: the first three indicators
}

Qt::Key QtKeyOf(WORD vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return Qt::Key(vk);
    switch (vk) {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    default:
        if (vk >= 0x70 && vk <= 0x87)
            return Qt::Key(Qt::Key_F1 + (vk - 0x70));
        return Qt::Key_unknown;
    }
}

// The prompt part (before \n) and the tip (after it) of string `id`.
CString PromptOf(UINT id)
{
    const std::string s = LoadResourceString(id).str();
    return CString(s.substr(0, s.find('\n')));
}
CString TipOf(UINT id)
{
    const std::string s = LoadResourceString(id).str();
    const size_t nl = s.find('\n');
    return nl == std::string::npos ? CString() : CString(s.substr(nl + 1));
}

} // namespace

LockKeyStateProvider SetLockKeyStateProvider(LockKeyStateProvider provider)
{
    return std::exchange(LockProvider(), std::move(provider));
}

unsigned LockKeyState() { return LockProvider() ? LockProvider()() : X11LockState(); }

QIcon LoadResourceIcon(UINT id)
{
    QIcon icon;
    for (const char* path : AfxFindIcon(id))
        icon.addFile(QString::fromUtf8(path));
    return icon;
}

// Menus as Windows draws them: a grayed item can still be highlighted, so
// its prompt shows in the status bar.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(CFrameWnd* frame) : m_frame(frame) { setAttribute(Qt::WA_DeleteOnClose, false); }
    void Detach() { m_frame = nullptr; }

    // No right-click menu of bars: the "Visualizza" items show and hide them.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::StatusTip && m_frame) {
            const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
            if (tip.isEmpty())
                m_frame->SetIdleText();
            else
                m_frame->SetMessageText(CString(tip));
            return true;
        }
        return QMainWindow::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // The close box is Exit: the save question decides, here, whether
        // this close goes ahead.
        if (m_closing || !m_frame || m_frame->QueryClose()) {
            e->accept();
            if (!m_closing && m_frame)
                m_frame->OnClosed();
            return;
        }
        e->ignore();
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (m_acceptDrops && e->mimeData()->hasUrls())
            for (const QUrl& u : e->mimeData()->urls())
                if (u.isLocalFile()) {
                    e->acceptProposedAction();
                    return;
                }
    }
    void dropEvent(QDropEvent* e) override
    {
        if (!m_acceptDrops || !m_frame)
            return;
        std::vector<CString> paths;
        for (const QUrl& u : e->mimeData()->urls())
            if (u.isLocalFile())
                paths.emplace_back(u.toLocalFile());
        e->acceptProposedAction();
        // Opened once the drop has ended: the save question is a modal
        // loop, which must not run inside the drag source's protocol.
        QTimer::singleShot(0, this, [this, paths] {
            if (m_frame)
                m_frame->OnDropFiles(paths);
        });
    }

public:
    bool m_closing = false;
    bool m_acceptDrops = false;

private:
    CFrameWnd* m_frame;
};

} // namespace fw

// ---------------------------------------------------------------- bars

void CControlBar::EnableDocking(DWORD style)
{
    m_dwDockStyle = style & CBRS_ALIGN_ANY;
    if (auto* tb = qobject_cast<QToolBar*>(GetBarWidget())) {
        Qt::ToolBarAreas areas;
        if (style & CBRS_ALIGN_LEFT)
            areas |= Qt::LeftToolBarArea;
        if (style & CBRS_ALIGN_TOP)
            areas |= Qt::TopToolBarArea;
        if (style & CBRS_ALIGN_RIGHT)
            areas |= Qt::RightToolBarArea;
        if (style & CBRS_ALIGN_BOTTOM)
            areas |= Qt::BottomToolBarArea;
        tb->setAllowedAreas(areas);
        tb->setMovable(m_dwDockStyle != 0);
        tb->setFloatable(true);
    }
}

BOOL CControlBar::IsBarVisible() const { return GetBarWidget() && !GetBarWidget()->isHidden(); }

CFrameWnd* CControlBar::BeginCreate(CWnd* parent, DWORD style, UINT id)
{
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!frame || !frame->GetMainWindow())
        return nullptr;
    m_pFrame = frame;
    m_dwStyle = style & 0xFFFF;
    m_nID = id;
    return frame;
}

void CControlBar::EndCreate(QWidget* bar)
{
    m_peer = std::make_unique<fw::WidgetPeer>(bar);
    SetPeer(m_peer.get());
    m_pFrame->RegisterBar(this);
}

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() { SetPeer(nullptr); }

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    CFrameWnd* frame = BeginCreate(parent, style, id);
    if (!frame)
        return FALSE;
    m_pBar = new QToolBar(frame->GetMainWindow());
    m_pBar->setObjectName(QStringLiteral("toolbar%1").arg(id));
    m_pBar->setMovable(false);
    m_pBar->setFloatable(false);
    m_pBar->setWindowTitle(QString());
    frame->GetMainWindow()->addToolBar(fw::ToolBarAreaOf(style), m_pBar);
    EndCreate(m_pBar);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    const TOOLBARRES* res = AfxFindToolBar(id);
    if (!m_pBar || !res)
        return FALSE;
    const QPixmap strip(QString::fromUtf8(res->bitmap));
    if (strip.isNull())
        return FALSE;
    m_pBar->setIconSize(QSize(res->nWidth, res->nHeight));
    int image = 0;
    for (UINT cmd : res->items) {
        if (cmd == 0) {
            m_pBar->addSeparator();
            continue;
        }
        QAction* a = m_pBar->addAction(QIcon(strip.copy(image * res->nWidth, 0, res->nWidth, res->nHeight)),
                                       fw::TipOf(cmd).toQString());
        ++image;
        a->setProperty(fw::kCommandProperty, cmd);
        CFrameWnd* frame = m_pFrame;
        QObject::connect(a, &QAction::triggered, m_pBar, [frame, cmd] { frame->ExecuteCommand(cmd); });
    }
    ApplyStyle();
    return TRUE;
}

void CToolBar::SetBarStyle(DWORD style)
{
    CControlBar::SetBarStyle(style);
    ApplyStyle();
}

void CToolBar::ApplyStyle()
{
    if (!m_pBar)
        return;
    for (QAction* a : m_pBar->actions()) {
        const UINT cmd = CFrameWnd::CommandOf(a);
        if (!cmd)
            continue;
        // Without tips a button says nothing on hover; without fly-by the
        // status bar keeps its text.
        a->setToolTip((m_dwStyle & CBRS_TOOLTIPS) ? fw::TipOf(cmd).toQString() : QString());
        a->setStatusTip((m_dwStyle & CBRS_FLYBY) ? fw::PromptOf(cmd).toQString() : QString());
        if (QWidget* w = m_pBar->widgetForAction(a)) {
            w->setToolTip(a->toolTip());
            w->setStatusTip(a->statusTip());
        }
    }
}

QWidget* CToolBar::GetBarWidget() const { return m_pBar; }

QAction* CToolBar::FindButton(UINT id) const
{
    if (m_pBar)
        for (QAction* a : m_pBar->actions())
            if (CFrameWnd::CommandOf(a) == id)
                return a;
    return nullptr;
}

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() { SetPeer(nullptr); }

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    CFrameWnd* frame = BeginCreate(parent, style, id);
    if (!frame)
        return FALSE;
    m_pBar = new QStatusBar(frame->GetMainWindow());
    m_pBar->setSizeGripEnabled(true);
    frame->GetMainWindow()->setStatusBar(m_pBar);
    EndCreate(m_pBar);
    // The key-state panes follow the keyboard.
    auto* timer = new QTimer(m_pBar);
    QObject::connect(timer, &QTimer::timeout, m_pBar, [this] { UpdateIndicators(); });
    timer->start(250);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (!m_pBar || (count > 0 && !ids))
        return FALSE;
    for (Pane& p : m_panes)
        delete p.label;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(m_pBar);
        if (ids[i] == ID_SEPARATOR) {
            label->setMinimumWidth(1);
            m_pBar->addWidget(label, 1);
        } else {
            // A pane is as wide as its string, blank or shown.
            const QString text = LoadResourceString(ids[i]).toQString();
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            label->setFixedWidth(label->fontMetrics().horizontalAdvance(text) + 12);
            m_pBar->addPermanentWidget(label);
        }
        m_panes.push_back({ids[i], label});
    }
    if (!m_panes.empty() && m_panes.front().id == ID_SEPARATOR)
        m_panes.front().label->setText(LoadResourceString(AFX_IDS_IDLEMESSAGE).toQString());
    UpdateIndicators();
    return TRUE;
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)].id : 0;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? CString(m_panes[size_t(index)].label->text()) : CString();
}

BOOL CStatusBar::SetPaneText(int index, const CString& text)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    m_panes[size_t(index)].label->setText(text.toQString());
    return TRUE;
}

QWidget* CStatusBar::GetBarWidget() const { return m_pBar; }

void CStatusBar::UpdateIndicators()
{
    const unsigned state = fw::LockKeyState();
    for (Pane& p : m_panes) {
        unsigned bit = 0;
        if (p.id == ID_INDICATOR_CAPS)
            bit = 1;
        else if (p.id == ID_INDICATOR_NUM)
            bit = 2;
        else if (p.id == ID_INDICATOR_SCRL)
            bit = 4;
        else
            continue;
        const QString text = (state & bit) ? LoadResourceString(p.id).toQString() : QString();
        if (p.label->text() != text)
            p.label->setText(text);
    }
}

// ---------------------------------------------------------------- frame

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    fw::ForgetMainWnd(this);
    m_pView.reset();
    SetPeer(nullptr);
    if (m_pWidget) {
        m_pWidget->Detach();
        delete m_pWidget;
    }
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT id, CCreateContext* context)
{
    m_nIDResource = id;
    m_pContext = context;
    CREATESTRUCT cs;
    // The default placement: three quarters of the screen's working area,
    // at least 640 x 480 where the screen has room for it, never more than
    // the area (a 1024 x 768 screen at scale 2 has 512 x 384 to give).
    cs.cx = 640;
    cs.cy = 480;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        cs.cx = std::min(std::max(cs.cx, area.width() * 3 / 4), area.width());
        cs.cy = std::min(std::max(cs.cy, area.height() * 3 / 4), area.height());
    }
    if (context && context->m_pNewDocTemplate)
        context->m_pNewDocTemplate->GetDocString(m_strTitle, CDocTemplate::windowTitle);
    cs.lpszName = m_strTitle;
    if (!PreCreateWindow(cs))
        return FALSE;

    m_pWidget = new fw::FrameWidget(this);
    m_pWidget->setObjectName(QStringLiteral("mainframe%1").arg(id));
    m_pWidget->resize(cs.cx, cs.cy);
    m_pWidget->setWindowTitle(cs.lpszName.toQString());
    m_pWidget->setWindowIcon(fw::LoadResourceIcon(id));
    m_peer = std::make_unique<fw::WidgetPeer>(m_pWidget);
    SetPeer(m_peer.get());
    BuildMenu(id);
    BuildAccelerators(id);

    if (OnCreate(&cs) == -1) {
        m_pView.reset();
        SetPeer(nullptr);
        m_pWidget->Detach();
        delete m_pWidget;
        m_pWidget = nullptr;
        return FALSE;
    }
    m_pContext = nullptr;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT /*lpCreateStruct*/)
{
    // The client area: the view the context asks for, on its document.
    if (m_pContext && m_pContext->m_makeView) {
        std::unique_ptr<CView> view = m_pContext->m_makeView();
        if (!view)
            return -1;
        m_pView = std::move(view);
        if (!m_pView->Create(m_pWidget))
            return -1;
        m_pView->SetDocument(m_pContext->m_pCurrentDoc);
        m_pWidget->setCentralWidget(m_pView->GetWidget());
        // The keys go to the view from the start (the frame's shortcuts still work).
        m_pView->GetWidget()->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

CDocument* CFrameWnd::GetActiveDocument() const { return m_pView ? m_pView->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    if (m_pView) {
        if (doc && m_pView->GetDocument() != doc)
            m_pView->SetDocument(doc);
        m_pView->OnInitialUpdate();
    }
    OnUpdateFrameTitle();
    if (makeVisible && m_pWidget) {
        m_pWidget->show();
        m_pWidget->raise();
        m_pWidget->activateWindow();
    }
}

void CFrameWnd::OnUpdateFrameTitle()
{
    if (!m_pWidget)
        return;
    CString title = m_strTitle;
    // Unsaved changes show as an asterisk before the name, as editors do.
    if (CDocument* doc = GetActiveDocument())
        title = CString(doc->IsModified() ? "*" : "") + doc->GetTitle() + CString(" - ") + m_strTitle;
    if (m_pWidget->windowTitle() != title.toQString())
        m_pWidget->setWindowTitle(title.toQString());
}

CString CFrameWnd::GetWindowTitle() const { return m_pWidget ? CString(m_pWidget->windowTitle()) : CString(); }

void CFrameWnd::EnableDocking(DWORD style)
{
    m_dwDockStyle = style & CBRS_ALIGN_ANY;
    if (!m_pWidget)
        return;
    m_pWidget->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT /*dockBarId*/, const void* /*rect*/)
{
    auto* tb = bar ? qobject_cast<QToolBar*>(bar->GetBarWidget()) : nullptr;
    if (!tb || !m_pWidget)
        return;
    // A frame without docking keeps its bars where they are.
    tb->setMovable(m_dwDockStyle != 0 && bar->GetDockingStyle() != 0);
    m_pWidget->addToolBar(fw::ToolBarAreaOf(bar->GetBarStyle()), tb);
    tb->show();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show)
{
    if (bar && bar->GetBarWidget())
        bar->GetBarWidget()->setVisible(show != FALSE);
}

void CFrameWnd::DragAcceptFiles(BOOL accept)
{
    if (!m_pWidget)
        return;
    m_pWidget->m_acceptDrops = accept != FALSE;
    m_pWidget->setAcceptDrops(accept != FALSE);
}

void CFrameWnd::OnDropFiles(const std::vector<CString>& paths)
{
    if (paths.empty())
        return;
    if (m_pWidget) {
        m_pWidget->raise();
        m_pWidget->activateWindow();
    }
    // One document at a time: the first file dropped is the one opened.
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(paths.front());
    OnUpdateFrameTitle();
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CCmdUI* pCmdUI)
{
    if (m_pView && m_pView->OnCmdMsg(id, pCmdUI))
        return TRUE;
    if (CWnd::OnCmdMsg(id, pCmdUI))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(id, pCmdUI);
    return FALSE;
}

BOOL CFrameWnd::ExecuteCommand(UINT id)
{
    CCmdUI state(id);
    state.DoUpdate(this);
    if (!state.m_bEnabled)
        return FALSE;
    OnCmdMsg(id, nullptr);
    // The command may have closed the window (Exit).
    if (m_pWidget)
        OnUpdateFrameTitle();
    return TRUE;
}

BOOL CFrameWnd::QueryClose()
{
    CWinApp* app = AfxGetApp();
    return !app || app->SaveAllModified();
}

void CFrameWnd::OnClosed()
{
    if (AfxGetApp() && QApplication::instance())
        QCoreApplication::exit(0);
}

BOOL CFrameWnd::OnClose()
{
    if (!QueryClose())
        return FALSE;
    if (m_pWidget) {
        m_pWidget->m_closing = true;
        m_pWidget->close();
        m_pWidget->m_closing = false;
    }
    OnClosed();
    return TRUE;
}

CStatusBar* CFrameWnd::GetStatusBar() const { return dynamic_cast<CStatusBar*>(FindBar(AFX_IDW_STATUS_BAR)); }

void CFrameWnd::SetMessageText(const CString& text)
{
    if (CStatusBar* bar = GetStatusBar(); bar && bar->GetCount() > 0)
        bar->SetPaneText(0, text);
}

void CFrameWnd::SetIdleText() { SetMessageText(LoadResourceString(AFX_IDS_IDLEMESSAGE)); }

CControlBar* CFrameWnd::FindBar(UINT id) const
{
    for (CControlBar* b : m_bars)
        if (b->GetDlgCtrlID() == id)
            return b;
    return nullptr;
}

void CFrameWnd::ToggleBar(UINT barId)
{
    if (CControlBar* bar = FindBar(barId))
        ShowControlBar(bar, !bar->IsBarVisible());
}

void CFrameWnd::UpdateBarCmd(CCmdUI* pCmdUI, UINT barId) const
{
    CControlBar* bar = FindBar(barId);
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar && bar->IsBarVisible() ? 1 : 0);
}

void CFrameWnd::OnViewToolBar() { ToggleBar(AFX_IDW_TOOLBAR); }
void CFrameWnd::OnViewStatusBar() { ToggleBar(AFX_IDW_STATUS_BAR); }
void CFrameWnd::OnUpdateViewToolBar(CCmdUI* pCmdUI) { UpdateBarCmd(pCmdUI, AFX_IDW_TOOLBAR); }
void CFrameWnd::OnUpdateViewStatusBar(CCmdUI* pCmdUI) { UpdateBarCmd(pCmdUI, AFX_IDW_STATUS_BAR); }

QMainWindow* CFrameWnd::GetMainWindow() const { return m_pWidget; }

UINT CFrameWnd::CommandOf(const QAction* action)
{
    return action ? action->property(fw::kCommandProperty).toUInt() : 0;
}

void CFrameWnd::SetGrayed(QAction* action, bool grayed) { action->setProperty(fw::kGrayedProperty, grayed); }

QAction* CFrameWnd::AddCommandAction(QMenu* menu, QAction* before, const QString& text, UINT id)
{
    auto* a = new QAction(text, menu);
    menu->insertAction(before, a);
    a->setProperty(fw::kCommandProperty, id);
    QObject::connect(a, &QAction::triggered, menu, [this, id] { ExecuteCommand(id); });
    return a;
}

std::vector<QMenu*> CFrameWnd::GetMenus() const
{
    std::vector<QMenu*> menus;
    if (m_pWidget)
        for (QAction* a : m_pWidget->menuBar()->actions())
            if (a->menu())
                menus.push_back(a->menu());
    return menus;
}

QAction* CFrameWnd::FindMenuItem(UINT id) const
{
    // A submenu's items too.
    const std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
        for (QAction* a : m->actions()) {
            if (CommandOf(a) == id)
                return a;
            if (a->menu())
                if (QAction* found = find(a->menu()))
                    return found;
        }
        return nullptr;
    };
    for (QMenu* m : GetMenus())
        if (QAction* a = find(m))
            return a;
    return nullptr;
}

void CFrameWnd::UpdateMenu(QMenu* menu)
{
    if (CWinApp* app = AfxGetApp())
        app->UpdateRecentFileMenu(this, menu);
    for (QAction* a : menu->actions()) {
        const UINT id = CommandOf(a);
        if (!id)
            continue;
        CCmdUI state(id);
        // An item grayed in the resource stays grayed.
        if (a->property(fw::kGrayedProperty).toBool())
            state.Enable(FALSE);
        else
            state.DoUpdate(this);
        a->setEnabled(state.m_bEnabled != FALSE);
        a->setCheckable(state.m_nCheck >= 0);
        if (state.m_nCheck >= 0)
            a->setChecked(state.m_nCheck == 1);
    }
}

void CFrameWnd::BuildMenu(UINT id)
{
    const std::vector<MENUITEM>* res = AfxFindMenu(id);
    if (!res || !m_pWidget)
        return;
    QMenuBar* bar = m_pWidget->menuBar();
    auto* style = new fw::MenuStyle;
    style->setParent(m_pWidget);
    // A popup's items, a nested popup as a submenu of its own.
    std::function<void(QMenu*, const std::vector<MENUITEM>&)> fill = [&](QMenu* menu,
                                                                        const std::vector<MENUITEM>& items) {
        menu->setStyle(style);
        for (const MENUITEM& item : items) {
            if (item.kind == MENUITEM::separator) {
                menu->addSeparator();
                continue;
            }
            if (item.kind == MENUITEM::popup) {
                fill(menu->addMenu(QString::fromUtf8(fw::Tr(item.text))), item.items);
                continue;
            }
            // Qt shows the text after a tab as the item's key, as Windows does.
            QAction* a = AddCommandAction(menu, nullptr, QString::fromUtf8(fw::Tr(item.text)), item.nID);
            SetGrayed(a, item.bGrayed != FALSE);
            a->setEnabled(!item.bGrayed);
            a->setStatusTip(fw::PromptOf(item.nID).toQString());
        }
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { UpdateMenu(menu); });
        // Closing a menu brings back the idle text.
        QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { SetIdleText(); });
    };
    for (const MENUITEM& popup : *res)
        fill(bar->addMenu(QString::fromUtf8(fw::Tr(popup.text))), popup.items);
}

void CFrameWnd::BuildAccelerators(UINT id)
{
    if (!m_pWidget)
        return;
    for (const ACCEL& acc : AfxFindAccelerators(id)) {
        if (!(acc.fVirt & FVIRTKEY))
            continue;
        const Qt::Key key = fw::QtKeyOf(acc.key);
        if (key == Qt::Key_unknown)
            continue;
        int combo = key;
        if (acc.fVirt & FCONTROL)
            combo |= Qt::CTRL;
        if (acc.fVirt & FSHIFT)
            combo |= Qt::SHIFT;
        if (acc.fVirt & FALT)
            combo |= Qt::ALT;
        auto* sc = new QShortcut(QKeySequence(combo), m_pWidget);
        sc->setContext(Qt::WindowShortcut);
        sc->setAutoRepeat(false);
        sc->setProperty(fw::kCommandProperty, UINT(acc.cmd));
        const UINT cmd = acc.cmd;
        QObject::connect(sc, &QShortcut::activated, m_pWidget, [this, cmd] { ExecuteCommand(cmd); });
    }
}

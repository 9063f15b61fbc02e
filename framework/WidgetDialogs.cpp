// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/WidgetDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace fw {

// ---- WidgetPeer ---------------------------------------------------------------

struct WidgetPeer::Child {
    int id;
    std::unique_ptr<CWnd> wnd;
    std::unique_ptr<WidgetPeer> peer;
};

WidgetPeer::WidgetPeer(QWidget* widget) : m_widget(widget) {}

WidgetPeer::~WidgetPeer()
{
    for (auto& c : m_children)
        c->wnd->SetPeer(nullptr);
}

CWnd* WidgetPeer::AddChild(int id, QWidget* child)
{
    auto c = std::make_unique<Child>();
    c->id = id;
    c->wnd = std::make_unique<CWnd>();
    c->peer = std::make_unique<WidgetPeer>(child);
    c->wnd->SetPeer(c->peer.get());
    m_children.push_back(std::move(c));
    return m_children.back()->wnd.get();
}

BOOL WidgetPeer::IsWindowVisible() const { return m_widget->isVisible(); }
void WidgetPeer::EnableWindow(BOOL enable) { m_widget->setEnabled(enable != FALSE); }
BOOL WidgetPeer::IsWindowEnabled() const { return m_widget->isEnabled(); }

void WidgetPeer::SetWindowText(const CString& text)
{
    const QString t = text.toQString();
    if (auto* e = qobject_cast<QLineEdit*>(m_widget))
        e->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(m_widget))
        b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(m_widget))
        l->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(m_widget))
        g->setTitle(t);
    else if (auto* p = qobject_cast<QProgressBar*>(m_widget)) {
        // A bar's text is drawn on it: the words done, the time left.
        p->setFormat(t);
        p->setTextVisible(!t.isEmpty());
    } else
        m_widget->setWindowTitle(t);
}

CString WidgetPeer::GetWindowText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(m_widget))
        return CString(e->text());
    if (auto* b = qobject_cast<QAbstractButton*>(m_widget))
        return CString(b->text());
    if (auto* l = qobject_cast<QLabel*>(m_widget))
        return CString(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(m_widget))
        return CString(g->title());
    if (qobject_cast<QProgressBar*>(m_widget))
        return CString();
    return CString(m_widget->windowTitle());
}

void WidgetPeer::SetFocus() { m_widget->setFocus(Qt::OtherFocusReason); }
void WidgetPeer::Invalidate() { m_widget->update(); }

void WidgetPeer::UpdateWindow()
{
    if (m_widget->isVisible())
        m_widget->repaint();
}

bool WidgetPeer::GetCheck() const
{
    auto* check = qobject_cast<QCheckBox*>(m_widget);
    return check && check->isChecked();
}

void WidgetPeer::SetCheck(bool checked)
{
    if (auto* check = qobject_cast<QCheckBox*>(m_widget))
        check->setChecked(checked);
}

void WidgetPeer::SetRange(int lower, int upper)
{
    if (auto* bar = qobject_cast<QProgressBar*>(m_widget))
        bar->setRange(lower, std::max(lower, upper));
}

void WidgetPeer::SetPos(int pos)
{
    auto* bar = qobject_cast<QProgressBar*>(m_widget);
    if (!bar)
        return;
    // The bar clamps to its range, and shows the new position at once:
    // the caller is usually busy and returns to no event loop soon.
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
    if (bar->isVisible()) {
        UpdateWindow();
        KeepAlive();
    }
}

void WidgetPeer::SetSel(int start, int end)
{
    auto* edit = qobject_cast<QLineEdit*>(m_widget);
    if (!edit)
        return;
    if (end < 0 || end >= edit->text().size())
        edit->setSelection(start, edit->text().size() - start);
    else
        edit->setSelection(start, end - start);
}

CWnd* WidgetPeer::GetDlgItem(int id) const
{
    for (const auto& c : m_children)
        if (c->id == id)
            return c->wnd.get();
    return nullptr;
}

QWidget* WidgetOf(const CWnd* wnd)
{
    if (!wnd)
        return nullptr;
    auto* peer = dynamic_cast<WidgetPeer*>(wnd->GetPeer());
    return peer ? peer->Widget() : nullptr;
}

namespace {
const char kDialogProperty[] = "norvikDialog";
}

CDialog* DialogOf(const QWidget* window)
{
    return window ? static_cast<CDialog*>(window->property(kDialogProperty).value<void*>()) : nullptr;
}

// ---- Icons ----------------------------------------------------------------------

namespace {
IconProvider& Icons()
{
    static IconProvider provider;
    return provider;
}
} // namespace

IconProvider SetIconProvider(IconProvider provider) { return std::exchange(Icons(), std::move(provider)); }

QIcon ResourceIcon(UINT id)
{
    if (Icons()) {
        QIcon icon = Icons()(id);
        if (!icon.isNull())
            return icon;
    }
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}

// ---- Busy -----------------------------------------------------------------------

namespace {

bool IsInputEvent(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

// Installed on the application while a handler runs: lets paint, expose,
// resize and the window manager's protocol through; drops input (the
// program takes none meanwhile), holds timers back (a dropped timer event
// comes again on its next interval) and refuses close requests.
class BusyFilter : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* e) override
    {
        if (!m_on)
            return false;
        const QEvent::Type t = e->type();
        if (t == QEvent::Close) {
            e->ignore();
            return true;
        }
        return t == QEvent::Timer || IsInputEvent(t);
    }
    bool m_on = false;
};

BusyFilter* g_filter = nullptr;

bool FilterOn() { return g_filter && g_filter->m_on; }

void SetFilter(bool on)
{
    if (!g_filter && on && qApp) {
        g_filter = new BusyFilter;
        g_filter->setParent(qApp);
        qApp->installEventFilter(g_filter);
    }
    if (g_filter)
        g_filter->m_on = on;
}

} // namespace

// Scopes nest: each sets the filter and puts back what it found, so a
// handler of a dialog opened from a handler is guarded in its turn.
BusyScope::BusyScope() : m_was(FilterOn()) { SetFilter(true); }
BusyScope::~BusyScope() { SetFilter(m_was); }
bool BusyScope::Active() { return FilterOn(); }

BusyScope::Suspend::Suspend() : m_was(FilterOn()) { SetFilter(false); }
BusyScope::Suspend::~Suspend() { SetFilter(m_was); }

void KeepAlive()
{
    // Socket notifiers stay pending too: a request arriving over a socket
    // is a command, and waits for the run to end.
    if (BusyScope::Active())
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

// ---- Modal windows --------------------------------------------------------------

namespace {

// Undoes a minimise of a modal window: the owner first (a window manager
// may have minimised the two together), then the window. Queued, so the
// state change that asked for it has been handled; a posted call also
// runs under a BusyScope.
class UnminimiseModal : public QObject {
public:
    explicit UnminimiseModal(QWidget& window) : QObject(&window), m_window(&window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && e->type() == QEvent::WindowStateChange && m_window->isMinimized())
            QMetaObject::invokeMethod(this, [this] { Restore(); }, Qt::QueuedConnection);
        return false;
    }

private:
    static void Unminimise(QWidget& w)
    {
        if (w.isMinimized())
            w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    }

    void Restore()
    {
        if (!m_window || !m_window->isVisible())
            return;
        if (QWidget* owner = m_window->parentWidget())
            Unminimise(*owner->window());
        Unminimise(*m_window);
        m_window->raise();
        m_window->activateWindow();
    }

    QPointer<QWidget> m_window;
};

class CentreOnOwner : public QObject {
public:
    CentreOnOwner(QWidget& box, QWidget* owner) : QObject(&box), m_box(box), m_owner(owner)
    {
        box.installEventFilter(this);
        if (m_owner)
            m_owner->installEventFilter(this);
    }
    ~CentreOnOwner() override
    {
        if (m_owner)
            m_owner->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (watched == &m_box && t == QEvent::Show) {
            Centre();
            // Once more when the box has its size (it sets it as it shows).
            QMetaObject::invokeMethod(this, [this] { Centre(); }, Qt::QueuedConnection);
        } else if (watched == m_owner && (t == QEvent::Move || t == QEvent::Resize) && m_box.isVisible()) {
            Centre();
        }
        return false;
    }

private:
    void Centre()
    {
        if (!m_owner || !m_box.isVisible())
            return;
        QRect frame = m_box.frameGeometry();
        frame.moveCenter(m_owner->frameGeometry().center());
        if (const QScreen* screen = m_owner->screen()) {
            const QRect area = screen->availableGeometry();
            frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
            frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
        }
        if (frame.topLeft() != m_box.pos())
            m_box.move(frame.topLeft());
    }

    QWidget& m_box;
    QPointer<QWidget> m_owner;
};

} // namespace

void PrepareModalWindow(QWidget& window, Qt::WindowFlags extra)
{
    window.setWindowFlags(kModalWindowFlags | extra);
    new UnminimiseModal(window);
}

void KeepCentredOnOwner(QWidget& box, QWidget* owner)
{
    if (owner)
        new CentreOnOwner(box, owner->window());
}

// ---- Message box ----------------------------------------------------------------

namespace {

// The top-level window a dialog for `owner` opens over: the owner's, else
// the main window's; null when neither has a widget.
QWidget* OwnerWindow(const CWnd* owner)
{
    QWidget* w = WidgetOf(owner);
    if (!w)
        w = WidgetOf(AfxGetMainWnd());
    return w ? w->window() : nullptr;
}

// A box also takes the active window, so it never opens unowned behind one.
QWidget* OwnerWidget(CWnd* owner)
{
    QWidget* w = OwnerWindow(owner);
    return w ? w : QApplication::activeWindow();
}

QString BoxText(const CString& text)
{
    QString t = text.toQString();
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

} // namespace

int QtMessageBox(const MessageBoxRequest& request)
{
    BusyScope::Suspend suspend;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.type & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.type & 0x0F) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    default: break;
    }
    const CString caption = request.caption.IsEmpty() ? AfxGetAppName() : CString(fw::Tr(request.caption));
    QWidget* owner = OwnerWidget(request.owner);
    QMessageBox box(icon, caption.toQString(), BoxText(request.text), buttons, owner);
    box.setTextFormat(Qt::PlainText);  // file names and texts are shown as they are
    if (request.type & MB_DEFBUTTON2) {
        const QMessageBox::StandardButton second =
            (request.type & 0x0F) == MB_OKCANCEL ? QMessageBox::Cancel : QMessageBox::No;
        box.setDefaultButton(second);
    }
    PrepareModalWindow(box, Qt::MSWindowsFixedSizeDialogHint);
    box.setWindowModality(Qt::ApplicationModal);
    KeepCentredOnOwner(box, owner);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default:
        // Closed without a button: what Esc means for the type.
        switch (request.type & 0x0F) {
        case MB_YESNO: return IDNO;
        case MB_OK: return IDOK;
        default: return IDCANCEL;
        }
    }
}

// ---- Dialog units ---------------------------------------------------------------

QFont DialogFont(const DialogTemplate& dt)
{
    QFont font(QString::fromUtf8(dt.faceName ? dt.faceName : "MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dt.pointSize ? dt.pointSize : 8);
    return font;
}

QSize DialogBaseUnits(const QFont& font)
{
    // Windows' average character width: the alphabet's width over 52, rounded.
    const QFontMetrics fm(font);
    const int alphabet = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((alphabet / 26 + 1) / 2, fm.height());
}

QRect DialogUnitsToPixels(const QRect& dlu, const QSize& base)
{
    auto px = [](int v, int unit, int div) { return (v * unit + div / 2) / div; };
    const int x = px(dlu.x(), base.width(), 4), y = px(dlu.y(), base.height(), 8);
    return QRect(x, y, px(dlu.x() + dlu.width(), base.width(), 4) - x, px(dlu.y() + dlu.height(), base.height(), 8) - y);
}

// ---- Dialog host ----------------------------------------------------------------

namespace {

// The modal window of one CDialog. Every way of closing it goes through the
// dialog's own handlers, which decide with EndDialog.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(CDialog& dlg, QWidget* owner) : QDialog(owner), m_dlg(dlg) {}

    // Runs a handler of the dialog; the window closes once it has ended.
    template <typename F>
    void Dispatch(F handler)
    {
        {
            BusyScope busy;
            handler();
        }
        if (m_dlg.IsEnded() && isVisible())
            done(m_dlg.GetResult());
    }

    void reject() override { Dispatch([this] { m_dlg.OnCancel(); }); }

    // Centres the window, frame included, in the screen's working area.
    void CentreOn(QScreen* screen)
    {
        m_centreOn = screen;
        if (screen)
            Centre();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (m_centreOn)
            Centre();  // the frame's size is known now
    }

    void closeEvent(QCloseEvent* e) override
    {
        // The dialog decides; if it did not end, the window stays.
        Dispatch([this] { m_dlg.OnClose(); });
        if (!m_dlg.IsEnded())
            e->ignore();
        else
            e->accept();
    }

private:
    void Centre()
    {
        QRect frame = frameGeometry();
        frame.moveCenter(m_centreOn->availableGeometry().center());
        move(frame.topLeft());
    }

    CDialog& m_dlg;
    QPointer<QScreen> m_centreOn;
};

// A click on a push button or check box reaches the dialog as BN_CLICKED.
void ConnectClicked(QAbstractButton* button, int id, CDialog& dlg, TemplateDialog& window)
{
    QObject::connect(button, &QAbstractButton::clicked, &window,
                     [&window, &dlg, id] { window.Dispatch([&dlg, id] { dlg.OnCommand(id, BN_CLICKED); }); });
}

QWidget* CreateControl(const DlgItemTemplate& item, CDialog& dlg, TemplateDialog& window)
{
    QWidget* parent = &window;
    const QString text = QString::fromUtf8(item.text ? fw::Tr(item.text) : "");
    const bool tabStop = (item.style & WS_TABSTOP) != 0;
    QWidget* w = nullptr;
    switch (item.kind) {
    case DlgControlKind::GroupBox:
        w = new QGroupBox(text, parent);
        break;
    case DlgControlKind::AutoCheckBox: {
        auto* c = new QCheckBox(text, parent);
        ConnectClicked(c, item.id, dlg, window);
        w = c;
        break;
    }
    case DlgControlKind::StaticText: {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = l;
        break;
    }
    case DlgControlKind::Icon: {
        auto* l = new QLabel(parent);
        const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        l->setPixmap(ResourceIcon(UINT(text.toUInt())).pixmap(size, size));
        w = l;
        break;
    }
    case DlgControlKind::Edit: {
        auto* e = new QLineEdit(parent);
        e->setFrame((item.style & WS_BORDER) != 0);
        w = e;
        break;
    }
    case DlgControlKind::PushButton:
    case DlgControlKind::DefPushButton: {
        auto* b = new QPushButton(text, parent);
        b->setDefault(item.kind == DlgControlKind::DefPushButton);
        ConnectClicked(b, item.id, dlg, window);
        w = b;
        break;
    }
    case DlgControlKind::ProgressBar: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        w = p;
        break;
    }
    }
    if (item.kind != DlgControlKind::GroupBox && item.kind != DlgControlKind::StaticText &&
        item.kind != DlgControlKind::Icon && item.kind != DlgControlKind::ProgressBar)
        w->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    else
        w->setFocusPolicy(Qt::NoFocus);
    if (item.style & WS_DISABLED)
        w->setEnabled(false);
    if (item.tip)
        w->setToolTip(QString::fromUtf8(fw::Tr(item.tip)));
    return w;
}

// Where a control draws: a check box or static text (both left aligned)
// only as far as its text reaches, any other control all of its rectangle.
QRect DrawnArea(const QWidget& w)
{
    QRect r = w.geometry();
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QLabel*>(&w))
        r.setWidth(std::min(r.width(), w.sizeHint().width()));
    return r;
}

// The substitute of the template's font, or a translation, may set a text
// wider than the template's font did. A check box or static text whose text
// would be cut takes the width it needs where that stays inside the dialog:
// to the right when that is clear of every other control (group boxes
// aside, which surround them), else to the left, its right edge kept, when
// that is clear of what the others draw.
void WidenClippedTexts(QWidget& window)
{
    const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controls) {
        if (!qobject_cast<QCheckBox*>(c) && !qobject_cast<QLabel*>(c))
            continue;
        const int need = c->sizeHint().width();
        if (need <= c->width())
            continue;
        auto clear = [&](const QRect& wider, QRect (*area)(const QWidget&)) {
            if (!window.rect().contains(wider))
                return false;
            for (QWidget* other : controls) {
                if (other == c || qobject_cast<QGroupBox*>(other) || other->geometry().intersects(c->geometry()))
                    continue;
                if (area(*other).intersects(wider))
                    return false;
            }
            return true;
        };
        QRect right = c->geometry(), left = c->geometry();
        right.setWidth(need);
        left.setLeft(left.right() + 1 - need);
        if (clear(right, [](const QWidget& w) { return w.geometry(); }))
            c->setGeometry(right);
        else if (clear(left, DrawnArea))
            c->setGeometry(left);
    }
}

class WidgetDialogHost : public DialogHost {
public:
    int RunModal(CDialog& dlg) override
    {
        const DialogTemplate* dt = FindDialogTemplate(dlg.GetTemplateId());
        if (!dt || !qApp)
            return -1;
        BusyScope::Suspend suspend;  // a dialog opened from a handler takes input

        QWidget* owner = OwnerWindow(dlg.GetParent());
        TemplateDialog window(dlg, owner);
        window.setProperty(kDialogProperty, QVariant::fromValue(static_cast<void*>(&dlg)));
        PrepareModalWindow(window, Qt::MSWindowsFixedSizeDialogHint);
        window.setWindowTitle(QString::fromUtf8(fw::Tr(dt->caption)));
        window.setFont(DialogFont(*dt));
        window.setLocale(QLocale());  // the program's language, set at start
        const QSize base = DialogBaseUnits(window.font());
        window.setFixedSize(DialogUnitsToPixels(QRect(0, 0, dt->cx, dt->cy), base).size());

        WidgetPeer peer(&window);
        std::vector<QWidget*> tabOrder;
        for (const DlgItemTemplate& item : dt->items) {
            QWidget* w = CreateControl(item, dlg, window);
            QRect r = DialogUnitsToPixels(QRect(item.x, item.y, item.cx, item.cy), base);
            if (item.kind == DlgControlKind::Icon)
                r.setSize(w->sizeHint());  // an icon control takes its icon's size
            w->setGeometry(r);
            if (!(item.style & WS_VISIBLE))
                w->hide();
            if (item.id != IDC_STATIC && item.id != 0 && !peer.GetDlgItem(item.id))
                peer.AddChild(item.id, w);
            if (w->focusPolicy() != Qt::NoFocus)
                tabOrder.push_back(w);
        }
        WidenClippedTexts(window);
        for (size_t i = 1; i < tabOrder.size(); ++i)
            QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

        struct Detach {
            CDialog& d;
            ~Detach() { d.SetPeer(nullptr); }
        } detach{dlg};
        dlg.SetPeer(&peer);

        bool focusFirst = true;
        window.Dispatch([&] { focusFirst = dlg.OnInitDialog() != FALSE; });
        if (dlg.IsEnded())
            return dlg.GetResult();
        if (focusFirst) {
            for (QWidget* w : tabOrder)
                if (w->isEnabled() && w->focusPolicy() & Qt::TabFocus) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
        }
        if (dt->style & DS_CENTER)
            window.CentreOn(owner ? owner->screen() : QGuiApplication::primaryScreen());
        window.setModal(true);
        return window.exec();
    }
};

} // namespace

void InstallWidgetDialogs()
{
    static WidgetDialogHost host;
    SetDialogHost(&host);
    SetMessageBoxHandler(QtMessageBox);
    SetInputGate([](bool open) {
        const bool was = !FilterOn();
        SetFilter(!open);
        return was;
    });
}

} // namespace fw

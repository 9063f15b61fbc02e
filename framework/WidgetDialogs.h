// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real windows behind CWnd and CDialog, on Qt Widgets: a peer over any
// QWidget, the dialog host that builds a QDialog from a dialog template,
// and the message box as a QMessageBox.

#include <functional>
#include <memory>
#include <vector>

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <Qt>

#include "framework/CDialog.h"
#include "framework/DialogTemplate.h"

class QWidget;

namespace fw {

// Installs the widget dialog host and the QMessageBox handler (the default
// stderr handler stays for programs that never call this). Call once, after
// the QApplication exists.
void InstallWidgetDialogs();

// The box FwMessageBox shows in the GUI: modal over its owner (or the main
// window), with the caption, text, icon and buttons of the type.
int QtMessageBox(const MessageBoxRequest& request);

// The window flags of every modal window (the template dialogs, the boxes,
// the file dialog): a dialog with a title and a close button, no minimise
// or maximise button.
inline constexpr Qt::WindowFlags kModalWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Makes `window`, a top-level modal window, one of those: its flags (plus
// `extra`), and a window manager that minimises it all the same (openbox
// offers it on every dialog, and takes the owner along) has it and its
// owner brought back at once, so the program never vanishes behind a
// modal window. Its owner is its parent widget, which makes it transient
// for the owner's window.
void PrepareModalWindow(QWidget& window, Qt::WindowFlags extra = {});

// Keeps `box` centred on `owner`'s window, frame included, inside the
// owner's screen: as it shows, and whenever the owner moves or resizes
// while the box is up (the window manager may place the owner only after
// the box has opened, as at the start). Lasts as long as the box.
void KeepCentredOnOwner(QWidget& box, QWidget* owner);

// A CWnd's peer over a QWidget: enable, text, focus, repaint; a check box's
// state, a progress bar's range and position, an edit field's selection.
// It does not own the widget. Children found by GetDlgItem are the
// widgets registered with AddChild.
class WidgetPeer : public CWndPeer {
public:
    explicit WidgetPeer(QWidget* widget);
    ~WidgetPeer() override;
    WidgetPeer(const WidgetPeer&) = delete;
    WidgetPeer& operator=(const WidgetPeer&) = delete;

    QWidget* Widget() const { return m_widget; }
    // Registers a child control; the peer owns the child's CWnd and peer.
    CWnd* AddChild(int id, QWidget* child);

    BOOL IsWindowVisible() const override;
    void EnableWindow(BOOL enable) override;
    BOOL IsWindowEnabled() const override;
    void SetWindowText(const CString& text) override;
    CString GetWindowText() const override;
    void SetFocus() override;
    void Invalidate() override;
    void UpdateWindow() override;
    bool GetCheck() const override;
    void SetCheck(bool checked) override;
    void SetRange(int lower, int upper) override;
    void SetPos(int pos) override;
    void SetSel(int start, int end) override;
    CWnd* GetDlgItem(int id) const override;

private:
    struct Child;
    QWidget* m_widget;
    std::vector<std::unique_ptr<Child>> m_children;
};

// The widget behind a window, or null (no window, no peer, not a widget).
QWidget* WidgetOf(const CWnd* wnd);
// The dialog object a modal window was built for, or null.
CDialog* DialogOf(const QWidget* window);

// Icon resources by number (the About box's icon 128); the application
// sets the provider, which returns the one it replaces; until then a
// generic icon stands in.
using IconProvider = std::function<QIcon(UINT id)>;
IconProvider SetIconProvider(IconProvider provider);
QIcon ResourceIcon(UINT id);

// The font of a template ("MS Sans Serif" 8 pt resolves through fontconfig
// to its substitute) and the dialog base units of that font: the average
// character width and the height, which are 4 and 8 dialog units.
QFont DialogFont(const DialogTemplate& dt);
QSize DialogBaseUnits(const QFont& font);
QRect DialogUnitsToPixels(const QRect& dlu, const QSize& baseUnits);

// While a dialog's handler runs (a transfer runs inside "Go!"), the windows
// keep painting and answering the window manager, but take no input, no
// timer events and no close request: KeepAlive, called as the progress bar
// moves, delivers what is pending under that filter. Calls the program
// itself queued (queued signals) still run. Outside a BusyScope KeepAlive
// does nothing.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    static bool Active();
    // Lifts the filter for a nested modal loop (a message box in the job).
    class Suspend {
    public:
        Suspend();
        ~Suspend();
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;
    private:
        bool m_was;
    };

private:
    bool m_was;
};
void KeepAlive();

} // namespace fw

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: toolbar and status bar around the hex-dump view. The
// toolbar holds the chip choice beside the programmer's buttons, the status
// bar a pane that says which chip the commands work with.

#include <optional>

#include "base/ScopedHook.h"
#include "framework/CFrameWnd.h"
#include "programmer/Parts.h"
#include "ui/WindowProgrammer.h"

class QComboBox;
class QLabel;

class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;
    ~CMainFrame() override = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

    // Interfaccia > Chip and the toolbar's list: Auto or a named part, kept
    // in the settings file ([Device] part=).
    void OnPartAuto();
    void OnPart16c84();
    void OnPart16f84();
    void OnPart16f84a();
    void OnPart16f83();
    // The check mark on the choice in force.
    void OnUpdatePart(CCmdUI* pCmdUI);

    // The pane, the list and the dump follow the part in use.
    void ShowPartInUse();

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    QComboBox* m_pPartCombo = nullptr;
    QLabel* m_pPartPane = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    void ChoosePart(SPartChoice choice);
    std::optional<fw::ScopedHook<SetPartObserver>> m_partObserver;
};

// The command of the menu item for `choice`, and the choice of a command.
UINT PartCommand(const SPartChoice& choice);

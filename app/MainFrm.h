// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: toolbar and status bar around the hex-dump view.

#include "framework/CFrameWnd.h"

class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;
    ~CMainFrame() override = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
};

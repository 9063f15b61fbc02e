// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box, dialog 100: the icon, "Norvik Versione 1.3" and a second line.

#include "resources/Dialogs.h"
#include "framework/CDialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
    ~CAboutDlg() override = default;

protected:
    void DoDataExchange(CDataExchange* /*pDX*/) override {}
};

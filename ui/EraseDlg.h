// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Cancella Memoria", dialog 133: which memories to erase. No menu command
// opens it: "Cancella..." in the Interfaccia menu is grayed.

#include "resources/Dialogs.h"
#include "framework/CDialog.h"

class CEraseDlg : public CDialog {
public:
    explicit CEraseDlg(CWnd* parent = nullptr);
    ~CEraseDlg() override = default;

    // "OK" is enabled while at least one memory is checked.
    void UpdateOk();

    DECLARE_MESSAGE_MAP()
};

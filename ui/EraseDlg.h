// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Cancella Memoria", dialog 133: which memories "Cancella..." erases.

#include "resources/Dialogs.h"
#include "framework/CDialog.h"

class CEraseDlg : public CDialog {
public:
    explicit CEraseDlg(CWnd* parent = nullptr);
    ~CEraseDlg() override = default;

    // "OK" is enabled while at least one memory is checked.
    void UpdateOk();

    // Nothing is checked at first: the user names what goes.
    BOOL m_bProgram = FALSE;
    BOOL m_bData = FALSE;

    DECLARE_MESSAGE_MAP()

protected:
    // OK starts as the rule has it: disabled with nothing checked.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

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

    BOOL m_bProgram = TRUE;
    BOOL m_bData = TRUE;

    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EraseDlg.h"

CEraseDlg::CEraseDlg(CWnd* parent) : CDialog(IDD_ERASE, parent) {}

MESSAGE_MAP(CEraseDlg, CDialog, fw::OnCommand(IDC_ERASE_PROGRAM, &CEraseDlg::UpdateOk),
            fw::OnCommand(IDC_ERASE_DATA, &CEraseDlg::UpdateOk))

void CEraseDlg::UpdateOk()
{
    auto checked = [this](int id) {
        CWnd* c = GetDlgItem(id);
        return c && c->GetCheck();
    };
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(checked(IDC_ERASE_PROGRAM) || checked(IDC_ERASE_DATA));
}

BOOL CEraseDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    UpdateOk();
    return result;
}

void CEraseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ERASE_PROGRAM, m_bProgram);
    DDX_Check(pDX, IDC_ERASE_DATA, m_bData);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/CDialog.h"

#include <cctype>
#include <climits>

#include "framework/DialogTemplate.h"

const char kPromptParseUInt[] = NT("Immettere un numero intero positivo.");
const char kPromptRangeUIntFmt[] = NT("Immettere un intero tra %u e %u.");

// ---- Data exchange ----------------------------------------------------------

CWnd* CDataExchange::PrepareCtrl(int id)
{
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
}

CWnd* CDataExchange::PrepareEditCtrl(int id)
{
    CWnd* ctrl = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return ctrl;
}

void CDataExchange::Fail()
{
    if (m_pDlgWnd && m_idLastControl != 0) {
        if (CWnd* ctrl = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            ctrl->SetFocus();
            if (m_bEditLastControl)
                ctrl->SetSel(0, -1);
        }
    }
    throw CDataExchangeFailure();
}

void DDX_Check(CDataExchange* pDX, int id, BOOL& value)
{
    CWnd* ctrl = pDX->PrepareCtrl(id);
    if (!ctrl)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ctrl->GetCheck() ? TRUE : FALSE;
    else
        ctrl->SetCheck(value != FALSE);
}

namespace {

// Decimal digits with optional blanks around them, within UINT.
bool ParseUInt(const std::string& text, UINT& out)
{
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    if (b == e)
        return false;
    unsigned long long v = 0;
    for (size_t i = b; i < e; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        v = v * 10 + unsigned(text[i] - '0');
        if (v > UINT_MAX)
            return false;
    }
    out = UINT(v);
    return true;
}

} // namespace

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    CWnd* ctrl = pDX->PrepareEditCtrl(id);
    if (!ctrl)
        return;
    if (!pDX->m_bSaveAndValidate) {
        ctrl->SetWindowText(CString::Formatted("%u", value));
        return;
    }
    UINT parsed = 0;
    if (!ParseUInt(ctrl->GetWindowText().str(), parsed)) {
        FwMessageBox(pDX->m_pDlgWnd, fw::Tr(kPromptParseUInt), CString(), MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = parsed;
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue)
{
    if (!pDX->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    FwMessageBox(pDX->m_pDlgWnd, CString::Formatted(fw::Tr(kPromptRangeUIntFmt), minValue, maxValue), CString(),
                 MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

// ---- Host and templates -----------------------------------------------------

namespace {
fw::DialogHost* g_host = nullptr;
} // namespace

fw::DialogHost* fw::SetDialogHost(DialogHost* host)
{
    DialogHost* previous = g_host;
    g_host = host;
    return previous;
}

fw::DialogHost* fw::GetDialogHost() { return g_host; }

// ---- CDialog ------------------------------------------------------------------

int CDialog::DoModal()
{
    ResetModalState();
    fw::DialogHost* host = fw::GetDialogHost();
    return host ? host->RunModal(*this) : IDCANCEL;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    m_bEnded = TRUE;
    m_nResult = result;
}

MESSAGE_MAP(CDialog, CWnd, fw::OnCommand(IDOK, &CDialog::OnOK), fw::OnCommand(IDCANCEL, &CDialog::OnCancel))

BOOL CDialog::OnCommand(int id, UINT code)
{
    return code == BN_CLICKED && OnCmdMsg(UINT(id), nullptr);
}

// ---- Input during a handler -----------------------------------------------

namespace {
fw::InputGate g_inputGate = nullptr;
}

void fw::SetInputGate(InputGate gate) { g_inputGate = gate; }

fw::InputScope::InputScope()
{
    if (g_inputGate)
        m_was = g_inputGate(true);
}

fw::InputScope::~InputScope()
{
    if (g_inputGate)
        g_inputGate(m_was);
}

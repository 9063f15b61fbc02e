// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CWnd.h"

#include "framework/CDialog.h"

namespace {
CWnd* g_mainWnd = nullptr;
}

CWnd* AfxGetMainWnd() { return g_mainWnd; }
void AfxSetMainWnd(CWnd* wnd) { g_mainWnd = wnd; }

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_pPeer)
        return FALSE;
    const BOOL wasDisabled = !m_pPeer->IsWindowEnabled();
    m_pPeer->EnableWindow(enable);
    return wasDisabled;
}

void CWnd::SetWindowText(const CString& text)
{
    if (m_pPeer)
        m_pPeer->SetWindowText(text);
}

void CWnd::GetWindowText(CString& text) const { text = GetWindowText(); }

void CWnd::SetFocus()
{
    if (m_pPeer)
        m_pPeer->SetFocus();
}

void CWnd::Invalidate(BOOL /*erase*/)
{
    if (m_pPeer)
        m_pPeer->Invalidate();
}

void CWnd::UpdateWindow()
{
    if (m_pPeer)
        m_pPeer->UpdateWindow();
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

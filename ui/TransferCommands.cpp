// The "Interfaccia" menu's "Scrivi..." and "Leggi...": the transfer dialog
// preset from the document, and what follows it.

#include "image/NorvikDoc.h"
#include "ui/DlgIO.h"

void CNorvikDoc::OnWrite()
{
    CDlgIO dlg;
    dlg.m_bProgram = m_bProgramLoaded;
    dlg.m_bData = m_bDataLoaded;
    dlg.m_bId = m_bIdLoaded;
    dlg.m_bConfig = m_bConfigLoaded;
    dlg.m_bWrite = TRUE;
    dlg.m_pDoc = this;
    dlg.DoModal();  // Cancel, a complete run and a verify error all end here

    // Port failure: once the engine reports a run that the port broke off,
    // it is told here, before the counts.
    CString text;
    text.Format(kWriteResultFormat, dlg.m_nDone - dlg.m_nUnchanged, dlg.m_nUnchanged);
    FwMessageBox(AfxGetMainWnd(), text, "Info", MB_OK | MB_ICONINFORMATION);
}

void CNorvikDoc::OnRead()
{
    CDlgIO dlg;
    dlg.m_bProgram = TRUE;
    dlg.m_bData = TRUE;
    dlg.m_bId = FALSE;
    dlg.m_bConfig = FALSE;
    dlg.m_bWrite = FALSE;
    dlg.m_pDoc = this;
    dlg.DoModal();
    UpdateAllViews(nullptr, 0, nullptr);  // after Cancel too
}

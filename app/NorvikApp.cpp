#include "app/NorvikApp.h"

#include "app/AboutDlg.h"
#include "app/MainFrm.h"
#include "app/Resource.h"
#include "image/NorvikDoc.h"
#include "programmer/SerialLink.h"
#include "ui/NorvikView.h"

MESSAGE_MAP(CNorvikApp, CWinApp,
            fw::OnCommand(ID_APP_ABOUT, &CNorvikApp::OnAppAbout),
            fw::OnCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
            fw::OnCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen))

CNorvikApp::CNorvikApp() = default;

CString DriverErrorText(const CGiveIoLoader& loader)
{
    CString text(kDriverErrorText);
    // The four lines name a Windows driver; the cause below says what to do here.
    if (!loader.Cause().empty())
        text += CString("\r\n\r\n") + CString(loader.Cause());
    return text;
}

BOOL CNorvikApp::InitInstance()
{
    InstallNorvikDialogs();  // the dialog templates, found by number
    Enable3dControls();
    SetRegistryKey("Marwen Corporation");
    LoadStdProfileSettings(4);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CNorvikDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CNorvikView)));

    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        frame->DragAcceptFiles(TRUE);

    if (m_loader.m_bReady == 1) {
        SetIdleLines();
        return TRUE;
    }

    CWinThread* thread = AfxGetThread();
    CWnd* owner = thread ? thread->GetMainWnd() : nullptr;
    if (owner)
        owner->MessageBox(DriverErrorText(m_loader), "Errore", MB_ICONERROR | MB_OK);
    else
        FwMessageBox(nullptr, DriverErrorText(m_loader), "Errore", MB_ICONERROR | MB_OK);
    return FALSE;
}

void CNorvikApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

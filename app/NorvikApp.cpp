#include "app/NorvikApp.h"

#include "framework/Translate.h"

#include <cstdio>
#include <cstdlib>

#include <QSettings>

#include "app/AboutDlg.h"
#include "app/MainFrm.h"
#include "resources/Resource.h"
#include "ui/NorvikDoc.h"
#include "port/Port.h"
#include "programmer/SerialLink.h"
#include "programmer/Timing.h"
#include "ui/NorvikView.h"

MESSAGE_MAP(CNorvikApp, CWinApp,
            fw::OnCommand(ID_APP_ABOUT, &CNorvikApp::OnAppAbout),
            fw::OnCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
            fw::OnCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen))

CNorvikApp::CNorvikApp() = default;

CString DriverErrorText(const CGiveIoLoader& loader)
{
    CString text(fw::Tr(kDriverErrorText));
    // The four lines name a Windows driver; the cause below says what to do here.
    if (!loader.Cause().empty())
        text += CString("\r\n\r\n") + CString(loader.Cause());
    return text;
}

CString ApplyTimingSetting(const CWinApp& app)
{
    // NORVIK_TIMING, when set, has been applied by the loader and wins.
    if (const char* env = std::getenv("NORVIK_TIMING"); env && *env)
        return CString();
    const std::unique_ptr<QSettings> settings = app.GetSettings();
    if (!settings)
        return CString();
    // An INI value with a comma reads as a list; joined, it is told as written.
    const std::string value = settings->value("Timing/profile").toStringList().join(',').toStdString();
    if (value.empty())
        return CString();
    const std::string cause = ApplyTimingProfile(value);
    if (cause.empty())
        return CString();
    return CString("[Timing] profile=" + value + " in " + settings->fileName().toStdString() + ": " + cause);
}

CString ChoosePartSetting(const CWinApp& app, SPartChoice& part)
{
    part = SPartChoice{};
    std::string value, where;
    if (const char* env = std::getenv("NORVIK_PART"); env && *env) {
        value = env;
        where = "NORVIK_PART=" + value;
    } else if (const std::unique_ptr<QSettings> settings = app.GetSettings()) {
        value = settings->value("Device/part").toStringList().join(',').toStdString();
        where = "[Device] part=" + value + " in " + settings->fileName().toStdString();
    }
    if (value.empty())
        return CString();
    const std::optional<SPartChoice> choice = ParsePart(value);
    if (!choice)
        return CString(where + ": not a part; use " + kAcceptedParts);
    part = *choice;
    return CString();
}

BOOL CNorvikApp::InitInstance()
{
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

    auto errorBox = [](const CString& text) {
        CWinThread* thread = AfxGetThread();
        CWnd* owner = thread ? thread->GetMainWnd() : nullptr;
        if (owner)
            owner->MessageBox(text, NT("Errore"), MB_ICONERROR | MB_OK);
        else
            FwMessageBox(nullptr, text, NT("Errore"), MB_ICONERROR | MB_OK);
    };

    // A bad timing key ends the start as an unusable port does, before the
    // idle byte: a run must never go at a pace the user did not choose.
    if (const CString timingError = ApplyTimingSetting(*this); !timingError.IsEmpty()) {
        std::fprintf(stderr, "norvik: %s\n", timingError.str().c_str());
        errorBox(timingError);
        return FALSE;
    }
    // So does a bad part: the ranges and the checks depend on it.
    SPartChoice part;
    if (const CString partError = ChoosePartSetting(*this, part); !partError.IsEmpty()) {
        std::fprintf(stderr, "norvik: %s\n", partError.str().c_str());
        errorBox(partError);
        return FALSE;
    }

    if (m_loader.m_bReady == 1) {
        m_commandPort =
            std::make_unique<CCommandPortBinding>(SCommandPort(ClaimedPort(), m_loader.PortName(), part));
        const CPortBinding binding(ClaimedPort());
        SetIdleLines();
        return TRUE;
    }
    if (!m_loader.Cause().empty())
        std::fprintf(stderr, "norvik: %s\n", m_loader.Cause().c_str());
    errorBox(DriverErrorText(m_loader));
    return FALSE;
}

void CNorvikApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

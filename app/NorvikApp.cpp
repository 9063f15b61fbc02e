// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NorvikApp.h"

#include "framework/Translate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QSettings>

#include "app/AboutDlg.h"
#include "app/MainFrm.h"
#include "framework/ShellRegistration.h"
#include "resources/Resource.h"
#include "ui/NorvikDoc.h"
#include "programmer/Timing.h"
#include "ui/NorvikView.h"

MESSAGE_MAP(CNorvikApp, CWinApp,
            fw::OnCommand(ID_APP_ABOUT, &CNorvikApp::OnAppAbout),
            fw::OnCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
            fw::OnCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen))

CNorvikApp::CNorvikApp() = default;

CString DriverErrorText(const CGiveIoLoader& loader)
{
    // The loader's cause and what to do on this system (the group, the
    // module, the setting); then what the window still offers without a
    // port.
    return NoPortText(loader.FailureText());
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
        return CString::Formatted(fw::Tr(NT("%s: non e` un chip; usare %s")), where.c_str(), kAcceptedParts);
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
        m_session = std::make_unique<CProgrammerSession>(*ClaimedPort(), m_loader.PortName());
        m_commandPort = std::make_unique<CCommandPortBinding>(SCommandPort(*m_session, part));
        return TRUE;
    }
    if (!m_loader.Cause().empty())
        std::fprintf(stderr, "norvik: %s\n", m_loader.Cause().c_str());
    // Without a port the window stays: images can be looked at, edited and
    // saved; the programmer's commands tell the cause again.
    m_commandPort = std::make_unique<CCommandPortBinding>(
        SCommandPort(nullptr, m_loader.PortName(), part, m_loader.FailureText()));
    errorBox(DriverErrorText(m_loader));
    return TRUE;
}

int CNorvikApp::ExitInstance()
{
    const int status = CWinApp::ExitInstance();
    m_commandPort.reset();
    m_session.reset();
    if (m_loader.m_bInstalled)
        m_loader.ToggleDriver();
    return CProgrammerSession::TakeCloseFailure() && status == 0 ? 3 : status;
}

void CNorvikApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

namespace {

// What was printed reached standard output.
bool Flushed() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

} // namespace

std::optional<int> RunLoneOption(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    const char* option = argv[1];
    const bool version = std::strcmp(option, "--version") == 0;
    const bool help = std::strcmp(option, "--help") == 0;
    const bool unregister = std::strcmp(option, "--unregister") == 0;
    if (!version && !help && !unregister)
        return std::nullopt;
    if (argc > 2) {
        std::fprintf(stderr, "norvik: %s\n", CString::Formatted(fw::Tr(NT("%s va dato da solo")), option).str().c_str());
        return 2;
    }
    if (version) {
        std::printf("norvik %s\n%s\n", kNorvikVersion, kNorvikCopyright);
        std::printf(fw::Tr(NT("Licenza %s: GNU GPL versione 3 o successiva <https://www.gnu.org/licenses/gpl-3.0.html>")),
                    kNorvikLicence);
        std::printf("\n");
        return Flushed() ? 0 : 1;
    }
    if (help) {
        std::fputs(fw::Tr(NT("Uso: norvik [OPZIONI DI QT] [FILE.hex]\n"
                    "     norvik --version | --help | --unregister\n"
                    "Programma i microcontrollori della classe PIC16C84 attraverso un programmatore su porta\n"
                    "parallela: apre FILE.hex, o un'immagine nuova.\n"
                    "\n"
                    "  --version     mostra la versione, il copyright e la licenza\n"
                    "  --help        mostra questo testo\n"
                    "  --unregister  toglie la registrazione per l'utente che il programma ha scritto\n"
                    "                (voce del desktop, tipo di documento, icone)\n"
                    "\n"
                    "La porta: NORVIK_PORT; il profilo dei tempi: NORVIK_TIMING; la traccia: NORVIK_TRACE.\n"
                    "Vedi norvik(1) e norvik-cli(1).\n")),
                   stdout);
        return Flushed() ? 0 : 1;
    }
    const fw::ShellUnregistration done = fw::UnregisterShell(LoadResourceString(AFX_IDS_APP_TITLE).toQString());
    for (const QString& path : done.removed)
        std::printf(fw::Tr(NT("rimosso: %s\n")), path.toLocal8Bit().constData());
    for (const QString& path : done.kept)
        std::printf(fw::Tr(NT("lasciato, cambiato dopo la registrazione: %s\n")), path.toLocal8Bit().constData());
    for (const QString& path : done.failed)
        std::fprintf(stderr, fw::Tr(NT("norvik: impossibile rimuovere %s\n")), path.toLocal8Bit().constData());
    if (done.removed.isEmpty() && done.kept.isEmpty() && done.failed.isEmpty())
        std::fputs(fw::Tr(NT("nessuna registrazione per questo utente da rimuovere\n")), stdout);
    return Flushed() && done.failed.isEmpty() ? 0 : 1;
}

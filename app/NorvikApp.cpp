// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NorvikApp.h"

#include "base/Translate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QDialog>
#include <QMainWindow>
#include <QSettings>

#include "app/AboutDlg.h"
#include "app/MainFrm.h"
#include "desktop/ShellRegistration.h"
#include "resources/Resource.h"
#include "ui/NorvikDoc.h"
#include "programmer/Timing.h"
#include "ui/ConfigDlg.h"
#include "ui/NorvikView.h"
#include "ui/PortSettingsDlg.h"

MESSAGE_MAP(CNorvikApp, CWinApp,
            fw::OnCommand(ID_APP_ABOUT, &CNorvikApp::OnAppAbout),
            fw::OnCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
            fw::OnCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen),
            fw::OnCommand(ID_IMAGE_CONFIG, &CNorvikApp::OnImageConfig),
            fw::OnCommand(ID_INTERFACE_SETTINGS, &CNorvikApp::OnPortSettings))

CNorvikApp::CNorvikApp() = default;

SSettingSources WindowSettingSources(const CWinApp& app)
{
    SSettingSources sources;
    if (const std::unique_ptr<QSettings> settings = app.GetSettings())
        sources.file = settings->fileName().toStdString();
    return sources;
}

CString ApplyTimingSetting(const CWinApp& app, std::string& portCause)
{
    const SSetting timing = ResolveSetting(kTimingSetting, std::nullopt, WindowSettingSources(app));
    if (!timing.Given())
        return CString();
    const std::string cause = ApplyTimingProfile(timing.value);
    if (cause.empty())
        return CString();
    // The environment's profile is the port's setting, as the command-line
    // tool tells it; the settings file's is the window's own.
    if (timing.source == ESettingSource::environment) {
        portCause = timing.where + ": " + cause;
        return CString();
    }
    return CString(timing.where + ": " + cause);
}

CString ChoosePartSetting(const CWinApp& app, SPartChoice& part)
{
    part = SPartChoice{};
    const SSetting setting = ResolveSetting(kPartSetting, std::nullopt, WindowSettingSources(app));
    if (!setting.Given())
        return CString();
    const std::optional<SPartChoice> choice = ParsePart(setting.value);
    if (!choice)
        return CString::Formatted(fw::Tr(NT("%s: non e` un chip; usare %s")), setting.where.c_str(), kAcceptedParts);
    part = *choice;
    return CString();
}

BOOL CNorvikApp::InitInstance()
{
    SetRegistryKey("Marwen Corporation");
    LoadStdProfileSettings(4);

    AddDocTemplate(
        new CSingleDocTemplate(IDR_MAINFRAME, MakeNew<CNorvikDoc>(), MakeNew<CMainFrame>(), MakeNew<CNorvikView>()));

    // A second start opens its own window (see the README).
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
    // idle byte: a run must never go at a pace the user did not choose. A
    // bad NORVIK_TIMING keeps the port closed, as a bad NORVIK_PORT does.
    std::string settingCause;
    if (const CString timingError = ApplyTimingSetting(*this, settingCause); !timingError.IsEmpty()) {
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

    // Without a port the window stays: images can be looked at, edited and
    // saved; the programmer's commands tell the cause again. The box: the
    // cause and what to do on this system (the group, the module, the
    // setting), then what the window still offers.
    if (const std::string failureText = OpenPort(settingCause, part); !failureText.empty())
        errorBox(NoPortText(failureText));
    return TRUE;
}

std::string CNorvikApp::OpenPort(const std::string& settingCause, const SPartChoice& part)
{
    // The old claim goes first: the lines idle, the device given back (a
    // ppdev port is exclusive, a simulated chip is saved to its file).
    m_commandPort.reset();
    m_session.reset();
    m_port.Release();
    m_portInUse.reset();
    const SSetting port = ResolveSetting(kPortSetting, std::nullopt, WindowSettingSources(*this));
    if (settingCause.empty() && m_port.Open(port)) {
        m_session = std::make_unique<CProgrammerSession>(*ClaimedPort(), m_port.PortName());
        m_commandPort = std::make_unique<CCommandPortBinding>(SCommandPort(*m_session, part));
        m_portInUse = port.value;
        return {};
    }
    const std::string cause = settingCause.empty() ? m_port.Cause() : settingCause;
    const std::string failureText = settingCause.empty() ? m_port.FailureText() : settingCause;
    std::fprintf(stderr, "norvik: %s\n", cause.c_str());
    m_commandPort = std::make_unique<CCommandPortBinding>(
        SCommandPort(nullptr, PortSettingName(port.value), part, failureText));
    return failureText;
}

void CNorvikApp::OnImageConfig()
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    auto* doc = frame ? dynamic_cast<CNorvikDoc*>(frame->GetActiveDocument()) : nullptr;
    if (doc)
        EditConfiguration(*doc, CommandPortPart(), frame->GetMainWindow());
}

void CNorvikApp::OnPortSettings()
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    SPortSettingsContext context{WindowSettingSources(*this), m_portInUse, {}};
    if (m_portInUse)
        context.listing.inUseHere = PortSettingName(*m_portInUse);
    CPortSettingsDialog dlg(context, frame ? frame->GetMainWindow() : nullptr);
    if (dlg.exec() != QDialog::Accepted)
        return;
    std::string error;
    if (!dlg.Save(error)) {
        FwMessageBox(m_pMainWnd, CString(error), NT("Errore"), MB_ICONERROR | MB_OK);
        return;
    }
    // The profile in force, NORVIK_TIMING's while it is set.
    std::string settingCause;
    if (const CString timingError = ApplyTimingSetting(*this, settingCause); !timingError.IsEmpty()) {
        FwMessageBox(m_pMainWnd, timingError, NT("Errore"), MB_ICONERROR | MB_OK);
        return;
    }
    // The new port takes over now; one that NORVIK_PORT keeps in force stays.
    const SSetting port = ResolveSetting(kPortSetting, std::nullopt, WindowSettingSources(*this));
    if (m_portInUse && *m_portInUse == port.value && settingCause.empty())
        return;
    const SPartChoice part = CommandPortPart();
    if (const std::string failureText = OpenPort(settingCause, part); !failureText.empty())
        FwMessageBox(m_pMainWnd, NoPortText(failureText), NT("Errore"), MB_ICONERROR | MB_OK);
}

int CNorvikApp::ExitInstance()
{
    const int status = CWinApp::ExitInstance();
    m_commandPort.reset();
    m_session.reset();  // the lines idle first
    m_port.Release();
    return CPortClaim::TakeReleaseFailure() && status == 0 ? 3 : status;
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

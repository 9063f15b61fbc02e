// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up order and the driver box, the frame's menus,
// keys, toolbar and status bar against the resource tables, the dump view
// through the recording device context, the document commands, the
// recent-file list across a restart, drops, and the desktop registration.

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QAbstractFileIconProvider>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QTableWidget>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "PortTrace.h"
#include "TestSupport.h"
#include "app/MainFrm.h"
#include "app/NorvikApp.h"
#include "resources/Dialogs.h"
#include "resources/Language.h"
#include "resources/Resource.h"
#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "desktop/ShellRegistration.h"
#include "base/Translate.h"
#include "port/Port.h"
#include "programmer/Timing.h"
#include "ui/CompareWindow.h"
#include "ui/WindowProgrammer.h"
#include "ui/NorvikDoc.h"
#include "ui/NorvikView.h"

namespace {

const std::string kSample = SourcePath("examples/blink.hex");

// The part of string `id` before the line feed, and after it.
std::string Prompt(UINT id)
{
    const std::string s = LoadResourceString(id).str();
    return s.substr(0, s.find('\n'));
}
std::string Tip(UINT id)
{
    const std::string s = LoadResourceString(id).str();
    const size_t nl = s.find('\n');
    return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

// One run of the program: its own XDG home and port, the application object
// and InitInstance with a command line.
class MainFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        fw::InitGui();
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            qputenv(var, (m_home.path() + '/' + var).toUtf8());
        m_prompt.emplace([this](fw::PromptFileName& r) {
            prompts.push_back(r);
            if (nextFileName.empty())
                return FALSE;
            r.fileName = nextFileName;
            return TRUE;
        });
    }
    void TearDown() override { Stop(); }

    // Builds the application (`makeApp`'s, or a CNorvikApp) with
    // NORVIK_PORT=port and runs InitInstance.
    BOOL Start(const std::string& port = "sim:clock=virtual", std::vector<std::string> args = {},
               const std::function<std::unique_ptr<CNorvikApp>()>& makeApp = {})
    {
        qputenv("NORVIK_PORT", QByteArray::fromStdString(port));
        m_args = {"norvik"};
        for (auto& a : args)
            m_args.push_back(a);
        m_argv.clear();
        for (auto& a : m_args)
            m_argv.push_back(a.data());
        app = makeApp ? makeApp() : std::make_unique<CNorvikApp>();
        app->m_argc = int(m_argv.size());
        app->m_argv = m_argv.data();
        return app->InitInstance();
    }
    void Stop()
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
    }

    CMainFrame* Frame() const { return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr; }
    CNorvikDoc* Doc() const { return Frame() ? dynamic_cast<CNorvikDoc*>(Frame()->GetActiveDocument()) : nullptr; }
    CNorvikView* View() const { return Frame() ? dynamic_cast<CNorvikView*>(Frame()->GetActiveView()) : nullptr; }
    std::string PaneText() const { return Frame()->m_wndStatusBar.GetPaneText(0).str(); }
    std::string Title() const { return Frame()->GetWindowTitle().str(); }
    QString TempPath(const char* name) const { return m_home.path() + '/' + name; }

    std::unique_ptr<CNorvikApp> app;
    std::vector<fw::PromptFileName> prompts;
    std::string nextFileName;  // the file dialog's answer; empty: Cancel
    QStringList refreshed;

private:
    QTemporaryDir m_home;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    fw::ScopedHook<fw::SetRefreshRunner> m_runner{[this](const QString& tool, const QStringList&) { refreshed << tool; }};
    // Installed in SetUp, after InitGui has installed the GUI's file dialog.
    std::optional<fw::ScopedHook<fw::SetPromptFileNameHandler>> m_prompt;
    fw::ScopedHook<fw::SetLockKeyStateProvider> m_lockKeys{[] { return 0u; }};
    // The port claim switches the clock to virtual for sim:clock=virtual; the
    // guard puts back the clock the test began with.
    fw::ScopedHook<fw::SetVirtualClock> m_clock{fw::IsVirtualClock()};
};

// ---------------------------------------------------------------- start-up

// Passes port accesses on, noting whether the main window was up at each write.
class WindowWatchingPort : public CPortDevice {
public:
    explicit WindowWatchingPort(CPortDevice* real) : m_real(real) {}
    void WriteData(std::uint8_t value) override
    {
        auto* frame = AfxGetApp() ? dynamic_cast<CFrameWnd*>(AfxGetApp()->m_pMainWnd) : nullptr;
        windowShownAtWrite.push_back(frame && frame->GetMainWindow()->isVisible());
        m_real->WriteData(value);
    }
    std::uint8_t ReadStatus() override { return m_real->ReadStatus(); }
    std::vector<bool> windowShownAtWrite;

private:
    CPortDevice* m_real;
};

// The application with a WindowWatchingPort between it and its port.
class WatchedApp : public CNorvikApp {
public:
    std::unique_ptr<WindowWatchingPort> watcher;

protected:
    CPortDevice* ClaimedPort() override
    {
        if (!watcher && m_port.Device())
            watcher = std::make_unique<WindowWatchingPort>(m_port.Device());
        return watcher.get();
    }
};

TEST_F(MainFrameTest, WithPortAccessTheIdleByteIsTheOnlyPortWriteAndTheWindowShowsANewImage)
{
    CapturedTrace trace;
    MessageBoxRecorder boxes;
    WatchedApp* watched = nullptr;
    ASSERT_TRUE(Start("sim:clock=virtual", {}, [&] {
        auto a = std::make_unique<WatchedApp>();
        watched = a.get();
        return a;
    }));
    const WindowWatchingPort* watcher = watched->watcher.get();
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->windowShownAtWrite, std::vector<bool>{true});  // one write, after the window showed
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"W 24"});
    EXPECT_TRUE(Frame()->GetMainWindow()->isVisible());
    EXPECT_EQ(AfxGetMainWnd(), Frame());
    EXPECT_EQ(Title(), "Senza nome - Velmora");
    EXPECT_EQ(PaneText(), "Pronto");
    EXPECT_EQ(Doc()->m_wProgram[0], 0x3FFF);
    EXPECT_EQ(Doc()->m_wConfig, 0x3FF1);
    EXPECT_FALSE(Doc()->IsModified());
}

// Without a port the window stays with the file opened after its box; the
// programmer's commands tell the cause again and open no dialog.
TEST_F(MainFrameTest, WithoutPortAccessTheWindowStaysAndTheCommandsTellTheCause)
{
    CapturedTrace trace;
    bool windowShownUnderBox = false;
    std::vector<MessageBoxRequest> boxes;
    const fw::ScopedHook<SetMessageBoxHandler> handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        windowShownUnderBox = Frame() && Frame()->GetMainWindow()->isVisible();
        return IDYES;
    });
    ASSERT_TRUE(Start("/nonexistent/parport9", {kSample}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption.str(), "Errore");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONERROR | MB_OK));
    EXPECT_EQ(boxes[0].owner, Frame());
    EXPECT_TRUE(windowShownUnderBox);
    const std::string text = boxes[0].text.str();
    // The cause, then what applies to a ppdev device (the command-line
    // tool's wording), then what the window offers without a port.
    EXPECT_EQ(text,
              "/nonexistent/parport9: no such device — load the ppdev module (sudo modprobe ppdev) or set "
              "NORVIK_PORT=sim:chip=$HOME/.local/state/norvik/sim-chip.hex for the simulated programmer, whose chip "
              "lasts between commands\r\n\r\n"
              "Impossibile usare la porta parallela /nonexistent/parport9. Da controllare:\r\n"
              "-che il dispositivo ppdev ci sia: caricare i moduli parport_pc e ppdev (sudo modprobe parport_pc "
              "ppdev);\r\n"
              "-il permesso di aprirlo, che ha il gruppo lp: aggiungersi al gruppo (sudo adduser $USER lp) e "
              "rientrare;\r\n"
              "-che nessun altro programma o driver (la stampante, lp) tenga la porta;\r\n"
              "-NORVIK_PORT sceglie un altro dispositivo, NORVIK_PORT=sim il programmatore simulato.\r\n\r\n"
              "Le immagini si possono aprire, modificare e salvare anche senza programmatore. Per programmare, "
              "scegliere la porta con Interfaccia > Porta e tempi..., che la prova e la apre subito; NORVIK_PORT, se "
              "impostata nell'ambiente, prevale su quella scelta.");
    EXPECT_EQ(Title(), "blink.hex - Velmora");
    EXPECT_TRUE(Doc()->m_bProgramLoaded);
    for (void (CNorvikDoc::*command)() : {&CNorvikDoc::OnWrite, &CNorvikDoc::OnRead, &CNorvikDoc::OnRemoveProtection,
                                           &CNorvikDoc::OnErase, &CNorvikDoc::OnDetect})
        (Doc()->*command)();  // a dialog would wait for ever: none opens
    ASSERT_EQ(boxes.size(), 6u);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(boxes[i].text.str(), text) << i;
    EXPECT_EQ(Frame()->m_pPartPane->text().toStdString(), "Automatico (nessuna porta)");
    EXPECT_TRUE(trace.Lines().empty());
    // Settings and registration happen all the same.
    EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/applications/norvik.desktop"));
}

TEST_F(MainFrameTest, AFileOnTheCommandLineOpensOrEndsStartUpWithoutTheDriverCheck)
{
    {
        CapturedTrace trace;
        ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
        EXPECT_EQ(Title(), "blink.hex - Velmora");
        EXPECT_TRUE(Doc()->m_bProgramLoaded);
        EXPECT_NE(Doc()->m_wProgram[0], 0x3FFF);
        Stop();
    }
    CapturedTrace trace;
    MessageBoxRecorder boxes;
    EXPECT_FALSE(Start("/nonexistent/parport9", {TempPath("missing.hex").toStdString()}));
    ASSERT_EQ(boxes.boxes.size(), 1u);  // the open failure, no "Errore"
    EXPECT_NE(boxes.boxes[0].caption.str(), "Errore");
    EXPECT_NE(boxes.boxes[0].text.str().find("missing.hex"), std::string::npos);
    EXPECT_TRUE(trace.Lines().empty());
}

// The timing profile at start-up: the settings key, unless NORVIK_TIMING is
// set; a bad key is an "Errore" box naming key, file and accepted values,
// and the start fails before the idle byte.
TEST_F(MainFrameTest, TheTimingKeyIsAppliedUnlessTheEnvironmentSetsOneAndABadKeyEndsTheStart)
{
    const QString conf = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Marwen Corporation/Norvik.conf";
    const struct {
        const char* env;  // NORVIK_TIMING; null: unset
        const char* key;  // [Timing] profile; null: absent
        const char* profile;  // in force after the start
        const char* error;    // part of the box's text; null: the start succeeds
    } cases[] = {
        {nullptr, nullptr, "standard", nullptr},
        {nullptr, "fast", "fast:margin=2", nullptr},
        {nullptr, "fast:margin=3", "fast:margin=3", nullptr},
        {nullptr, "spec", "standard", nullptr},  // a synonym settings files may hold
        {"standard", "fast:margin=3", "standard", nullptr},
        {"fast:margin=4", "slow", "fast:margin=4", nullptr},  // the key is not even read
        {nullptr, "slow", "standard", "[Timing] profile=slow in "},
        {nullptr, "fast:margin=0", "standard", "the margin must be a number from 1 to 100"},
        {nullptr, "fast:margin=0.5", "standard", "the margin must be a number from 1 to 100"},  // below the minimums
        {nullptr, "fast, margin=2", "standard", "[Timing] profile=fast,margin=2 in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "-") + " / " + (c.key ? c.key : "-"));
        const fw::ScopedHook<SetTiming> standard(STiming{});  // each case starts from the standard profile
        QFile::remove(conf);
        if (c.key) {
            QSettings settings(conf, QSettings::IniFormat);
            settings.setValue("Timing/profile", QString(c.key).contains(',') ? QVariant(QString(c.key).split(", "))
                                                                              : QVariant(c.key));
        }
        const ScopedEnv timing("NORVIK_TIMING", c.env ? std::optional<std::string>(c.env) : std::nullopt);

        CapturedTrace trace;
        MessageBoxRecorder boxes;
        const BOOL ok = Start();
        EXPECT_EQ(TimingProfileName(), c.profile);
        if (!c.error) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(trace.Lines(), std::vector<std::string>{"W 24"});
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(trace.Lines().empty()) << "the port is not touched";
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].caption.str(), "Errore");
            EXPECT_EQ(boxes.boxes[0].type, UINT(MB_ICONERROR | MB_OK));
            EXPECT_EQ(boxes.boxes[0].owner, Frame());
            const std::string text = boxes.boxes[0].text.str();
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
            EXPECT_NE(text.find(conf.toStdString()), std::string::npos) << text;
            EXPECT_NE(text.find("use standard, fast or fast:margin=N"), std::string::npos) << text;
        }
        Stop();
    }
}

// The part: NORVIK_PART beats the settings key; a bad one is an Errore box
// and a failed start before the port is touched; a PIC16F83's dialog takes
// ranges up to 511.
TEST_F(MainFrameTest, ThePartComesFromTheEnvironmentOrTheSettingsKey)
{
    const QString conf = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Marwen Corporation/Norvik.conf";
    const struct {
        const char* env;  // NORVIK_PART; null: unset
        const char* key;  // [Device] part; null: absent
        int programWords;  // in the Write dialog; 0: the start fails
        const char* error;
    } cases[] = {
        {nullptr, nullptr, 1024, nullptr},
        {nullptr, "16f83", 512, nullptr},
        {"PIC16F84A", "16f83", 1024, nullptr},
        {nullptr, "18f452", 0, "[Device] part=18f452 in "},
        {"16f877", "16f83", 0, "NORVIK_PART=16f877: non e` un chip; usare 16c84, 16f84, 16f84a, 16f83, auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "-") + " / " + (c.key ? c.key : "-"));
        QFile::remove(conf);
        if (c.key)
            QSettings(conf, QSettings::IniFormat).setValue("Device/part", c.key);
        const ScopedEnv part("NORVIK_PART", c.env ? std::optional<std::string>(c.env) : std::nullopt);
        CapturedTrace trace;
        MessageBoxRecorder boxes;
        const BOOL ok = Start();
        if (!c.programWords) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(trace.Lines().empty()) << "the port is not touched";
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].caption.str(), "Errore");
            EXPECT_NE(boxes.boxes[0].text.str().find(c.error), std::string::npos) << boxes.boxes[0].text;
            Stop();
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_TRUE(boxes.boxes.empty());
        // The dialog's range limit follows the part: one past it is refused.
        std::string prompt;
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            CDialog& dlg = *fw::DialogOf(&w);
            auto* edit = qobject_cast<QLineEdit*>(Control(dlg, IDC_PROG_TO));
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->text().toStdString(), std::to_string(c.programWords - 1));
            edit->setText(QString::number(c.programWords));
            QTest::mouseClick(Control(dlg, IDOK), Qt::LeftButton);
            if (!boxes.boxes.empty())
                prompt = boxes.boxes.back().text.str();
            QTest::mouseClick(Control(dlg, IDCANCEL), Qt::LeftButton);
        });
        Doc()->OnRead();
        EXPECT_EQ(prompt, "Immettere un intero tra 0 e " + std::to_string(c.programWords - 1) + ".");
        Stop();
    }
}

// The port: NORVIK_PORT beats the settings key [Port] device, which beats
// the default.
TEST_F(MainFrameTest, ThePortComesFromTheEnvironmentOrTheSettingsKey)
{
    const QString conf = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Marwen Corporation/Norvik.conf";
    const struct {
        const char* env;  // NORVIK_PORT; empty: not given
        const char* key;  // [Port] device
        const char* failure;  // the start of the box's text; null: the port opens
    } cases[] = {
        {"", "sim:clock=virtual", nullptr},
        {"sim:clock=virtual", "/nonexistent/parport9", nullptr},
        {"", "/nonexistent/parport9", "/nonexistent/parport9: no such device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env) + " / " + c.key);
        QFile::remove(conf);
        QSettings(conf, QSettings::IniFormat).setValue("Port/device", c.key);
        CapturedTrace trace;
        MessageBoxRecorder boxes;
        ASSERT_TRUE(Start(c.env));
        if (c.failure) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_TRUE(boxes.boxes[0].text.str().starts_with(c.failure)) << boxes.boxes[0].text;
            EXPECT_TRUE(trace.Lines().empty());
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(trace.Lines(), std::vector<std::string>{"W 24"});
        }
        Stop();
    }
    QFile::remove(conf);
}

namespace {

// An adapter pulled out: every access fails.
class UnpluggedPort : public CPortDevice {
public:
    void WriteData(std::uint8_t) override { Fail(); }
    std::uint8_t ReadStatus() override { return Fail(), 0; }

private:
    void Fail() { SetFailure("/dev/parport0: writing the data lines failed (PPWDATA: No such device)"); }
};

} // namespace

TEST_F(MainFrameTest, APortFailureBoxBelongsToTheMainWindow)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    UnpluggedPort port;
    std::optional<CCommandPortBinding> bound(&port);
    MessageBoxRecorder boxes(IDYES);
    const CScriptedDialog scripted = OnNextDialog([](QDialog& w) { QTest::mouseClick(Control(*fw::DialogOf(&w), IDOK), Qt::LeftButton); });
    Doc()->OnWrite();
    Doc()->OnRemoveProtection();
    bound.reset();
    ASSERT_EQ(boxes.boxes.size(), 3u);  // write, the protection question, the sequence
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(boxes.boxes[i].caption.str(), "Errore");
        EXPECT_EQ(boxes.boxes[i].owner, Frame());
        EXPECT_TRUE(boxes.boxes[i].text.str().starts_with("La porta non risponde: /dev/parport0: ")) << boxes.boxes[i].text;
    }
}

// A signal that would end the program (SIGTERM at logout, a dropped
// session's SIGHUP) stops a transfer or the protection removal at a word
// instead; the lines go idle, no result box is shown, and the program ends
// with 128 + the signal's number. The simulator raises the signal at a
// chosen port access; were it not caught, this test program would die.
TEST_F(MainFrameTest, ASignalDuringARunEndsTheProgramWithTheLinesIdle)
{
    const struct {
        const char* what;
        const char* raise;
        int status;
    } cases[] = {
        {"write", "TERM@3000", 128 + SIGTERM},
        // In the last word: the chip is written, the run still ends so.
        {"write", "INT@83930", 128 + SIGINT},
        {"read", "HUP@3000", 128 + SIGHUP},
        {"unprotect", "QUIT@100", 128 + SIGQUIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedTrace trace;
        ASSERT_TRUE(Start(std::string("sim:clock=virtual,raise=") + c.raise, {kSample}));
        MessageBoxRecorder boxes(IDYES);  // Yes to the protection question
        const std::string what = c.what;
        QTimer::singleShot(0, [&] {
            std::optional<CScriptedDialog> scripted;
            if (what != "unprotect")  // a question, then no dialog
                scripted.emplace(OnNextDialog([](QDialog& w) { QTest::mouseClick(Control(*fw::DialogOf(&w), IDOK), Qt::LeftButton); }));
            if (what == "write")
                Doc()->OnWrite();
            else if (what == "read")
                Doc()->OnRead();
            else
                Doc()->OnRemoveProtection();
        });
        // A signal the run did not take leaves the loop running: it ends
        // with a failure here rather than at the test's time limit.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "the program did not end within 30 s";
            QCoreApplication::exit(-1);
        });
        guard.start(30000);
        EXPECT_EQ(app->Run(), c.status);
        for (const MessageBoxRequest& b : boxes.boxes)
            EXPECT_EQ(b.caption.str(), "Attenzione") << "no result box: " << b.text;
        ASSERT_FALSE(trace.Lines().empty());
        EXPECT_EQ(LastLine(trace.Lines()), "W 24");
        Stop();
    }
}

// An image that lost a line as it was opened is written only after a
// Yes to the question, whose default is No; No touches no port, and a
// verify asks the same.
TEST_F(MainFrameTest, AnImageWithRejectedLinesIsWrittenOnlyAfterAYes)
{
    std::string text = ReadWholeFile(kSample);
    const size_t record = text.find(":0C001000");
    ASSERT_NE(record, std::string::npos);
    text[record + 9] = text[record + 9] == '0' ? '1' : '0';  // its checksum no longer holds
    const QString damaged = TempPath("damaged.hex");
    WriteWholeFile(damaged.toStdString(), text);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        MessageBoxRecorder boxes(answer);
        ASSERT_TRUE(Start("sim:clock=virtual", {damaged.toStdString()}));
        CapturedTrace trace;
        // A dialog that should not have come is closed, the test failed.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a dialog came after No";
                w->done(-2);
            }
        });
        std::optional<CScriptedDialog> scripted;
        if (answer == IDYES)
            scripted.emplace(OnNextDialog([](QDialog& w) { QTest::mouseClick(Control(*fw::DialogOf(&w), IDOK), Qt::LeftButton); }));
        else
            guard.start(5000);
        Doc()->OnWrite();
        ASSERT_GE(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].caption.str(), "Warning");
        const MessageBoxRequest& ask = boxes.boxes[1];
        EXPECT_EQ(ask.caption.str(), "Attenzione");
        EXPECT_EQ(ask.type, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        EXPECT_EQ(ask.text.str(), "Il file aperto aveva righe rifiutate (1): le loro word resterebbero vergini nel "
                                  "chip. Scrivere lo stesso?");
        if (answer == IDNO) {
            EXPECT_EQ(boxes.boxes.size(), 2u);
            // A verify asks too: its words would be compared as blank.
            Doc()->OnVerify();
            ASSERT_EQ(boxes.boxes.size(), 3u);
            EXPECT_EQ(boxes.boxes[2].type, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
            EXPECT_EQ(boxes.boxes[2].text.str(), "Il file aperto aveva righe rifiutate (1): le loro word si "
                                                 "confronterebbero come vergini. Verificare lo stesso?");
            EXPECT_TRUE(trace.Lines().empty()) << "no port traffic";
        } else {
            ASSERT_EQ(boxes.boxes.size(), 3u);
            EXPECT_EQ(boxes.boxes[2].text.str(), "Words scritte: 19;\r\nWords immutate: 1074.");
        }
        Stop();
    }
}

// A simulated chip that its file could not keep fails the run, as it fails
// the command-line tool's: the window's end gives the port back and says 3.
TEST_F(MainFrameTest, AChipItsFileCouldNotKeepFailsTheRun)
{
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "kept");
        const QString chip = lost ? TempPath("no-such-folder/chip.hex") : TempPath("chip.hex");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Start(("sim:clock=virtual,chip=" + chip).toStdString(), {kSample}));
        MessageBoxRecorder boxes;
        const CScriptedDialog scripted = OnNextDialog([](QDialog& w) { QTest::mouseClick(Control(*fw::DialogOf(&w), IDOK), Qt::LeftButton); });
        Doc()->OnWrite();
        EXPECT_EQ(app->ExitInstance(), lost ? 3 : 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("the chip's changes are lost") != std::string::npos, lost) << err;
        app.reset();
    }
}

// ---------------------------------------------------------------- menus, keys, prompts

// The window in English: the menus, a prompt, the dialog and a box; and in
// either language no menu gives two items one access key.
TEST_F(MainFrameTest, InEnglishTheMenusDialogsAndBoxesSpeakEnglishWithDistinctAccessKeys)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Italian");
        const fw::ScopedHook<fw::SetTranslator> language(english ? EnglishText : nullptr);
        ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
        const std::vector<QMenu*> menus = Frame()->GetMenus();
        ASSERT_EQ(menus.size(), 5u);
        const std::vector<std::string> titles =
            english ? std::vector<std::string>{"&File", "&Programmer", "I&mage", "&View", "&Help"}
                    : std::vector<std::string>{"&File", "&Interfaccia", "I&mmagine", "&Visualizza", "&?"};
        std::set<QChar> topKeys;
        for (size_t i = 0; i < menus.size(); ++i) {
            EXPECT_EQ(menus[i]->title().toStdString(), titles[i]);
            const int amp = menus[i]->title().indexOf('&');
            if (amp >= 0) {
                EXPECT_TRUE(topKeys.insert(menus[i]->title()[amp + 1].toLower()).second) << menus[i]->title().toStdString();
            }
            std::set<QChar> keys;
            for (QAction* a : menus[i]->actions()) {
                const int k = a->text().indexOf('&');
                if (!a->isSeparator() && k >= 0) {
                    EXPECT_TRUE(keys.insert(a->text()[k + 1].toLower()).second) << a->text().toStdString();
                }
            }
        }
        // Open's key as each language's programs have it.
        EXPECT_EQ(Frame()->FindMenuItem(ID_FILE_OPEN)->text().toStdString(),
                  english ? "&Open...\tCtrl+O" : "&Apri...\tCtrl+A");
        bool openKey = false;
        for (QShortcut* k : Frame()->GetMainWindow()->findChildren<QShortcut*>())
            openKey |= k->property("norvikCommand").toUInt() == ID_FILE_OPEN &&
                       k->key() == QKeySequence(Qt::CTRL | (english ? Qt::Key_O : Qt::Key_A));
        EXPECT_TRUE(openKey);
        EXPECT_EQ(Frame()->FindMenuItem(ID_INTERFACE_WRITE)->statusTip().toStdString(),
                  english ? "Writes one or more memory blocks into the PIC"
                          : "Scrive sul PIC uno o piu` blocchi di memoria");
        MessageBoxRecorder boxes;
        std::string caption, group;
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            caption = w.windowTitle().toStdString();
            for (QWidget* child : w.findChildren<QWidget*>())
                if (child->inherits("QGroupBox"))
                    group = child->property("title").toString().toStdString();
            QTest::mouseClick(Control(*fw::DialogOf(&w), IDOK), Qt::LeftButton);
        });
        Doc()->OnWrite();
        EXPECT_EQ(caption, "PIC I/O");
        EXPECT_EQ(group, english ? "Blocks" : "Blocchi interessati");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.str().starts_with(english ? "Words written: " : "Words scritte: "))
            << boxes.boxes[0].text;
        Stop();
    }
}

TEST_F(MainFrameTest, MenusHoldTheResourceItemsWithTheirPromptsAndStates)
{
    ASSERT_TRUE(Start());
    struct Row {
        int popup;
        UINT id;
        const char* text;
        bool enabled;
    };
    const Row rows[] = {
        {0, ID_FILE_NEW, "&Nuovo\tCtrl+N", true},
        {0, ID_FILE_OPEN, "&Apri...\tCtrl+A", true},
        {0, ID_FILE_SAVE, "&Salva\tCtrl+S", true},
        {0, ID_FILE_SAVE_AS, "Sa&lva con nome...", true},
        {0, ID_FILE_MRU_FILE1, "Ultimo file usato", false},
        {0, ID_APP_EXIT, "&Esci", true},
        {1, ID_INTERFACE_WRITE, "&Scrivi...\tCtrl+W", true},
        {1, ID_INTERFACE_READ, "&Leggi...\tCtrl+R", true},
        {1, ID_INTERFACE_VERIFY, "&Verifica...\tCtrl+E", true},
        {1, ID_INTERFACE_BLANK, "Controllo v&uoto...\tCtrl+B", true},
        {1, ID_INTERFACE_ERASE, "&Cancella...", true},
        {1, ID_INTERFACE_UNPROTECT, "Rimuovi &protezione...", true},
        {1, ID_INTERFACE_DETECT, "&Rileva chip\tCtrl+D", true},
        {1, ID_PART_AUTO, "&Automatico", true},
        {1, ID_PART_16C84, "PIC16C84", true},
        {1, ID_PART_16F84, "PIC16F84", true},
        {1, ID_PART_16F84A, "PIC16F84A", true},
        {1, ID_PART_16F83, "PIC16F83", true},
        {1, ID_INTERFACE_PRODUCTION, "Pro&duzione...", true},
        {1, ID_INTERFACE_SETTINGS, "Porta e &tempi...", true},
        {2, ID_IMAGE_CONFIG, "&Configurazione e ID...", true},
        {3, ID_VIEW_TOOLBAR, "Barra degli st&rumenti", true},
        {3, ID_VIEW_STATUS_BAR, "Barra di st&ato", true},
        {4, ID_APP_ABOUT, "Infor&mazioni su Norvik...", true},
    };
    const std::vector<QMenu*> menus = Frame()->GetMenus();
    ASSERT_EQ(menus.size(), 5u);
    const char* titles[] = {"&File", "&Interfaccia", "I&mmagine", "&Visualizza", "&?"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menus[size_t(i)]->title().toStdString(), titles[i]);
        Frame()->UpdateMenu(menus[size_t(i)]);
    }
    // The chip choice is a submenu of its own.
    QMenu* chip = nullptr;
    for (QAction* a : menus[1]->actions())
        if (a->menu())
            chip = a->menu();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->title().toStdString(), "C&hip");
    Frame()->UpdateMenu(chip);
    for (const Row& row : rows) {
        QAction* a = Frame()->FindMenuItem(row.id);
        ASSERT_TRUE(a) << row.id;
        const bool inChip = row.id >= ID_PART_AUTO && row.id <= ID_PART_16F83;
        EXPECT_TRUE((inChip ? chip : menus[size_t(row.popup)])->actions().contains(a)) << row.id;
        EXPECT_EQ(a->text().toStdString(), row.text);
        EXPECT_EQ(a->isEnabled(), row.enabled) << row.text;
        EXPECT_EQ(a->statusTip().toStdString(), Prompt(row.id)) << row.text;
    }
    // The File menu: two separators around the recent-file place.
    const QList<QAction*> file = menus[0]->actions();
    ASSERT_EQ(file.size(), 8);
    EXPECT_TRUE(file[4]->isSeparator() && file[6]->isSeparator());
    // Auto, the default, carries the choice's check mark.
    for (UINT id : {ID_PART_AUTO, ID_PART_16C84, ID_PART_16F84, ID_PART_16F84A, ID_PART_16F83}) {
        EXPECT_TRUE(Frame()->FindMenuItem(id)->isCheckable()) << id;
        EXPECT_EQ(Frame()->FindMenuItem(id)->isChecked(), id == ID_PART_AUTO) << id;
    }
    // The View items carry check marks while their bars show.
    EXPECT_TRUE(Frame()->FindMenuItem(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(Frame()->FindMenuItem(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(MainFrameTest, HighlightingAMenuItemShowsItsPromptAndClosingTheMenuTheIdleText)
{
    ASSERT_TRUE(Start());
    QMenu* menu = Frame()->GetMenus()[1];
    QMainWindow* w = Frame()->GetMainWindow();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->menuBar()->setActiveAction(menu->menuAction());  // opened from the menu bar, as a click does
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (UINT id : {ID_INTERFACE_WRITE, ID_INTERFACE_ERASE}) {
        menu->setActiveAction(Frame()->FindMenuItem(id));
        EXPECT_EQ(PaneText(), Prompt(id));
    }
    menu->close();
    EXPECT_EQ(PaneText(), "Pronto");
}

TEST_F(MainFrameTest, AcceleratorsMatchTheTableAndTheEditAndPaneKeysDoNothing)
{
    ASSERT_TRUE(Start());
    struct Row {
        QKeySequence keys;
        UINT cmd;
    };
    const Row rows[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},      {QKeySequence(Qt::CTRL | Qt::Key_A), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},     {QKeySequence(Qt::CTRL | Qt::Key_W), ID_INTERFACE_WRITE},
        {QKeySequence(Qt::CTRL | Qt::Key_R), ID_INTERFACE_READ}, {QKeySequence(Qt::CTRL | Qt::Key_E), ID_INTERFACE_VERIFY},
        {QKeySequence(Qt::CTRL | Qt::Key_B), ID_INTERFACE_BLANK}, {QKeySequence(Qt::CTRL | Qt::Key_D), ID_INTERFACE_DETECT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},      {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},    {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT}, {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE}, {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
    const QList<QShortcut*> shortcuts = Frame()->GetMainWindow()->findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(shortcuts[int(i)]->key(), rows[i].keys) << i;
        EXPECT_EQ(shortcuts[int(i)]->property("norvikCommand").toUInt(), rows[i].cmd) << i;
    }

    QMainWindow* w = Frame()->GetMainWindow();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The edit and pane keys: nothing happens, nothing is asked.
    Doc()->m_wProgram[5] = 0x1234;
    Doc()->SetModifiedFlag();
    MessageBoxRecorder boxes(IDCANCEL);
    for (size_t i = 8; i < std::size(rows); ++i) {
        QTest::keySequence(w, rows[i].keys);
        EXPECT_FALSE(Frame()->ExecuteCommand(rows[i].cmd)) << i;  // nobody answers it
    }
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Doc()->m_wProgram[5], 0x1234);
    // Ctrl+A opens ("Apri"): the file dialog, then the save question.
    nextFileName = kSample;
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].open);
    EXPECT_EQ(prompts[0].filterName.str(), "Intel HEX Files (*.hex)");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, UINT(MB_YESNOCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(Title(), "*Senza nome - Velmora") << "cancelled; the asterisk marks the unsaved change";
    Doc()->SetModifiedFlag(FALSE);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Title(), "blink.hex - Velmora");
    // Ctrl+N: a new image; Ctrl+S saves (a new image asks for a name).
    QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Title(), "Senza nome - Velmora");
    EXPECT_EQ(Doc()->m_wProgram[0], 0x3FFF);
    nextFileName = TempPath("keys.hex").toStdString();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Title(), "keys.hex - Velmora");
}

// Dialogs opened by the keys, one after the other, each after a run, its
// box and the compare window, or after the last one was closed: each takes
// keys and clicks. They go to the windows through the path a display's
// input takes (shortcut map, modality, the window's focus widget), not to
// a widget picked by the test.
TEST_F(MainFrameTest, DialogsOpenedOneAfterAnotherByTheirKeysTakeKeysAndClicks)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    QMainWindow* w = Frame()->GetMainWindow();
    MessageBoxRecorder boxes;
    enum class EClose { go, esc, cancel };
    const struct {
        Qt::Key key;
        const char* title;
        EClose close;
        size_t boxes;  // result boxes once it has closed
    } rows[] = {
        {Qt::Key_E, "Verifica", EClose::go, 1},  // a blank chip: the compare window lists its words
        {Qt::Key_B, "Controllo vuoto", EClose::esc, 0},
        {Qt::Key_W, "PIC I/O", EClose::cancel, 0},
        {Qt::Key_R, "PIC I/O", EClose::esc, 0},
        {Qt::Key_B, "Controllo vuoto", EClose::go, 1},
        {Qt::Key_E, "Verifica", EClose::cancel, 0},
        {Qt::Key_E, "Verifica", EClose::esc, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(testing::Message() << i << ": " << r.title);
        // Back to the main window, as a click on it does (a compare window
        // may have the focus).
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        const size_t before = boxes.boxes.size();
        QString title;
        {
            const CScriptedDialog scripted = OnNextDialog([&](QDialog& d) {
                title = d.windowTitle();
                // Offscreen, a window is not made active: the keys go to the
                // dialog's window as the display would send them there.
                QWindow* window = d.windowHandle();
                CDialog& dlg = *fw::DialogOf(&d);
                if (r.close == EClose::esc) {
                    QTest::keyClick(window, Qt::Key_Escape);
                    return;
                }
                QWidget* button = Control(dlg, r.close == EClose::go ? IDOK : IDCANCEL);
                QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&d, button->rect().center()));
            });
            QTest::keyClick(w->windowHandle(), r.key, Qt::ControlModifier);
        }
        EXPECT_EQ(title.toStdString(), r.title);
        EXPECT_EQ(boxes.boxes.size(), before + r.boxes);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ASSERT_TRUE(CompareWindow()) << "the verify's, still open";
    CompareWindow()->close();
}

TEST_F(MainFrameTest, ToolbarButtonsCarryTheirTipsPromptsAndCommands)
{
    ASSERT_TRUE(Start());
    QToolBar* bar = Frame()->m_wndToolBar.GetToolBar();
    const QList<QAction*> actions = bar->actions();
    // kList: the chip choice's list, after the Detect button.
    constexpr UINT kList = UINT(-1);
    const UINT ids[] = {ID_FILE_NEW,         ID_FILE_OPEN,      ID_FILE_SAVE,        0,
                        ID_INTERFACE_WRITE,  ID_INTERFACE_READ, ID_INTERFACE_VERIFY, ID_INTERFACE_BLANK,
                        ID_INTERFACE_DETECT, kList,             0,                   ID_APP_ABOUT};
    ASSERT_EQ(actions.size(), int(std::size(ids)));
    for (int i = 0; i < int(std::size(ids)); ++i) {
        if (ids[i] == kList) {
            EXPECT_EQ(bar->widgetForAction(actions[i]), Frame()->m_pPartCombo);
            continue;
        }
        if (!ids[i]) {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(CFrameWnd::CommandOf(actions[i]), ids[i]);
        EXPECT_EQ(actions[i]->toolTip().toStdString(), Tip(ids[i]));
        EXPECT_EQ(actions[i]->statusTip().toStdString(), Prompt(ids[i]));
        EXPECT_EQ(actions[i]->icon().actualSize(QSize(16, 15)), QSize(16, 15));
    }
    EXPECT_EQ(Tip(ID_APP_ABOUT), "Informazioni su...");
    EXPECT_EQ(Tip(ID_INTERFACE_DETECT), "Rileva chip");
    EXPECT_EQ(Frame()->m_wndToolBar.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC), 0x34u);
    EXPECT_EQ(bar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(bar->isMovable() && bar->isFloatable());
    EXPECT_EQ(Frame()->GetMainWindow()->toolBarArea(bar), Qt::TopToolBarArea);

    // The mouse on the About button: its prompt in the status bar; the
    // button opens the About box.
    QWidget* about = bar->widgetForAction(actions.back());
    QTest::mouseMove(about);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(about, &enter);
    EXPECT_EQ(PaneText(), Prompt(ID_APP_ABOUT));
    QString caption;
    const auto ran = OnNextDialog([&](QDialog& d) {
        caption = d.windowTitle();
        d.reject();
    });
    actions.back()->trigger();
    EXPECT_TRUE(*ran);
    EXPECT_EQ(caption.toStdString(), "Informazioni su Norvik...");
}

// The "Visualizza" items alone show and hide the bars: a right-click on the
// frame offers no menu of them.
TEST_F(MainFrameTest, ViewItemsToggleTheirBarsAndARightClickOffersNoBarMenu)
{
    ASSERT_TRUE(Start());
    const std::unique_ptr<QMenu> barMenu(Frame()->GetMainWindow()->createPopupMenu());
    EXPECT_EQ(barMenu.get(), nullptr);
    struct Row {
        UINT id;
        QWidget* bar;
    };
    const Row rows[] = {{ID_VIEW_TOOLBAR, Frame()->m_wndToolBar.GetBarWidget()},
                        {ID_VIEW_STATUS_BAR, Frame()->m_wndStatusBar.GetBarWidget()}};
    for (const Row& row : rows) {
        QAction* item = Frame()->FindMenuItem(row.id);
        for (bool shown : {false, true}) {
            item->trigger();
            EXPECT_EQ(row.bar->isVisible(), shown) << row.id;
            Frame()->UpdateMenu(Frame()->GetMenus()[3]);
            EXPECT_EQ(item->isChecked(), shown) << row.id;
        }
    }
}

TEST_F(MainFrameTest, StatusBarShowsTheKeyStatePanesOnlyWhileTheirKeysAreOn)
{
    ASSERT_TRUE(Start());
    CStatusBar& bar = Frame()->m_wndStatusBar;
    ASSERT_EQ(bar.GetCount(), 4);
    const UINT ids[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.GetItemID(i), ids[i]);
    struct Row {
        unsigned state;
        const char* caps;
        const char* num;
        const char* scroll;
    };
    for (const Row& row : {Row{0, "", "", ""}, Row{1, "MA", "", ""}, Row{2, "", "NUM", ""}, Row{4, "", "", "BS"},
                           Row{7, "MA", "NUM", "BS"}}) {
        const fw::ScopedHook<fw::SetLockKeyStateProvider> lockKeys([&] { return row.state; });
        bar.UpdateIndicators();
        EXPECT_EQ(bar.GetPaneText(1).str(), row.caps) << row.state;
        EXPECT_EQ(bar.GetPaneText(2).str(), row.num) << row.state;
        EXPECT_EQ(bar.GetPaneText(3).str(), row.scroll) << row.state;
    }
    EXPECT_EQ(bar.GetPaneText(0).str(), "Pronto");
}

// ---------------------------------------------------------------- the chip choice

// The toolbar's list and Interfaccia > Chip are one choice: either sets the
// other's mark, the pane and the settings file, which the next start reads
// back unless NORVIK_PART says otherwise.
TEST_F(MainFrameTest, TheChipChoiceKeepsListMenuPaneAndSettingsFileInStepAcrossARestart)
{
    const QString conf = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Marwen Corporation/Norvik.conf";
    const UINT items[] = {ID_PART_AUTO, ID_PART_16C84, ID_PART_16F84, ID_PART_16F84A, ID_PART_16F83};
    // The list's entry and the menu item checked, the pane, the key.
    const auto expectChoice = [&](int index, const char* pane, const char* key) {
        QComboBox* list = Frame()->m_pPartCombo;
        EXPECT_EQ(list->currentIndex(), index);
        auto* chip = qobject_cast<QMenu*>(Frame()->FindMenuItem(ID_PART_AUTO)->parent());
        ASSERT_TRUE(chip);
        Frame()->UpdateMenu(chip);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Frame()->FindMenuItem(items[i])->isChecked(), i == index) << i;
        EXPECT_EQ(Frame()->m_pPartPane->text().toStdString(), pane);
        EXPECT_EQ(QSettings(conf, QSettings::IniFormat).value("Device/part").toString().toStdString(), key);
    };
    ASSERT_TRUE(Start());
    QComboBox* list = Frame()->m_pPartCombo;
    EXPECT_EQ(list->accessibleName().toStdString(), "Chip");
    EXPECT_EQ(Frame()->m_pPartPane->accessibleName().toStdString(), "Chip in uso");
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->itemText(0).toStdString(), "Automatico");
    EXPECT_EQ(list->itemText(3).toStdString(), "PIC16F84A");
    expectChoice(0, "Automatico", "");

    // The keyboard on the list, as a user picks from it: three down, the F84A.
    list->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    expectChoice(3, "PIC16F84A", "16f84a");
    EXPECT_FALSE(CommandPortPart().autoDetect);
    EXPECT_EQ(CommandPortPart().part, EPart::pic16f84a);
    // The menu item moves the list.
    Frame()->FindMenuItem(ID_PART_16F83)->trigger();
    expectChoice(4, "PIC16F83", "16f83");
    EXPECT_EQ(CommandPortPart().part, EPart::pic16f83);
    Stop();

    ASSERT_TRUE(Start());
    expectChoice(4, "PIC16F83", "16f83");
    EXPECT_EQ(CommandPortPart().part, EPart::pic16f83);
    Frame()->ExecuteCommand(ID_PART_AUTO);
    expectChoice(0, "Automatico", "auto");
    EXPECT_TRUE(CommandPortPart().autoDetect);
    Stop();

    // The environment still comes before the settings file.
    QSettings(conf, QSettings::IniFormat).setValue("Device/part", "16f83");
    const ScopedEnv part("NORVIK_PART", "16c84");
    ASSERT_TRUE(Start());
    expectChoice(1, "PIC16C84", "16f83");
}

// "Rileva chip" on the simulated programmer: the probe's lines in a box,
// what it found in the pane; a part named that the chip contradicts is
// refused as a run refuses it.
TEST_F(MainFrameTest, DetectTellsTheChipInTheBoxAndThePane)
{
    const std::string port = "Porta: sim:clock=virtual";
    const struct {
        const char* sim;   // options besides clock=virtual
        UINT choice;       // the chip chosen first
        const char* caption;
        std::vector<std::string> lines;  // in the box's text, in order
        const char* pane;
    } cases[] = {
        {"part=16f84a,rev=3", ID_PART_AUTO, "Info",
         {port, "Programmatore: risponde (la linea di stato ha seguito RB7; rilasciato, RB7 vale 0)",
          "Chip: presente (vergine: ogni word letta valeva 3FFF)",
          "Modello: PIC16F84A, revisione 3 (device ID 0563)",
          "Configuration word: 3FFF: oscillatore RC, watchdog acceso, power-up timer spento, protezione disattivata "
          "(come su un PIC16F84A)",
          "ID words: 3FFF 3FFF 3FFF 3FFF", "Chip in uso: PIC16F84A rev 3 (automatico)"},
         "PIC16F84A rev 3 (automatico)"},
        // Blank, no device ID: nothing tells which of three.
        {"", ID_PART_AUTO, "Info",
         {"Modello: PIC16C84, PIC16F84 o PIC16F83 (nessun device ID)",
          "Memoria programma: 512 o 1024 word; le word lette non lo dicono",
          "Chip in uso: PIC16C84, PIC16F84 o PIC16F83 (automatico)",
          "Un PIC16C84 e un PIC16F84 rispondono allo stesso modo (nessun device ID)"},
         "PIC16C84, PIC16F84 o PIC16F83 (automatico)"},
        {"part=16f84a", ID_PART_16C84, "Errore",
         {"La scelta Interfaccia > Chip nomina un PIC16C84, ma il chip risponde con il device ID di un PIC16F84A "
          "(0561); non si e` fatto nulla. Dare la parte giusta, o Interfaccia > Chip > Automatico.",
          "Modello: PIC16F84A, revisione 1 (device ID 0561)", "(come su un PIC16C84)"},
         "PIC16C84 (il chip nello zoccolo non lo e`)"},
        {"noprogrammer", ID_PART_AUTO, "Errore",
         {port, "Programmatore: nessuna risposta (la linea di stato valeva 1 con RB7 portato alto e 1 con RB7 portato "
                "basso)",
          "Nessun programmatore ha risposto; controllare il cavo, l'alimentazione del programmatore e che "
          "NORVIK_PORT nomini la porta a cui e` collegato."},
         "Automatico"},
        {"nochip", ID_PART_AUTO, "Errore",
         {"Chip: nessuna risposta (ogni word letta valeva 0000, anche a 0x2006)",
          "Nessun chip ha risposto; c'e` un chip nello zoccolo, orientato nel verso giusto?"},
         "Automatico"},
        // A pull-up programmer reads an empty socket as a blank chip.
        {"nochip,pullup", ID_PART_AUTO, "Info",
         {"Chip: ogni word letta valeva 3FFF: un chip vergine, o uno zoccolo vuoto su questo programmatore"},
         "PIC16C84, PIC16F84 o PIC16F83 (automatico)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sim);
        ASSERT_TRUE(Start(std::string("sim:clock=virtual") + (*c.sim ? "," : "") + c.sim));
        Frame()->ExecuteCommand(c.choice);
        MessageBoxRecorder boxes;
        EXPECT_TRUE(Frame()->ExecuteCommand(ID_INTERFACE_DETECT));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption.str(), c.caption);
        EXPECT_EQ(boxes.boxes[0].type, UINT(MB_OK | (c.caption[0] == 'I' ? MB_ICONINFORMATION : MB_ICONERROR)));
        const std::string text = boxes.boxes[0].text.str();
        size_t at = 0;
        for (const std::string& line : c.lines) {
            const size_t found = text.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n in: " << text;
            if (found != std::string::npos)
                at = found + line.size();
        }
        EXPECT_EQ(Frame()->m_pPartPane->text().toStdString(), c.pane);
        EXPECT_EQ(PaneText(), "Pronto");
        Stop();
    }
}

// Under auto a PIC16F83 shows itself when a write changes word 0, which it
// reads back at word 512; Detect then tells it by its two halves, and the
// dump shows its 512 words. A PIC16F84 with the same image does not pass
// for one, nor for anything but "a PIC16C84 or a PIC16F84": the dump then
// tells the configuration word as either.
TEST_F(MainFrameTest, APic16f83UnderAutoIsFoundAndTheDumpShowsItsMemory)
{
    const char* const kConfigWord = ": oscillatore XT, watchdog spento, power-up timer %s, protezione disattivata";
    const struct {
        const char* part;
        const char* pane;
        const char* size;  // Detect's line on the program memory
        int programLines;
        std::vector<std::string> decoded;  // the dump's last lines
    } cases[] = {
        {"16f83", "PIC16F83 (automatico)", "Memoria programma: 512 word, un PIC16F83", 64,
         {" PIC16F83" + CString::Formatted(kConfigWord, "acceso").str()}},
        {"16f84", "PIC16C84 o PIC16F84 (automatico)",
         "Memoria programma: 1024 word (le word 0x0000 e 0x0200 differiscono)", 128,
         {" PIC16C84" + CString::Formatted(kConfigWord, "spento").str(),
          " PIC16F84" + CString::Formatted(kConfigWord, "acceso").str()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        ASSERT_TRUE(Start(std::string("sim:clock=virtual,part=") + c.part, {kSample}));
        EXPECT_EQ(View()->GetTotalSize().cy, 153 * View()->m_nLineHeight);
        MessageBoxRecorder boxes;
        {
            const CScriptedDialog scripted =
                OnNextDialog([](QDialog& w) { QTest::mouseClick(Control(*fw::DialogOf(&w), IDOK), Qt::LeftButton); });
            Doc()->OnWrite();
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption.str(), "Info") << boxes.boxes[0].text;
        // Told by the write: word 512 read word 0 back, or did not.
        EXPECT_EQ(Frame()->m_pPartPane->text().toStdString(), c.pane);

        Frame()->ExecuteCommand(ID_PART_16F84);  // forget what the write found
        Frame()->ExecuteCommand(ID_PART_AUTO);
        EXPECT_EQ(Frame()->m_pPartPane->text().toStdString(), "Automatico");
        EXPECT_TRUE(Frame()->ExecuteCommand(ID_INTERFACE_DETECT));
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].caption.str(), "Info");
        const std::string text = boxes.boxes[1].text.str();
        EXPECT_NE(text.find(c.size), std::string::npos) << text;
        EXPECT_EQ(Frame()->m_pPartPane->text().toStdString(), c.pane);

        // The dump: program memory to its last line, then the rest as
        // before, then the configuration word told for the chip found.
        const int H = View()->m_nLineHeight;
        const int rows = 22 + c.programLines;  // to the configuration word's frame
        const int decoded = int(c.decoded.size());
        EXPECT_EQ(View()->GetTotalSize().cy, (rows + 2 + decoded) * H);
        CDC dc;
        View()->OnDraw(&dc);
        ASSERT_GT(dc.m_texts.size(), size_t(2 + 2 * c.programLines + decoded));
        EXPECT_EQ(dc.m_texts[2 + 2 * (c.programLines - 1)].text.str(),
                  CString::Formatted(" %04X", 8 * (c.programLines - 1)).str());
        EXPECT_EQ(dc.m_texts[2 + 2 * c.programLines].text, LoadResourceString(IDS_EEPROM_MEMORY));
        for (int i = 0; i < decoded; ++i) {
            const CDC::Text& t = dc.m_texts[dc.m_texts.size() - size_t(decoded - i)];
            EXPECT_EQ(t.text.str(), c.decoded[size_t(i)]);
            EXPECT_EQ(t.y, (rows + 1 + i) * H);
        }
        Stop();
    }
}

// ---------------------------------------------------------------- the view

TEST_F(MainFrameTest, ViewDrawsEverySectionAtItsRowsColoursAndFrame)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    CNorvikView* view = View();
    const int W = view->m_nCharWidth;
    const int H = view->m_nLineHeight;
    const int T = view->m_nTextWidth;
    ASSERT_GT(W, 0);
    EXPECT_EQ(W, T / 45);
    EXPECT_TRUE(QFontInfo(view->m_font.GetQFont()).fixedPitch());
    // As wide as the configuration word's line, which is wider than the frames.
    const std::string decoded =
        " PIC16C84: oscillatore XT, watchdog spento, power-up timer spento, protezione disattivata";
    EXPECT_EQ(view->GetTotalSize(), CSize(int(decoded.size() + 1) * W, 153 * H));
    EXPECT_EQ(view->GetPageSize(), CSize(20 * W, 20 * H));
    EXPECT_EQ(view->GetLineSize(), CSize(W, H));

    Doc()->m_wData[3] = 0xAB12;  // a high byte shows in full
    CDC dc;
    view->OnDraw(&dc);

    struct Section {
        UINT title;
        int words;
        int titleRow;
        int lines;
        const WORD* data;
    };
    const Section sections[] = {
        {IDS_PROGRAM_MEMORY, 1024, 0, 128, Doc()->m_wProgram},
        {IDS_EEPROM_MEMORY, 64, 131, 8, Doc()->m_wData},
        {IDS_ID_WORDS, 4, 142, 1, Doc()->m_wId},
        {IDS_CONFIG_WORD, 1, 146, 1, &Doc()->m_wConfig},
    };
    std::vector<CDC::Text> texts;
    std::vector<CDC::Line> lines;
    for (const Section& s : sections) {
        const int r = s.titleRow;
        texts.push_back({0, int((r + 0.7) * H), LoadResourceString(s.title), RGB(0, 0, 0)});
        texts.push_back({0, (r + 2) * H, LoadResourceString(IDS_DUMP_HEADER), RGB(255, 0, 0)});
        for (int i = 0; i < s.words; i += 8) {
            const int y = (r + 3 + i / 8) * H;
            texts.push_back({0, y, CString::Formatted(" %04X", i), RGB(0, 0, 255)});
            CString values;
            for (int j = i; j < i + 8 && j < s.words; ++j)
                values += CString::Formatted(" %04X", s.data[j]);
            texts.push_back({5 * W, y, values, RGB(0, 0, 0)});
        }
        const int x0 = W / 2, x1 = T + W / 2, xs = int(W * 5.5);
        const int y0 = (r + 2) * H, yh = (r + 3) * H, y1 = (r + 3 + s.lines) * H;
        lines.insert(lines.end(), {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0},
                                   {x0, yh, x1, yh}, {xs, y0, xs, y1}});
    }
    // Then the configuration word in words, for the default part.
    texts.push_back({0, 151 * H, CString(decoded), RGB(0, 0, 0)});
    EXPECT_EQ(dc.m_texts, texts);
    EXPECT_EQ(dc.m_lines, lines);
    // Spot checks of what the table above builds.
    EXPECT_EQ(dc.m_texts[2 + 2 * 127].text.str(), " 03F8");
    EXPECT_EQ(dc.m_texts[2 + 2 * 128 + 2 + 1].text.str().substr(15, 5), " AB12");
    EXPECT_EQ(dc.m_texts[dc.m_texts.size() - 2].text.str(), " 3FF1");
}

// On a dark theme the dump takes the theme's colours, not black and blue
// on a forced white panel.
TEST_F(MainFrameTest, OnADarkThemeTheDumpTakesThePalettesColours)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    QWidget* widget = View()->GetWidget();
    QPalette dark = widget->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Link, QColor(120, 170, 255));
    widget->setPalette(dark);
    CDC dc;
    View()->OnDraw(&dc);
    ASSERT_GE(dc.m_texts.size(), 4u);
    EXPECT_EQ(dc.m_texts[0].color, RGB(230, 230, 230)) << "title";
    EXPECT_EQ(dc.m_texts[1].color, RGB(255, 110, 110)) << "header, lighter on dark";
    EXPECT_EQ(dc.m_texts[2].color, RGB(120, 170, 255)) << "label";
    EXPECT_EQ(dc.m_texts[3].color, RGB(230, 230, 230)) << "values";
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->viewport()->palette().color(QPalette::Base), QColor(30, 30, 30)) << "no forced white panel";
}

// A 1024 x 768 screen at scale 2 gives 512 x 384: the window fits in it.
TEST_F(MainFrameTest, TheWindowFitsASmallScreen)
{
    ASSERT_TRUE(Start());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = Frame()->GetMainWindow()->size();
    EXPECT_LE(size.width(), area.width());
    EXPECT_LE(size.height(), area.height());
    EXPECT_LE(Frame()->GetMainWindow()->minimumSizeHint().width(), 512);
    EXPECT_LE(Frame()->GetMainWindow()->minimumSizeHint().height(), 384);
}

TEST_F(MainFrameTest, DrawSectionWithNoWordsFramesTheHeaderAlone)
{
    ASSERT_TRUE(Start());
    CNorvikView* view = View();
    const int W = view->m_nCharWidth, H = view->m_nLineHeight, T = view->m_nTextWidth;
    CDC dc;
    EXPECT_EQ(view->DrawSection(&dc, nullptr, 10, 0, IDS_ID_WORDS), 13);
    ASSERT_EQ(dc.m_texts.size(), 2u);
    EXPECT_EQ(dc.m_lines.back(), (CDC::Line{int(W * 5.5), 12 * H, int(W * 5.5), 13 * H}));
    EXPECT_EQ(dc.m_lines[1], (CDC::Line{T + W / 2, 12 * H, T + W / 2, 13 * H}));
}

TEST_F(MainFrameTest, ScrollBarsOnlyWhereTheWindowIsSmallerAndPaintsShiftByThePosition)
{
    ASSERT_TRUE(Start());
    CNorvikView* view = View();
    QAbstractScrollArea* area = view->GetScrollArea();
    const CSize total = view->GetTotalSize();
    QMainWindow* w = Frame()->GetMainWindow();
    // The view takes the keyboard focus, from the start: the keys scroll it.
    EXPECT_EQ(view->GetWidget()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(w->focusWidget(), view->GetWidget());

    // Wide enough, too short: only the vertical bar, line and page steps as set.
    w->resize(total.cx + 200, 300);
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->verticalScrollBar()->singleStep(), view->m_nLineHeight);
    EXPECT_EQ(area->verticalScrollBar()->pageStep(), 20 * view->m_nLineHeight);

    view->ScrollToPosition({0, 10 * view->m_nLineHeight});
    area->viewport()->repaint();
    ASSERT_TRUE(view->GetLastPaint());
    EXPECT_EQ(view->GetLastPaint()->GetViewportOrg(), (CPoint{0, -10 * view->m_nLineHeight}));
    EXPECT_EQ(view->GetLastPaint()->m_texts.front().y, int(0.7 * view->m_nLineHeight));  // dump coordinates

    // Large enough for the whole dump: no bars, the dump at the top left.
    w->resize(total.cx + 200, total.cy + 300);
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->GetScrollPosition(), (CPoint{0, 0}));
}

TEST_F(MainFrameTest, PageKeysArrowsHomeAndEndScrollTheView)
{
    ASSERT_TRUE(Start());
    CNorvikView* view = View();
    QMainWindow* w = Frame()->GetMainWindow();
    w->resize(300, 300);  // smaller than the dump both ways: both bars
    QApplication::processEvents();
    QAbstractScrollArea* area = view->GetScrollArea();
    const int W = view->m_nCharWidth, H = view->m_nLineHeight;
    const int bottom = area->verticalScrollBar()->maximum(), right = area->horizontalScrollBar()->maximum();
    ASSERT_GT(bottom, 60 * H);
    ASSERT_GT(right, 4 * W);

    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        CPoint from, to;
    };
    const Row rows[] = {
        {Qt::Key_PageDown, Qt::NoModifier, {0, 0}, {0, 20 * H}},
        {Qt::Key_PageUp, Qt::NoModifier, {0, 50 * H}, {0, 30 * H}},
        {Qt::Key_PageUp, Qt::NoModifier, {0, 5 * H}, {0, 0}},  // no further than the top
        {Qt::Key_Down, Qt::NoModifier, {0, 0}, {0, H}},
        {Qt::Key_Up, Qt::NoModifier, {0, 3 * H}, {0, 2 * H}},
        {Qt::Key_Up, Qt::NoModifier, {0, 0}, {0, 0}},
        {Qt::Key_Right, Qt::NoModifier, {0, 0}, {W, 0}},
        {Qt::Key_Left, Qt::NoModifier, {2 * W, 4 * H}, {W, 4 * H}},
        {Qt::Key_End, Qt::NoModifier, {W, 0}, {W, bottom}},
        {Qt::Key_Home, Qt::NoModifier, {2 * W, 40 * H}, {0, 0}},
        {Qt::Key_End, Qt::ControlModifier, {0, 0}, {0, bottom}},
        {Qt::Key_Home, Qt::ControlModifier, {W, bottom}, {0, 0}},
        {Qt::Key_End, Qt::KeypadModifier, {0, 0}, {0, bottom}},
    };
    for (const Row& r : rows) {
        view->ScrollToPosition(r.from);
        QTest::keyClick(view->GetWidget(), r.key, r.mods);
        EXPECT_EQ(view->GetScrollPosition(), r.to) << QKeySequence(int(r.mods) | r.key).toString().toStdString();
    }
    // A paint after a key draws the dump at the new position.
    view->ScrollToPosition({0, 0});
    QTest::keyClick(view->GetWidget(), Qt::Key_PageDown);
    area->viewport()->repaint();
    ASSERT_TRUE(view->GetLastPaint());
    EXPECT_EQ(view->GetLastPaint()->GetViewportOrg(), (CPoint{0, -20 * H}));
}

TEST_F(MainFrameTest, UpdateAllViewsRepaintsTheView)
{
    ASSERT_TRUE(Start());
    QApplication::processEvents();
    Doc()->m_wProgram[0] = 0x0042;
    Doc()->UpdateAllViews(nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(View()->GetLastPaint());
    EXPECT_EQ(View()->GetLastPaint()->m_texts[3].text.str().substr(0, 5), " 0042");
}

// "Verifica..." after a write of the sample with two words of the image
// changed since: the compare window lists them, and a double click on a
// row scrolls the dump to its word and marks it. "Verifica dopo la
// scrittura" is kept in the settings from one write to the next.
TEST_F(MainFrameTest, TheCompareWindowShowsADifferenceInTheDumpAndTheWriteKeepsItsVerifyChoice)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    QMainWindow* w = Frame()->GetMainWindow();
    w->resize(420, 320);  // a few rows of the dump: the words are out of sight
    QApplication::processEvents();
    MessageBoxRecorder boxes;
    const std::vector<bool> verifyAfterShown = [&] {
        std::vector<bool> shown;
        for (const bool tick : {true, false}) {
            const CScriptedDialog scripted = OnNextDialog([&](QDialog& d) {
                CDialog& dlg = *fw::DialogOf(&d);
                auto* box = qobject_cast<QCheckBox*>(Control(dlg, IDC_VERIFY_AFTER));
                shown.push_back(box->isChecked());
                if (tick)
                    QTest::mouseClick(box, Qt::LeftButton);
                QTest::mouseClick(Control(dlg, IDOK), Qt::LeftButton);
            });
            Doc()->OnWrite();
        }
        return shown;
    }();
    EXPECT_EQ(verifyAfterShown, (std::vector<bool>{false, true}));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text.str(), "Words scritte: 0;\r\nWords immutate: 1093.\r\n\r\nIl chip corrisponde a "
                                         "blink.hex.");

    Doc()->m_wProgram[0x203] = 0x1234;
    Doc()->m_wData[0x0A] = 0x0012;
    {
        const CScriptedDialog scripted = OnNextDialog(
            [](QDialog& d) { QTest::mouseClick(Control(*fw::DialogOf(&d), IDOK), Qt::LeftButton); });
        Doc()->OnVerify();
    }
    EXPECT_EQ(boxes.boxes.back().text.str(), "Il chip differisce da blink.hex in 2 words.");
    QDialog* list = CompareWindow();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->parentWidget(), w) << "it belongs to the main window";
    EXPECT_TRUE(list->isVisible());
    auto* table = list->findChild<QTableWidget*>("differences");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_FALSE(table->accessibleName().isEmpty());

    CNorvikView* view = View();
    const int W = view->m_nCharWidth, H = view->m_nLineHeight;
    const struct {
        int row;
        const char* address;
        CPoint word;    // the word's place in the dump
        CPoint scroll;  // three rows above it
        const char* value;
    } rows[] = {
        // Program word 0x203: line 64 (0x200) after the title, blank row and header; column 3.
        {0, "0x0203", {21 * W, 67 * H}, {0, 64 * H}, "1234"},
        // EEPROM byte 0x0A: the EEPROM's title at row 131 (128 + 3), line 1, column 2.
        {1, "0x0A", {16 * W, 135 * H}, {0, 132 * H}, "0012"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.address);
        EXPECT_EQ(table->item(r.row, 1)->text().toStdString(), r.address);
        const QRect cell = table->visualItemRect(table->item(r.row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(view->GetScrollPosition(), r.scroll);
        CDC dc;
        view->OnDraw(&dc);
        const auto marked = std::find_if(dc.m_texts.begin(), dc.m_texts.end(), [&](const CDC::Text& t) {
            return t.x == r.word.x && t.y == r.word.y && t.text.str() == r.value;
        });
        ASSERT_NE(marked, dc.m_texts.end()) << "the word drawn on its own";
        EXPECT_EQ(marked->color, RGB(w->palette().color(QPalette::Highlight).red(),
                                     w->palette().color(QPalette::Highlight).green(),
                                     w->palette().color(QPalette::Highlight).blue()));
        // Its line keeps the place empty, so that the word is not drawn twice.
        const auto line = std::find_if(dc.m_texts.begin(), dc.m_texts.end(),
                                       [&](const CDC::Text& t) { return t.x == 5 * W && t.y == r.word.y; });
        ASSERT_NE(line, dc.m_texts.end());
        EXPECT_EQ(line->text.str().find(r.value), std::string::npos) << line->text;
    }
    // With the window open, the next command's dialog takes its clicks.
    {
        const size_t before = boxes.boxes.size();
        const CScriptedDialog scripted = OnNextDialog(
            [](QDialog& d) { QTest::mouseClick(Control(*fw::DialogOf(&d), IDOK), Qt::LeftButton); });
        Doc()->OnBlankCheck();
        ASSERT_EQ(boxes.boxes.size(), before + 1);
        EXPECT_EQ(boxes.boxes.back().text.str(), "Il chip non e` vergine: 25 words non sono cancellate.");
        ASSERT_TRUE(CompareWindow());
        EXPECT_EQ(CompareWindow()->windowTitle().toStdString(), "Controllo vuoto: word scritte") << "in place of the verify's";
    }
    // A change of the image takes the mark away.
    Doc()->UpdateAllViews(nullptr);
    CDC dc;
    view->OnDraw(&dc);
    EXPECT_EQ(std::count_if(dc.m_texts.begin(), dc.m_texts.end(), [](const CDC::Text& t) { return t.text.str() == "0012"; }),
              0);
    CompareWindow()->close();
}

// ---------------------------------------------------------------- documents

// Qt's file dialog itself: where Open and Save As start, what is kept in
// the settings across a restart, and its window.
TEST_F(MainFrameTest, OpenAndSaveAsStartInTheLastFolderUsedKeptInTheSettings)
{
    const QString conf = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Marwen Corporation/Norvik.conf";
    const QString folder = TempPath("images");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/blink.hex";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(kSample), file));
    const fw::ScopedHook<fw::SetPromptFileNameHandler> real(fw::QtPromptFileName);

    // A dialog up: its folder, then `act` on it.
    auto onDialog = [](QString& seen, std::function<void(QFileDialog&)> act) {
        return OnNextDialog([&seen, act](QDialog& w) {
            auto* dialog = qobject_cast<QFileDialog*>(&w);
            ASSERT_TRUE(dialog);
            seen = dialog->directory().absolutePath();
            act(*dialog);
        });
    };
    auto cancel = [](QFileDialog& d) { d.reject(); };

    ASSERT_TRUE(Start());
    QString seen;
    auto ran = onDialog(seen, [&](QFileDialog& d) {
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
        d.selectFile(file);
        static_cast<QDialog&>(d).accept();  // QFileDialog::accept, as its Open button
    });
    app->OnFileOpen();
    ASSERT_TRUE(*ran);
    EXPECT_EQ(Doc()->GetPathName().str(), file.toStdString());
    EXPECT_EQ(QSettings(conf, QSettings::IniFormat).value("lastFolder").toString().toStdString(),
              folder.toStdString());
    {
        QFile ini(conf);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("[General]\nlastFolder=")) << "[General] lastFolder=";
    }

    ran = onDialog(seen, cancel);
    app->OnFileOpen();
    ASSERT_TRUE(*ran);
    EXPECT_EQ(seen.toStdString(), folder.toStdString()) << "Open";

    // After a restart, for a new document's Save As too.
    Stop();
    ASSERT_TRUE(Start());
    ran = onDialog(seen, cancel);
    Doc()->OnFileSaveAs();
    ASSERT_TRUE(*ran);
    EXPECT_EQ(seen.toStdString(), folder.toStdString()) << "Save As";

    // A folder that has gone is not offered: the dialog starts where Qt starts it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ran = onDialog(seen, cancel);
    app->OnFileOpen();
    ASSERT_TRUE(*ran);
    EXPECT_NE(seen.toStdString(), folder.toStdString());
}

// The dialog's entries are named from their names alone: a file whose name
// says nothing reads as unknown whatever it holds, as reading it to guess
// could wait for ever (/proc/kmsg does).
TEST_F(MainFrameTest, TheFileDialogNeverReadsAFileToNameItsType)
{
    const QString folder = TempPath("kinds");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("script", "#!/bin/sh\necho hi\n");
    write("document", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    write("empty", "");
    write("image.hex", ":00000001FF\n");
    ASSERT_TRUE(Start());
    const fw::ScopedHook<fw::SetPromptFileNameHandler> real(fw::QtPromptFileName);
    const QMimeDatabase mime;
    ASSERT_EQ(mime.mimeTypeForFile(folder + "/script").name().toStdString(), "application/x-shellscript")
        << "Qt's own guess reads the contents";
    std::map<std::string, std::string> types;
    const auto ran = OnNextDialog([&](QDialog& w) {
        auto* dialog = qobject_cast<QFileDialog*>(&w);
        ASSERT_TRUE(dialog);
        QAbstractFileIconProvider* icons = dialog->iconProvider();
        ASSERT_TRUE(icons);
        for (const char* name : {"script", "document", "empty", "image.hex"})
            types[name] = icons->type(QFileInfo(folder + '/' + name)).toStdString();
        EXPECT_FALSE(icons->icon(QFileInfo(folder + "/script")).isNull());
        types["folder"] = icons->type(QFileInfo(folder)).toStdString();
        dialog->reject();
    });
    app->OnFileOpen();
    ASSERT_TRUE(*ran);
    const std::string unknown = mime.mimeTypeForName("application/octet-stream").comment().toStdString();
    EXPECT_EQ(types["script"], unknown);
    EXPECT_EQ(types["document"], unknown);
    EXPECT_EQ(types["empty"], unknown);
    EXPECT_NE(types["image.hex"], unknown) << "a known extension still names the type";
    EXPECT_NE(types["folder"], unknown);
}

TEST_F(MainFrameTest, SaveAsAddsTheExtensionAndSaveWritesTheSameFileAgain)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    nextFileName = TempPath("copy").toStdString();
    Frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(prompts[0].open);
    EXPECT_EQ(prompts[0].filterExt.str(), ".hex");
    const std::string saved = TempPath("copy.hex").toStdString();
    EXPECT_EQ(Title(), "copy.hex - Velmora");
    EXPECT_EQ(Doc()->GetPathName().str(), saved);
    const std::string bytes = ReadWholeFile(saved);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 140);

    Doc()->m_wConfig = 0x0001;
    Doc()->SetModifiedFlag();
    Frame()->ExecuteCommand(ID_FILE_SAVE);  // no dialog: the document has its file
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_NE(ReadWholeFile(saved), bytes);
}

TEST_F(MainFrameTest, TheSaveQuestionsAnswersDecideWhetherNewGoesAhead)
{
    ASSERT_TRUE(Start());
    const std::string target = TempPath("kept.hex").toStdString();
    struct Row {
        int answer;
        bool replaced;
        bool saved;
    };
    for (const Row& row : {Row{IDCANCEL, false, false}, Row{IDNO, true, false}, Row{IDYES, true, true}}) {
        Doc()->m_wProgram[7] = 0x0777;
        Doc()->SetModifiedFlag();
        nextFileName = target;
        MessageBoxRecorder boxes(row.answer);
        Frame()->ExecuteCommand(ID_FILE_NEW);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.str(), "Salvare le modifiche a Senza nome?");
        EXPECT_EQ(Doc()->m_wProgram[7] == 0x3FFF, row.replaced) << row.answer;
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(target)), row.saved) << row.answer;
    }
}

TEST_F(MainFrameTest, ExitAndTheCloseBoxAskFirstAndStayOnCancel)
{
    ASSERT_TRUE(Start());
    QMainWindow* w = Frame()->GetMainWindow();
    Doc()->SetModifiedFlag();
    {
        MessageBoxRecorder boxes(IDCANCEL);
        Frame()->ExecuteCommand(ID_APP_EXIT);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(w->isVisible());
        w->close();  // the close box
        EXPECT_EQ(boxes.boxes.size(), 2u);
        EXPECT_TRUE(w->isVisible());
    }
    {
        MessageBoxRecorder boxes(IDNO);
        w->close();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_FALSE(w->isVisible());
    }
    w->show();
    MessageBoxRecorder boxes(IDNO);
    Frame()->ExecuteCommand(ID_APP_EXIT);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainFrameTest, RecentFilesKeepTheNewestFourAcrossARestartAndDropAMissingOne)
{
    ASSERT_TRUE(Start());
    const std::string sample = ReadWholeFile(kSample);
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(TempPath(CString::Formatted("f%d.hex", i)).toStdString());
        WriteWholeFile(files.back(), sample);
        ASSERT_TRUE(app->OpenDocumentFile(files.back().c_str()));
    }
    Stop();

    ASSERT_TRUE(Start());
    QMenu* file = Frame()->GetMenus()[0];
    Frame()->UpdateMenu(file);
    std::vector<std::string> shown;
    for (UINT id = ID_FILE_MRU_FILE1; id < ID_FILE_MRU_FILE1 + 6; ++id)
        if (QAction* a = Frame()->FindMenuItem(id)) {
            shown.push_back(a->text().toStdString());
            EXPECT_TRUE(a->isEnabled());
            EXPECT_EQ(a->statusTip().toStdString(), "Apre questo documento");
        }
    ASSERT_EQ(shown.size(), 4u);
    for (int i = 0; i < 4; ++i)  // newest first
        EXPECT_NE(shown[size_t(i)].find(CString::Formatted("f%d.hex", 4 - i).str()), std::string::npos) << shown[size_t(i)];
    EXPECT_EQ(shown[0].substr(0, 3), "&1 ");

    // Entry 2 (f3) has gone: reported, dropped, the document unchanged.
    std::remove(files[3].c_str());
    MessageBoxRecorder boxes;
    Frame()->ExecuteCommand(ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.str().find("f3.hex"), std::string::npos);
    EXPECT_EQ(Title(), "Senza nome - Velmora");
    ASSERT_EQ(app->GetRecentFileList()->Files().size(), 3u);
    // Entry 1 opens.
    Frame()->ExecuteCommand(ID_FILE_MRU_FILE1);
    EXPECT_EQ(Title(), "f4.hex - Velmora");
    Frame()->UpdateMenu(file);
    EXPECT_FALSE(Frame()->FindMenuItem(ID_FILE_MRU_FILE1 + 3));
}

TEST_F(MainFrameTest, ADroppedFileOpensAfterTheSaveQuestion)
{
    ASSERT_TRUE(Start());
    auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(kSample))});
        QMainWindow* w = Frame()->GetMainWindow();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dropEvent);
        QApplication::processEvents();
    };
    Doc()->SetModifiedFlag();
    {
        MessageBoxRecorder boxes(IDCANCEL);
        drop();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(Title(), "*Senza nome - Velmora");
    }
    MessageBoxRecorder boxes(IDNO);
    drop();
    EXPECT_EQ(Title(), "blink.hex - Velmora");
    EXPECT_TRUE(Doc()->m_bProgramLoaded);
}

// ---------------------------------------------------------------- desktop

TEST_F(MainFrameTest, RegistrationWritesTheEntryTypeAndIconsOnceAndMatchesTheInstalledFiles)
{
    ASSERT_TRUE(Start());
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    const std::string entry = ReadWholeFile((data + "/applications/norvik.desktop").toStdString());
    const std::string package = ReadWholeFile((data + "/mime/packages/norvik.xml").toStdString());
    EXPECT_NE(entry.find("Exec=" + fw::DesktopExec(QCoreApplication::applicationFilePath()).toStdString() + " %f\n"),
              std::string::npos);
    // The installed files are the same but for the program's path.
    std::string installed = ReadWholeFile(SourcePath("app/desktop/norvik.desktop"));
    installed.replace(installed.find("Exec=norvik"), 11,
                      "Exec=" + fw::DesktopExec(QCoreApplication::applicationFilePath()).toStdString());
    EXPECT_EQ(entry, installed);
    EXPECT_EQ(package, ReadWholeFile(SourcePath("app/desktop/norvik.xml")));
    for (const char* icon : {"16x16/apps/norvik.png", "48x48/mimetypes/application-x-norvik.document.png"})
        EXPECT_TRUE(QFileInfo::exists(data + "/icons/hicolor/" + icon)) << icon;
    EXPECT_TRUE(refreshed.contains("update-mime-database"));
    EXPECT_TRUE(refreshed.contains("update-desktop-database"));

    // The next start finds everything in place: nothing written, nothing refreshed.
    const QDateTime before = QFileInfo(data + "/mime/packages/norvik.xml").lastModified();
    Stop();
    refreshed.clear();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_EQ(QFileInfo(data + "/mime/packages/norvik.xml").lastModified(), before);
}

// The program ignores SIGXFSZ for its saves; a refresh tool it starts must
// not inherit that, or a file-size limit would leave it writing a cache cut
// short instead of stopping it.
TEST_F(MainFrameTest, ARefreshToolStartsWithTheDefaultFileSizeSignal)
{
    QTemporaryDir bin;
    const QString tool = bin.filePath("update-mime-database");
    // Its argument is DATA/mime; it leaves its ignored signals in DATA/ignored.
    WriteWholeFile(tool.toStdString(), "#!/bin/sh\n"
                                       "/bin/grep ^SigIgn: /proc/self/status >\"$1/../ignored.tmp\"\n"
                                       "/bin/mv \"$1/../ignored.tmp\" \"$1/../ignored\"\n");
    ASSERT_EQ(chmod(tool.toStdString().c_str(), 0755), 0);
    const ScopedEnv path("PATH", bin.path().toStdString());
    fw::SetRefreshRunner(nullptr);  // the real one: starts what PATH finds
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    fw::ShellRegistration r;
    r.exePath = "/usr/bin/norvik";
    r.appName = "Norvik";
    r.docTypeId = "Norvik.Document";
    r.docTypeName = "Norvik Document";
    r.extension = ".hex";
    fw::RegisterShell(r);
    std::signal(SIGXFSZ, previous);

    // The tool runs detached; its report comes whole, by rename.
    const std::string report = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")).toStdString() + "/ignored";
    for (int i = 0; i < 6000 && !QFileInfo::exists(QString::fromStdString(report)); ++i)
        QThread::msleep(10);
    const std::string line = ReadWholeFile(report);
    ASSERT_EQ(line.substr(0, 8), "SigIgn:\t") << "the tool did not run";
    const unsigned long long ignored = std::stoull(line.substr(8), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
}

TEST(DesktopExec, QuotesWhatTheDesktopEntryRulesReserve)
{
    struct Row {
        const char* path;
        const char* exec;
    };
    for (const Row& row : {Row{"/usr/bin/norvik", "/usr/bin/norvik"},
                           Row{"/home/a b/norvik", "\"/home/a b/norvik\""},
                           Row{"/opt/$x/norvik", "\"/opt/\\\\$x/norvik\""},
                           Row{"/opt/100%/norvik", "/opt/100%%/norvik"}})
        EXPECT_EQ(fw::DesktopExec(row.path).toStdString(), row.exec) << row.path;
}

TEST_F(MainFrameTest, SettingsLiveUnderTheMakerAndApplicationNames)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    Stop();
    const QString conf = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Marwen Corporation/Norvik.conf";
    const std::string text = ReadWholeFile(conf.toStdString());
    EXPECT_NE(text.find("[Recent%20File%20List]"), std::string::npos) << text;
    EXPECT_NE(text.find("File1=" + QFileInfo(QString::fromStdString(kSample)).absoluteFilePath().toStdString()),
              std::string::npos)
        << text;
}

} // namespace

// "Produzione..." opens the production window over the window's port and
// image, one at a time, modal while it is open.
TEST_F(MainFrameTest, ProductionOpensOneWindowOnTheWindowsPort)
{
    ASSERT_TRUE(Start());
    const auto production = [] {
        std::vector<QDialog*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().isEmpty() && w->findChild<QListWidget*>("ports"))
                open.push_back(qobject_cast<QDialog*>(w));
        return open;
    };
    for (int i = 0; i < 2; ++i)
        Frame()->FindMenuItem(ID_INTERFACE_PRODUCTION)->trigger();
    const std::vector<QDialog*> open = production();
    ASSERT_EQ(open.size(), 1u);
    QDialog* window = open[0];
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle().toStdString(), "Produzione");
    EXPECT_TRUE(window->isModal());
    const QListWidget* ports = window->findChild<QListWidget*>("ports");
    ASSERT_EQ(ports->count(), 1);
    EXPECT_EQ(ports->item(0)->text().toStdString(), "sim:clock=virtual");
    window->close();
    QTest::qWait(0);
    EXPECT_TRUE(production().empty());
}

// A screen reader names every control a user reaches with Tab: the main
// window's, and those of each window a command opens, in both languages.
TEST_F(MainFrameTest, EveryControlReachedByTabHasAnAccessibleName)
{
    auto unnamed = [](QWidget* root) {
        std::vector<std::string> missing;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(root) || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            // A spin box's or a list's own editor speaks as part of it.
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                missing.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString());
        }
        return missing;
    };
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Italian");
        const fw::ScopedHook<fw::SetTranslator> language(english ? EnglishText : nullptr);
        ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
        EXPECT_EQ(unnamed(Frame()->GetMainWindow()), std::vector<std::string>{});
        for (UINT id : {ID_INTERFACE_WRITE, ID_INTERFACE_READ, ID_INTERFACE_VERIFY, ID_INTERFACE_BLANK,
                        ID_INTERFACE_ERASE, ID_INTERFACE_SETTINGS, ID_IMAGE_CONFIG}) {
            SCOPED_TRACE(id);
            std::vector<std::string> missing{"not opened"};
            const auto ran = OnNextDialog([&](QDialog& d) {
                missing = unnamed(&d);
                d.reject();
            });
            EXPECT_TRUE(Frame()->ExecuteCommand(id));
            EXPECT_EQ(missing, std::vector<std::string>{});
        }
        // The production window stays open beside the main one.
        EXPECT_TRUE(Frame()->ExecuteCommand(ID_INTERFACE_PRODUCTION));
        QDialog* production = nullptr;
        for (int tries = 0; !production && tries < 200; ++tries) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == (english ? "Production" : "Produzione"))
                    production = qobject_cast<QDialog*>(w);
            if (!production)
                QTest::qWait(10);
        }
        ASSERT_TRUE(production);
        EXPECT_EQ(unnamed(production), std::vector<std::string>{});
        production->close();
        QTest::qWait(0);
        Stop();
    }
}

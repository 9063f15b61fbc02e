// SPDX-License-Identifier: GPL-3.0-or-later
// The application's run as AfxWinMain drives it: the exit status, the end
// processing that stores the recent files, a main window that cannot be
// made failing the start, and the program's own run under a file-size
// limit and ended by a signal mid-save.

#include <csignal>
#include <functional>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "SaveSupport.h"
#include "TestSupport.h"
#include "app/NorvikApp.h"
#include "framework/CWinApp.h"
#include "base/FileSyscalls.h"
#include "desktop/ShellRegistration.h"
#include "resources/Resource.h"
#include "ui/NorvikDoc.h"

namespace {

class TestApp : public CWinApp {
public:
    std::function<BOOL(TestApp&)> init;
    bool exited = false;
    BOOL InitInstance() override { return init(*this); }
    int ExitInstance() override
    {
        exited = true;
        return CWinApp::ExitInstance();
    }
};

// A frame whose bars cannot be made.
class CFailingFrame : public CFrameWnd {
public:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        CFrameWnd::OnCreate(cs);
        return -1;
    }
};

// A document that refuses to start.
class CRefusingDoc : public CNorvikDoc {
public:
    BOOL OnNewDocument() override { return FALSE; }
};

class CBlankView : public CView {
public:
    void OnDraw(CDC*) override {}
};

class WinAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallNorvikResources();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }
    int Run(TestApp& /*app: the one AfxGetApp finds*/)
    {
        char name[] = "norvik";
        char* argv[] = {name, nullptr};
        return AfxWinMain(1, argv);
    }
    QTemporaryDir m_home;
};

TEST_F(WinAppTest, ExitStatusIsOneWhenInitInstanceFailsAndZeroAfterARun)
{
    {
        TestApp app;
        app.init = [](TestApp&) { return FALSE; };
        EXPECT_EQ(Run(app), 1);
        EXPECT_TRUE(app.exited);
    }
    TestApp app;
    app.init = [](TestApp& a) {
        a.SetRegistryKey("Marwen Corporation");
        a.LoadStdProfileSettings(4);
        a.AddToRecentFileList("/tmp/kept.hex");
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return TRUE;
    };
    EXPECT_EQ(Run(app), 0);
    EXPECT_TRUE(app.exited);
    const std::string conf = ReadWholeFile(m_home.path().toStdString() + "/Marwen Corporation/Norvik.conf");
    EXPECT_NE(conf.find("File1=/tmp/kept.hex"), std::string::npos) << conf;
}

// Whatever fails, New leaves no window behind that the start could go on with.
TEST_F(WinAppTest, AMainWindowOrDocumentThatCannotBeMadeFailsTheShellCommand)
{
    const struct {
        const char* what;
        DocumentFactory doc;
        FrameFactory frame;
    } cases[] = {
        {"the frame's bars cannot be made", MakeNew<CNorvikDoc>(), MakeNew<CFailingFrame>()},
        {"the new document refuses to start", MakeNew<CRefusingDoc>(), MakeNew<CFrameWnd>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        BOOL processed = TRUE;
        app.init = [&](TestApp& a) {
            a.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, c.doc, c.frame, MakeNew<CBlankView>()));
            CCommandLineInfo info;
            processed = a.ProcessShellCommand(info);
            return processed;
        };
        EXPECT_EQ(Run(app), 1);
        EXPECT_FALSE(processed);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
    }
}

// The program itself, started on FILE as `norvik FILE` is, then: the image
// changed and Ctrl+S pressed, once the window is up.
class CSavingApp : public CNorvikApp {
public:
    BOOL InitInstance() override
    {
        if (!CNorvikApp::InitInstance())
            return FALSE;
        QTimer::singleShot(0, [this] {
            report = PressCtrlS();
            QCoreApplication::exit(0);
        });
        return TRUE;
    }
    std::string PressCtrlS()
    {
        auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
        auto* doc = frame ? dynamic_cast<CNorvikDoc*>(frame->GetActiveDocument()) : nullptr;
        if (!doc)
            return "no window";
        QMainWindow* w = frame->GetMainWindow();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return "the window never became active";
        doc->m_wProgram[0] = 0x0123;
        doc->SetModifiedFlag();
        MessageBoxRecorder boxes;
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        std::string r = doc->IsModified() ? "unsaved:" : "saved:";
        for (const auto& box : boxes.boxes)
            r += " " + box.text.str();
        return r;
    }
    std::string report = "not started";
};

// Runs the program on `image` in this process (a forked child of the test),
// with the signals as a shell leaves them; `prepare` runs first. Returns
// AfxWinMain's status and what Ctrl+S did.
std::string RunTheProgramAndSave(const std::string& image, const std::function<void()>& prepare = {})
{
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGXFSZ})
        StartedWith(sig);
    qputenv("NORVIK_PORT", "sim:clock=virtual");
    fw::SetRefreshRunner([](const QString&, const QStringList&) {});  // no desktop tools started
    if (prepare)
        prepare();
    CSavingApp app;
    std::string name = "norvik", file = image;
    char* argv[] = {name.data(), file.data(), nullptr};
    const int status = AfxWinMain(2, argv);
    return "status " + std::to_string(status) + ", " + app.report;
}

} // namespace

// Under a file-size limit smaller than the desktop entry, the program starts
// (the entry is simply not written); Ctrl+S then tells the limit, leaves the
// old file byte for byte and no temporary file, and the work unsaved.
TEST_F(WinAppTest, UnderAFileSizeLimitTheProgramStartsAndCtrlSReportsTheFailedSave)
{
    QTemporaryDir dir;
    const std::string image = dir.filePath("image.hex").toStdString();
    WriteWholeFile(image, ReadWholeFile(SourcePath("examples/blink.hex")));
    const std::string old = ReadWholeFile(image);
    const rlim_t limit = 100;  // the entry is some 200 bytes, the image over 5000
    const ChildEnd end = RunInChild([&] {
        return RunTheProgramAndSave(image, [limit] {
            const rlimit small{limit, limit};
            setrlimit(RLIMIT_FSIZE, &small);
        });
    });
    EXPECT_EQ(DescribeEnd(end.status), "exit 0") << "not killed by SIGXFSZ: " << end.report;
    EXPECT_EQ(end.report, "status 0, unsaved: Impossibile salvare il documento " + image +
                              ": superato il limite di dimensione dei file. Il file esistente non e` stato "
                              "modificato.");
    EXPECT_EQ(ReadWholeFile(image), old) << "the old file, byte for byte";
    EXPECT_EQ(CountEntries(dir.path().toStdString()), 1) << "no temporary file left";
    // The registration met the limit: what did not fit is not there, cut
    // short or as a temporary file.
    const std::string data = m_home.path().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(data + "/applications/norvik.desktop")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(data + "/mime/packages/norvik.xml")));
    for (const auto& f : std::filesystem::recursive_directory_iterator(data)) {
        if (!f.is_regular_file())
            continue;
        EXPECT_LT(f.file_size(), limit) << f.path() << " cut short at the limit";
        EXPECT_NE(f.path().filename().string().front(), '.') << f.path();
    }
}

namespace {

Handshake* g_handshake = nullptr;
const FileSyscalls g_realFileCalls = FileSys();

} // namespace

// A signal that ends the program while Ctrl+S saves (the session's SIGHUP at
// logout, a kill's SIGTERM) leaves the old file and no temporary file.
TEST_F(WinAppTest, ASignalThatEndsTheProgramMidSaveLeavesNoTemporaryFile)
{
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        QTemporaryDir dir;
        const std::string image = dir.filePath("image.hex").toStdString();
        WriteWholeFile(image, ReadWholeFile(SourcePath("examples/blink.hex")));
        const std::string old = ReadWholeFile(image);
        Handshake handshake;
        g_handshake = &handshake;
        bool reached = false;
        const ChildEnd end = RunInChild(
            [&] {
                FileSyscalls calls = FileSys();
                calls.Rename = [](const char* from, const char* to) {
                    g_handshake->Reached();
                    return g_realFileCalls.Rename(from, to);
                };
                CFileSyscallsGuard guard(calls);
                return RunTheProgramAndSave(image);
            },
            [&](pid_t child) {
                reached = handshake.WaitUntilReached();
                ::kill(child, sig);
                handshake.Release();
            });
        EXPECT_TRUE(reached) << "the save got to its rename: " << end.report;
        EXPECT_EQ(DescribeEnd(end.status), "signal " + std::to_string(sig)) << end.report;
        EXPECT_EQ(ReadWholeFile(image), old) << "the old file, byte for byte";
        EXPECT_EQ(CountEntries(dir.path().toStdString()), 1) << "no temporary file left";
    }
    g_handshake = nullptr;
}


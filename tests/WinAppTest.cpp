// The application's run as AfxWinMain drives it: the exit status, the end
// processing that stores the recent files, and a main window that cannot be
// made failing the start.

#include <functional>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "resources/Resource.h"
#include "framework/CWinApp.h"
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
    DECLARE_DYNCREATE(CFailingFrame)

public:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        CFrameWnd::OnCreate(cs);
        return -1;
    }
};
IMPLEMENT_DYNCREATE(CFailingFrame, CFrameWnd)

// A document that refuses to start.
class CRefusingDoc : public CNorvikDoc {
    DECLARE_DYNCREATE(CRefusingDoc)

public:
    BOOL OnNewDocument() override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CRefusingDoc, CNorvikDoc)

class CBlankView : public CView {
    DECLARE_DYNCREATE(CBlankView)

public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBlankView, CView)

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
        const CRuntimeClass* doc;
        const CRuntimeClass* frame;
    } cases[] = {
        {"the frame's bars cannot be made", RUNTIME_CLASS(CNorvikDoc), RUNTIME_CLASS(CFailingFrame)},
        {"the new document refuses to start", RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CFrameWnd)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        BOOL processed = TRUE;
        app.init = [&](TestApp& a) {
            a.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, c.doc, c.frame, RUNTIME_CLASS(CBlankView)));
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

} // namespace

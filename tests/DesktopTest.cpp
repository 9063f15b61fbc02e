// SPDX-License-Identifier: GPL-3.0-or-later
// The program's place on the desktop: when a start registers it for the
// user (a build tree, an installed prefix, the [Shell] register key), what
// `norvik --unregister` removes, and the options the program answers
// without a display and without the port.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/NorvikApp.h"
#include "base/Clock.h"
#include "desktop/ShellRegistration.h"
#include "resources/Resource.h"

namespace {

const QString kEntry = QStringLiteral("applications/norvik.desktop");
const QString kRecord = QStringLiteral("norvik/registration.sha256");

// Every file under `dir`, relative to it, sorted.
QStringList FilesUnder(const QString& dir)
{
    QStringList files;
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteWholeFile(path.toStdString(), bytes.toStdString());
}

// A home of its own (settings, data, the directories the desktop searches),
// and starts of the program in it.
class DesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        fw::InitGui();
        m_prevRunner = fw::SetRefreshRunner([this](const QString& tool, const QStringList&) { refreshed << tool; });
    }
    void TearDown() override
    {
        fw::SetRefreshRunner(m_prevRunner);
        fw::SetVirtualClock(false);
    }

    QString Path(const QString& relative) const { return m_home.path() + '/' + relative; }
    QString Config() const { return Path("config"); }

    // Sets the key [Shell] register; empty: removes it.
    void SetRegisterKey(const QString& value) const
    {
        QSettings settings(Config() + "/Marwen Corporation/Norvik.conf", QSettings::IniFormat);
        if (value.isEmpty())
            settings.remove("Shell/register");
        else
            settings.setValue("Shell/register", value);
    }

    // One start and end of the program as the executable `exe` (empty: this
    // test program, in the build tree), on the simulated programmer.
    void StartAndStop(const QString& exe)
    {
        ScopedEnv port("NORVIK_PORT", "sim:clock=virtual");
        char name[] = "norvik";
        char* argv[] = {name, nullptr};
        CNorvikApp app;
        app.m_argc = 1;
        app.m_argv = argv;
        if (!exe.isEmpty())
            app.m_strExeName = CString(exe);
        ASSERT_TRUE(app.InitInstance());
        app.ExitInstance();
    }

    // An installed program: PREFIX/bin/norvik and, with `entry`, the
    // installed desktop entry in PREFIX/share/applications.
    QString InstallInto(const QString& prefix, bool entry) const
    {
        WriteFile(prefix + "/bin/norvik", "");
        if (entry)
            WriteFile(prefix + "/share/" + kEntry, QByteArray::fromStdString(ReadWholeFile(SourcePath("app/desktop/norvik.desktop"))));
        return prefix + "/bin/norvik";
    }

    QStringList refreshed;

private:
    QTemporaryDir m_home;
    fw::RefreshRunner m_prevRunner;
};

TEST_F(DesktopTest, AStartRegistersForTheUserOnlyWhereTheDesktopDoesNotFindTheProgram)
{
    enum Exe { BuildTree, Prefix, DataHomePrefix };
    const struct {
        const char* what;
        Exe exe;
        bool entry;     // the prefix holds its desktop entry
        bool searched;  // the prefix's share is in XDG_DATA_DIRS
        const char* key;
        bool registers;
    } cases[] = {
        {"a build tree", BuildTree, false, false, "", true},
        {"a build tree, register=never", BuildTree, false, false, "never", false},
        {"a build tree, a bad key counts as auto", BuildTree, false, false, "sometimes", true},
        {"installed with its entry", Prefix, true, true, "", false},
        {"installed with its entry, register=auto", Prefix, true, true, "auto", false},
        {"installed with its entry, register=always", Prefix, true, true, "always", true},
        {"installed in a prefix the desktop does not search", Prefix, true, false, "", true},
        {"installed without its entry", Prefix, false, true, "", true},
        {"installed into ~/.local, whose share is the data home", DataHomePrefix, true, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString prefix = root.path() + "/opt/norvik";
        const QString home = root.path() + "/home/.local";
        const QString data = c.exe == DataHomePrefix ? home + "/share" : root.path() + "/data";
        ScopedEnv dataHome("XDG_DATA_HOME", data.toStdString());
        ScopedEnv config("XDG_CONFIG_HOME", Config().toStdString());
        ScopedEnv dataDirs("XDG_DATA_DIRS", ((c.searched ? prefix + "/share:" : QString()) + root.path() + "/usr/share").toStdString());
        QString exe;
        if (c.exe == Prefix)
            exe = InstallInto(prefix, c.entry);
        else if (c.exe == DataHomePrefix)
            exe = InstallInto(home, c.entry);
        SetRegisterKey(c.key);
        const QStringList before = FilesUnder(data);
        refreshed.clear();

        testing::internal::CaptureStderr();
        StartAndStop(exe);
        const std::string err = testing::internal::GetCapturedStderr();

        const bool warned = err.find("[Shell] register=sometimes in ") != std::string::npos;
        EXPECT_EQ(warned, std::string(c.key) == "sometimes") << err;
        if (c.registers) {
            const QString program = exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
            const std::string entry = ReadWholeFile((data + '/' + kEntry).toStdString());
            EXPECT_NE(entry.find("\nExec=" + fw::DesktopExec(program).toStdString() + " %f\n"), std::string::npos) << entry;
            EXPECT_TRUE(FilesUnder(data).contains(kRecord));
            EXPECT_TRUE(refreshed.contains("update-desktop-database"));
        } else {
            EXPECT_EQ(FilesUnder(data), before);
            EXPECT_TRUE(refreshed.isEmpty()) << refreshed.join(' ').toStdString();
        }
    }
}

// Installed into ~/.local by a registration of its own (register=always),
// the program still keeps that registration up to date on its own.
TEST_F(DesktopTest, ItsOwnRegistrationInTheDataHomeIsNoInstallation)
{
    const QString home = Path("home/.local");
    ScopedEnv dataHome("XDG_DATA_HOME", (home + "/share").toStdString());
    ScopedEnv config("XDG_CONFIG_HOME", Config().toStdString());
    const QString exe = InstallInto(home, false);
    SetRegisterKey("always");
    StartAndStop(exe);
    const QString icon = home + "/share/icons/hicolor/16x16/apps/norvik.png";
    ASSERT_TRUE(QFile::remove(icon));

    SetRegisterKey("auto");
    StartAndStop(exe);
    EXPECT_TRUE(QFileInfo::exists(icon));
}

TEST_F(DesktopTest, TheRegistrationWritesEveryIconSizeAndItsRecord)
{
    ScopedEnv dataHome("XDG_DATA_HOME", Path("data").toStdString());
    ScopedEnv config("XDG_CONFIG_HOME", Config().toStdString());
    StartAndStop(QString());
    QStringList expected = {kEntry, "mime/packages/norvik.xml", kRecord};
    for (int size : {16, 32, 48, 64, 128}) {
        expected << QStringLiteral("icons/hicolor/%1x%1/apps/norvik.png").arg(size);
        expected << QStringLiteral("icons/hicolor/%1x%1/mimetypes/application-x-norvik.document.png").arg(size);
    }
    expected.sort();
    EXPECT_EQ(FilesUnder(Path("data")), expected);
    // The record is sha256sum's: a hash and a path relative to the data home per file.
    const std::string record = ReadWholeFile(Path("data/" + kRecord).toStdString());
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), expected.size() - 1) << record;
    EXPECT_NE(record.find("  " + kEntry.toStdString() + "\n"), std::string::npos) << record;
}

struct ProgramRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the built program without a display, with a port that cannot be
// opened: a port that is tried says so on stderr.
ProgramRun RunNorvik(const QStringList& args, const QString& dataHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(var);
    env.insert("NORVIK_PORT", "/nonexistent/parport9");
    env.insert("XDG_DATA_HOME", dataHome);
    // No refresh tool is found, so none writes in the data home.
    env.insert("PATH", "/nonexistent");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(BinaryPath("app/norvik")), args);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

TEST_F(DesktopTest, UnregisterRemovesWhatTheRegistrationWroteAndNothingElse)
{
    const QString data = Path("data");
    ScopedEnv dataHome("XDG_DATA_HOME", data.toStdString());
    ScopedEnv config("XDG_CONFIG_HOME", Config().toStdString());
    StartAndStop(QString());
    // The user's own entry, one of the icons replaced by the user, and a
    // record line that points outside the data home.
    WriteFile(data + "/applications/other.desktop", "[Desktop Entry]\n");
    const QString changedIcon = data + "/icons/hicolor/32x32/apps/norvik.png";
    WriteFile(changedIcon, "the user's own icon");
    const QString outside = Path("outside.txt");
    WriteFile(outside, "not the program's");
    {
        QFile record(data + '/' + kRecord);
        ASSERT_TRUE(record.open(QIODevice::Append));
        record.write(QCryptographicHash::hash("not the program's", QCryptographicHash::Sha256).toHex() +
                     "  ../outside.txt\n");
    }

    const ProgramRun r = RunNorvik({"--unregister"}, data);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("rimosso: " + (data + '/' + kEntry).toStdString() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("lasciato, cambiato dopo la registrazione: " + changedIcon.toStdString() + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(FilesUnder(data), (QStringList{"applications/other.desktop", "icons/hicolor/32x32/apps/norvik.png"}));
    EXPECT_EQ(ReadWholeFile(changedIcon.toStdString()), "the user's own icon");
    EXPECT_TRUE(QFileInfo::exists(outside));

    const ProgramRun again = RunNorvik({"--unregister"}, data);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "nessuna registrazione per questo utente da rimuovere\n");
}

TEST_F(DesktopTest, UnregisterRefreshesTheDatabasesOfWhatItRemoved)
{
    ScopedEnv dataHome("XDG_DATA_HOME", Path("data").toStdString());
    ScopedEnv config("XDG_CONFIG_HOME", Config().toStdString());
    StartAndStop(QString());
    refreshed.clear();
    const fw::ShellUnregistration done = fw::UnregisterShell("Norvik");
    EXPECT_EQ(done.removed.size(), 2 + 10 + 1);  // entry, MIME package, icons, record
    EXPECT_TRUE(done.kept.isEmpty());
    EXPECT_TRUE(done.failed.isEmpty());
    EXPECT_EQ(refreshed, (QStringList{"update-mime-database", "update-desktop-database", "gtk-update-icon-cache"}));
    EXPECT_TRUE(FilesUnder(Path("data")).isEmpty());
}

TEST(NorvikOptions, TheLoneOptionsAnswerWithoutADisplayAndWithoutThePort)
{
    QTemporaryDir home;
    const struct {
        QStringList args;
        int exitCode;
        std::string out;  // the start of standard output
        std::string err;
    } cases[] = {
        {{"--version"},
         0,
         std::string("norvik ") + kNorvikVersion +
             "\nCopyright (C) 2026 Marwen Corporation\n"
             "Licenza GPL-3.0-or-later: GNU GPL versione 3 o successiva <https://www.gnu.org/licenses/gpl-3.0.html>\n",
         ""},
        {{"--help"}, 0, "Uso: norvik [OPZIONI DI QT] [FILE.hex]\n", ""},
        {{"--version", "blink.hex"}, 2, "", "norvik: --version va dato da solo\n"},
        {{"--help", "--version"}, 2, "", "norvik: --help va dato da solo\n"},
        {{"--unregister", "blink.hex"}, 2, "", "norvik: --unregister va dato da solo\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun r = RunNorvik(c.args, home.filePath("data"));
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        if (c.args == QStringList{"--version"}) {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(QFileInfo::exists(home.filePath("data")));
}

} // namespace

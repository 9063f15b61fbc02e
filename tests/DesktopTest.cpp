// The program's own options: answered without a display and without the
// port.

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "resources/Resource.h"

namespace {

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
             "\nCopyright (C) Marwen Corporation\n"
             "Licenza GPL-3.0-or-later: GNU GPL versione 3 o successiva <https://www.gnu.org/licenses/gpl-3.0.html>\n",
         ""},
        {{"--help"}, 0, "Uso: norvik [OPZIONI DI QT] [FILE.hex]\n", ""},
        {{"--version", "blink.hex"}, 2, "", "norvik: --version va dato da solo\n"},
        {{"--help", "--version"}, 2, "", "norvik: --help va dato da solo\n"},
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

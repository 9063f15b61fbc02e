// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built command-line tool in a child process, as a user would.

#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/TestSupport.h"

struct CliRun {
    int exitCode;  // -1: it did not exit normally
    std::string out;
    std::string err;
};

// `env`: NAME=VALUE entries added to the test's environment.
inline CliRun RunCli(const QStringList& args, const QStringList& env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.start(QString::fromStdString(BinaryPath("cli/norvik-cli")), args);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// The simulated programmer on the virtual clock with its chip kept in `chip`.
inline QString SimPort(const QString& chip, const QString& extra = {})
{
    return "NORVIK_PORT=sim:clock=virtual,chip=" + chip + (extra.isEmpty() ? "" : "," + extra);
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1)
        lines.push_back(text.substr(start, p - start));
    return lines;
}

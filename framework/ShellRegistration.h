#pragma once
// Registration with the desktop, for the current user, in the freedesktop
// form: a desktop entry that opens the program with a file, a
// shared-mime-info package naming the document type and its extension, and
// the icons in the hicolor theme, all under $XDG_DATA_HOME. A file is
// rewritten only when its content changes; the MIME and desktop databases
// are refreshed then, by their tools when installed.

#include <functional>

#include <QString>
#include <QStringList>

#include "framework/Types.h"

namespace fw {

struct ShellRegistration {
    QString exePath;      // the program, absolute
    QString appName;      // "Norvik": the entry's name, and its file and icon name in lower case
    QString docTypeId;    // "Norvik.Document"
    QString docTypeName;  // "Norvi Document"
    QString extension;    // ".hex"
    UINT appIcon = 0;     // icon resources
    UINT docIcon = 0;
};

// "application/x-norvik.document" for "Norvik.Document".
QString MimeTypeOf(const QString& docTypeId);
// The desktop entry's Exec value for `exePath`, quoted as the desktop-entry
// rules ask.
QString DesktopExec(const QString& exePath);

// Writes what differs; returns the files written. Refreshes the databases
// (without waiting for them) when anything changed.
QStringList RegisterShell(const ShellRegistration& r);

// Runs a refresh tool; the default starts it, if installed, without a shell
// and without waiting. Tests install one that records.
using RefreshRunner = std::function<void(const QString& tool, const QStringList& args)>;
RefreshRunner SetRefreshRunner(RefreshRunner runner);

} // namespace fw

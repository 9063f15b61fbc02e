// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Registration with the desktop, for the current user, in the freedesktop
// form: a desktop entry that opens the program with a file, a
// shared-mime-info package naming the document type and its extension, and
// the icons in the hicolor theme, all under $XDG_DATA_HOME. A file is
// rewritten only when its content changes; the MIME and desktop databases
// are refreshed then, by their tools when installed. A record beside them,
// $XDG_DATA_HOME/<name>/registration.sha256 (sha256sum's format, paths
// relative to $XDG_DATA_HOME), lists what the registration wrote, so that
// UnregisterShell removes exactly that.

#include <functional>
#include <optional>

#include <QIcon>
#include <QString>
#include <QStringList>

#include "base/Types.h"

namespace fw {

struct ShellRegistration {
    QString exePath;      // the program, absolute
    QString appName;      // "Norvik": the entry's name, and its file and icon name in lower case
    QString docTypeId;    // "Norvik.Document"
    QString docTypeName;  // "Norvi Document"
    QString extension;    // ".hex"
    QIcon appIcon;        // every size they hold is written
    QIcon docIcon;
    // The desktop entry and the MIME package as installed, when the program
    // has them: written as they are but for the entry's program, which
    // becomes exePath. Empty: both are made from the fields above.
    QString entryTemplate;
    QString mimeTemplate;
};

// When a start registers: always, never, or only when the program is not
// installed (auto, the default).
enum class ShellRegisterMode { Auto, Always, Never };
// "auto", "always" or "never", in any case; nothing for another value.
std::optional<ShellRegisterMode> ParseShellRegisterMode(const QString& value);

// TRUE when the program at `exePath` is installed with its desktop entry in
// place: `exePath` lies in a directory of PREFIX (PREFIX/bin), PREFIX/share
// is one of the directories the desktop searches ($XDG_DATA_HOME and
// $XDG_DATA_DIRS, by default /usr/local/share and /usr/share), and it holds
// applications/<name in lower case>.desktop, not one the registration wrote.
// FALSE for a build tree and for a prefix the desktop does not search.
bool IsInstalledWithEntry(const QString& exePath, const QString& appName);

// "application/x-norvik.document" for "Norvik.Document".
QString MimeTypeOf(const QString& docTypeId);
// The desktop entry's Exec value for `exePath`, quoted as the desktop-entry
// rules ask.
QString DesktopExec(const QString& exePath);

// Writes what differs; returns the files written. Refreshes the databases
// (without waiting for them) when anything changed.
QStringList RegisterShell(const ShellRegistration& r);

// What UnregisterShell did with each file the record lists.
struct ShellUnregistration {
    QStringList removed;  // the record last
    QStringList kept;     // there, but changed since the registration wrote it
    QStringList failed;   // could not be removed
};
// Removes the files the registration of `appName` wrote that still hold
// what it wrote, then the record, and refreshes the databases it touched.
// Nothing else is touched; without a record nothing is removed.
ShellUnregistration UnregisterShell(const QString& appName);

// Runs a refresh tool; the default starts it, if installed, without a shell
// and without waiting. Tests install one that records.
using RefreshRunner = std::function<void(const QString& tool, const QStringList& args)>;
RefreshRunner SetRefreshRunner(RefreshRunner runner);

} // namespace fw

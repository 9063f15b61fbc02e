// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ShellRegistration.h"

#include <csignal>
#include <map>
#include <vector>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace fw {

namespace {

QString DataHome()
{
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(env)))
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// $XDG_DATA_DIRS without its relative entries, or the default.
QStringList DataDirs()
{
    QStringList dirs;
    for (const QString& d : QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            dirs << d;
    if (dirs.isEmpty())
        dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    return dirs;
}

QString RecordPath(const QString& data, const QString& base)
{
    return data + '/' + base + QStringLiteral("/registration.sha256");
}

QByteArray Sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The hash of a regular file's content; empty when there is none.
QByteArray FileHash(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return Sha256Hex(f.readAll());
}

// The record's lines, "HASH  PATH", as path to hash. A path that is not a
// plain relative one inside the data directory is ignored.
std::map<QString, QByteArray> ReadRecord(const QString& path)
{
    std::map<QString, QByteArray> files;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.size() < 67 || line.mid(64, 2) != "  ")
            continue;
        const QString rel = QString::fromUtf8(line.mid(66));
        if (QDir::isAbsolutePath(rel) || QDir::cleanPath(rel) != rel || rel == QStringLiteral("..") ||
            rel.startsWith(QStringLiteral("../")))
            continue;
        files[rel] = line.left(64);
    }
    return files;
}

QByteArray RecordText(const std::map<QString, QByteArray>& files)
{
    QByteArray text;
    for (const auto& [rel, hash] : files)
        text += hash + "  " + rel.toUtf8() + '\n';
    return text;
}

// The installed entry with its program replaced by `exePath`: each Exec
// line keeps what follows the program (the field codes).
QString EntryFromTemplate(const QString& entry, const QString& exePath)
{
    QStringList lines = entry.split('\n');
    for (QString& line : lines) {
        if (!line.startsWith(QStringLiteral("Exec=")))
            continue;
        const int space = line.indexOf(' ');
        line = QStringLiteral("Exec=") + DesktopExec(exePath) + (space < 0 ? QString() : line.mid(space));
    }
    return lines.join('\n');
}

// Writes `bytes` to `path` unless it already holds exactly them.
bool WriteIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return false;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    // Unbuffered, so a write cut short (a file-size limit, a full disk)
    // shows in its count: a file cut short is never committed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QByteArray Png(const QIcon& icon, int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(size, size).save(&buffer, "PNG");
    return bytes;
}

// Starts `tool` with `args` if it is installed; does not wait.
void StartTool(const QString& tool, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // An ignored signal stays ignored across exec: the tool gets the
    // default action of SIGXFSZ, which the program ignores for its saves.
    const auto previous = std::signal(SIGXFSZ, SIG_DFL);
    p.startDetached();
    std::signal(SIGXFSZ, previous);
}

QString XmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

RefreshRunner& Runner()
{
    static RefreshRunner runner = StartTool;
    return runner;
}

void Refresh(const QString& tool, const QStringList& args) { Runner()(tool, args); }

// Refreshes the databases of what changed under `data`.
void RefreshDatabases(const QString& data, bool mime, bool entry, bool icons)
{
    if (mime)
        Refresh(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    if (entry)
        Refresh(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
    if (icons)
        Refresh(QStringLiteral("gtk-update-icon-cache"),
                {QStringLiteral("-q"), QStringLiteral("-t"), data + QStringLiteral("/icons/hicolor")});
}

} // namespace

RefreshRunner SetRefreshRunner(RefreshRunner runner)
{
    RefreshRunner previous = std::move(Runner());
    Runner() = runner ? std::move(runner) : RefreshRunner(StartTool);
    return previous;
}

QString MimeTypeOf(const QString& docTypeId) { return QStringLiteral("application/x-") + docTypeId.toLower(); }

QString DesktopExec(const QString& exePath)
{
    // A lone % starts a field code such as %f; the path's own is doubled.
    QString path = exePath;
    path.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Reserved characters force quoting; inside quotes ", `, $ and \ take a
    // backslash, and the value's own escaping doubles every backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : path)
        quote = quote || reserved.contains(c);
    if (!quote)
        return path;
    QString q;
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            q += '\\';
        q += c;
    }
    q.replace('\\', QStringLiteral("\\\\"));
    return '"' + q + '"';
}

std::optional<ShellRegisterMode> ParseShellRegisterMode(const QString& value)
{
    const QString v = value.trimmed().toLower();
    if (v == QStringLiteral("auto"))
        return ShellRegisterMode::Auto;
    if (v == QStringLiteral("always"))
        return ShellRegisterMode::Always;
    if (v == QStringLiteral("never"))
        return ShellRegisterMode::Never;
    return std::nullopt;
}

bool IsInstalledWithEntry(const QString& exePath, const QString& appName)
{
    const QFileInfo exe(exePath);
    const QString exeDir = QFileInfo(exe.canonicalFilePath().isEmpty() ? exe.absoluteFilePath()
                                                                      : exe.canonicalFilePath())
                               .absolutePath();
    const QString share = QFileInfo(exeDir + QStringLiteral("/../share")).canonicalFilePath();
    if (share.isEmpty())
        return false;
    const QString base = appName.toLower();
    const QString rel = QStringLiteral("applications/") + base + QStringLiteral(".desktop");
    const QString entry = share + '/' + rel;
    if (!QFileInfo(entry).isFile())
        return false;
    const QString home = QFileInfo(DataHome()).canonicalFilePath();
    bool searched = share == home;
    for (const QString& d : DataDirs())
        searched = searched || QFileInfo(d).canonicalFilePath() == share;
    if (!searched)
        return false;
    // In $XDG_DATA_HOME the entry may be this registration's own.
    if (share == home) {
        const std::map<QString, QByteArray> record = ReadRecord(RecordPath(DataHome(), base));
        const auto it = record.find(rel);
        if (it != record.end() && it->second == FileHash(entry))
            return false;
    }
    return true;
}

QStringList RegisterShell(const ShellRegistration& r)
{
    const QString data = DataHome();
    const QString base = r.appName.toLower();
    const QString mime = MimeTypeOf(r.docTypeId);
    const QString mimeIcon = QString(mime).replace('/', '-');

    // Every file, relative to the data directory, with its content.
    std::vector<std::pair<QString, QByteArray>> files;
    const QString entryRel = QStringLiteral("applications/") + base + QStringLiteral(".desktop");
    const QString packageRel = QStringLiteral("mime/packages/") + base + QStringLiteral(".xml");

    const QString entry = !r.entryTemplate.isEmpty()
                              ? EntryFromTemplate(r.entryTemplate, r.exePath)
                              : QStringLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=%1\n"
                                               "Exec=%2 %f\n"
                                               "Icon=%3\n"
                                               "MimeType=%4;\n"
                                               "Categories=Development;Electronics;\n"
                                               "Terminal=false\n")
                                    .arg(r.appName, DesktopExec(r.exePath), base, mime);
    files.emplace_back(entryRel, entry.toUtf8());

    const QString package = !r.mimeTemplate.isEmpty()
                                ? r.mimeTemplate
                                : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                                 "  <mime-type type=\"%1\">\n"
                                                 "    <comment>%2</comment>\n"
                                                 "    <icon name=\"%3\"/>\n"
                                                 "    <glob pattern=\"*%4\"/>\n"
                                                 "  </mime-type>\n"
                                                 "</mime-info>\n")
                                      .arg(mime, XmlEscaped(r.docTypeName), mimeIcon, XmlEscaped(r.extension));
    files.emplace_back(packageRel, package.toUtf8());

    const struct {
        QIcon icon;
        QString context, name;
    } icons[] = {{r.appIcon, QStringLiteral("apps"), base},
                 {r.docIcon, QStringLiteral("mimetypes"), mimeIcon}};
    for (const auto& i : icons)
        for (const QSize& size : i.icon.availableSizes())
            if (size.width() == size.height())
                files.emplace_back(QStringLiteral("icons/hicolor/%1x%1/%2/%3.png").arg(size.width()).arg(i.context, i.name),
                                   Png(i.icon, size.width()));

    // The record keeps what an earlier registration wrote and no longer
    // writes (an icon size since dropped) while the file still holds it.
    std::map<QString, QByteArray> record;
    for (const auto& [rel, hash] : ReadRecord(RecordPath(data, base)))
        if (FileHash(data + '/' + rel) == hash)
            record[rel] = hash;

    QStringList written;
    bool mimeChanged = false, entryChanged = false, iconsChanged = false;
    for (const auto& [rel, bytes] : files) {
        record[rel] = Sha256Hex(bytes);
        if (!WriteIfChanged(data + '/' + rel, bytes))
            continue;
        written << data + '/' + rel;
        mimeChanged = mimeChanged || rel == packageRel;
        entryChanged = entryChanged || rel == entryRel;
        iconsChanged = iconsChanged || rel.startsWith(QStringLiteral("icons/"));
    }
    if (WriteIfChanged(RecordPath(data, base), RecordText(record)))
        written << RecordPath(data, base);

    RefreshDatabases(data, mimeChanged, entryChanged, iconsChanged);
    return written;
}

ShellUnregistration UnregisterShell(const QString& appName)
{
    const QString data = DataHome();
    const QString base = appName.toLower();
    const QString recordPath = RecordPath(data, base);
    ShellUnregistration result;
    if (!QFileInfo(recordPath).isFile())
        return result;

    std::map<QString, QByteArray> left;  // what could not be removed
    bool mimeChanged = false, entryChanged = false, iconsChanged = false;
    for (const auto& [rel, hash] : ReadRecord(recordPath)) {
        const QString path = data + '/' + rel;
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;  // already gone
        if (FileHash(path) != hash) {
            result.kept << path;
            continue;
        }
        if (!QFile::remove(path)) {
            result.failed << path;
            left[rel] = hash;
            continue;
        }
        result.removed << path;
        mimeChanged = mimeChanged || rel.startsWith(QStringLiteral("mime/"));
        entryChanged = entryChanged || rel.startsWith(QStringLiteral("applications/"));
        iconsChanged = iconsChanged || rel.startsWith(QStringLiteral("icons/"));
    }
    // The record goes with the files; what failed stays in it for another try.
    if (!left.empty())
        WriteIfChanged(recordPath, RecordText(left));
    else if (QFile::remove(recordPath))
        result.removed << recordPath;
    else
        result.failed << recordPath;
    QDir().rmdir(data + '/' + base);  // only when empty

    RefreshDatabases(data, mimeChanged, entryChanged, iconsChanged);
    return result;
}

} // namespace fw

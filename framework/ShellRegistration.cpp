#include "framework/ShellRegistration.h"

#include <csignal>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "framework/CFrameWnd.h"

namespace fw {

namespace {

QString DataHome()
{
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(env)))
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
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

QStringList RegisterShell(const ShellRegistration& r)
{
    const QString data = DataHome();
    const QString base = r.appName.toLower();
    const QString mime = MimeTypeOf(r.docTypeId);
    const QString mimeIcon = QString(mime).replace('/', '-');
    QStringList written;

    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2 %f\n"
                                         "Icon=%3\n"
                                         "MimeType=%4;\n"
                                         "Categories=Development;Electronics;\n"
                                         "Terminal=false\n")
                              .arg(r.appName, DesktopExec(r.exePath), base, mime);
    const QString entryPath = data + QStringLiteral("/applications/") + base + QStringLiteral(".desktop");
    if (WriteIfChanged(entryPath, entry.toUtf8()))
        written << entryPath;

    const QString package = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                           "  <mime-type type=\"%1\">\n"
                                           "    <comment>%2</comment>\n"
                                           "    <icon name=\"%3\"/>\n"
                                           "    <glob pattern=\"*%4\"/>\n"
                                           "  </mime-type>\n"
                                           "</mime-info>\n")
                                .arg(mime, XmlEscaped(r.docTypeName), mimeIcon, XmlEscaped(r.extension));
    const QString packagePath = data + QStringLiteral("/mime/packages/") + base + QStringLiteral(".xml");
    const bool mimeChanged = WriteIfChanged(packagePath, package.toUtf8());
    if (mimeChanged)
        written << packagePath;

    bool iconsChanged = false;
    const QIcon appIcon = LoadResourceIcon(r.appIcon);
    const QIcon docIcon = LoadResourceIcon(r.docIcon);
    for (int size : {16, 32, 48}) {
        const QString dir = data + QStringLiteral("/icons/hicolor/%1x%1/").arg(size);
        const QString appPath = dir + QStringLiteral("apps/") + base + QStringLiteral(".png");
        const QString docPath = dir + QStringLiteral("mimetypes/") + mimeIcon + QStringLiteral(".png");
        if (!appIcon.isNull() && WriteIfChanged(appPath, Png(appIcon, size))) {
            written << appPath;
            iconsChanged = true;
        }
        if (!docIcon.isNull() && WriteIfChanged(docPath, Png(docIcon, size))) {
            written << docPath;
            iconsChanged = true;
        }
    }

    if (mimeChanged)
        Refresh(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    if (written.contains(entryPath))
        Refresh(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
    if (iconsChanged)
        Refresh(QStringLiteral("gtk-update-icon-cache"), {QStringLiteral("-q"), QStringLiteral("-t"),
                                                         data + QStringLiteral("/icons/hicolor")});
    return written;
}

} // namespace fw

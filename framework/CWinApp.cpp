// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/CWinApp.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

#include "framework/Resources.h"
#include "base/SaveSignals.h"
#include "desktop/ShellRegistration.h"
#include "framework/StdIds.h"
#include "framework/WidgetDialogs.h"

namespace {
CWinApp* g_app = nullptr;
const char kRecentGroup[] = "Recent File List";
const char kOpenPrompt[] = NT("Apre questo documento");
} // namespace

CWinThread* AfxGetThread() { return g_app; }
CWinApp* AfxGetApp() { return g_app; }

namespace fw {

void SetMainWnd(CWnd* wnd)
{
    AfxSetMainWnd(wnd);
    if (CWinThread* thread = AfxGetThread())
        thread->m_pMainWnd = wnd;
}

void ForgetMainWnd(CWnd* wnd)
{
    if (!wnd)
        return;
    if (AfxGetMainWnd() == wnd)
        AfxSetMainWnd(nullptr);
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == wnd)
        thread->m_pMainWnd = nullptr;
}

} // namespace fw

int CWinThread::Run() { return QApplication::instance() ? QApplication::exec() : 0; }

// ---------------------------------------------------------------- template

CSingleDocTemplate::CSingleDocTemplate(UINT idResource, DocumentFactory makeDocument, FrameFactory makeFrame,
                                       ViewFactory makeView)
    : CDocTemplate(idResource, LoadResourceString(idResource), std::move(makeDocument), std::move(makeFrame),
                   std::move(makeView))
{
}

CSingleDocTemplate::~CSingleDocTemplate() { CloseAll(); }

void CSingleDocTemplate::CloseAll()
{
    m_pFrame.reset();
    m_pOnlyDoc.reset();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible)
{
    bool created = false;
    if (m_pOnlyDoc) {
        if (!m_pOnlyDoc->SaveModified())
            return nullptr;
    } else {
        if (m_makeDocument)
            m_pOnlyDoc = m_makeDocument();
        if (!m_pOnlyDoc)
            return nullptr;
        m_pOnlyDoc->SetDocTemplate(this);
        created = true;
    }
    CDocument* doc = m_pOnlyDoc.get();

    if (!m_pFrame) {
        std::unique_ptr<CFrameWnd> owned = m_makeFrame ? m_makeFrame() : nullptr;
        if (!owned) {
            m_pOnlyDoc.reset();
            return nullptr;
        }
        CCreateContext context{m_makeView, doc, this};
        if (!owned->LoadFrame(m_nIDResource, &context)) {
            if (created)
                m_pOnlyDoc.reset();
            return nullptr;
        }
        m_pFrame = std::move(owned);
        if (!AfxGetMainWnd())
            fw::SetMainWnd(m_pFrame.get());
    }

    if (!path) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (created) {
                m_pFrame.reset();
                m_pOnlyDoc.reset();
            }
            return nullptr;
        }
    } else {
        const BOOL wasModified = doc->IsModified();
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path)) {
            if (created) {
                m_pFrame.reset();
                m_pOnlyDoc.reset();
            } else if (!doc->IsModified()) {
                // The file never reached the document: it is as it was.
                doc->SetModifiedFlag(wasModified);
            } else {
                // A load that failed half-way: start over from a new document.
                SetDefaultTitle(doc);
                doc->OnNewDocument();
                m_pFrame->InitialUpdateFrame(doc, makeVisible);
            }
            return nullptr;
        }
        fw::AddToRecentFileList(doc->GetPathName());
    }
    m_pFrame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}

// ---------------------------------------------------------------- command line

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL /*last*/)
{
    if (flag || !param)
        return;
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

// ---------------------------------------------------------------- recent files

void CRecentFileList::Add(const CString& path)
{
    const QString abs = QFileInfo(path.toQString()).absoluteFilePath();
    std::erase_if(m_files, [&](const CString& f) { return f.toQString() == abs; });
    m_files.insert(m_files.begin(), CString(abs));
    if (int(m_files.size()) > m_nSize)
        m_files.resize(size_t(m_nSize));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < int(m_files.size()))
        m_files.erase(m_files.begin() + index);
}

void CRecentFileList::ReadList(QSettings& settings)
{
    m_files.clear();
    settings.beginGroup(kRecentGroup);
    for (int i = 1; i <= m_nSize; ++i) {
        const QString f = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!f.isEmpty())
            m_files.emplace_back(f);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const
{
    settings.beginGroup(kRecentGroup);
    settings.remove(QString());
    for (size_t i = 0; i < m_files.size(); ++i)
        settings.setValue(QStringLiteral("File%1").arg(i + 1), m_files[i].toQString());
    settings.endGroup();
}

// ---------------------------------------------------------------- application

MESSAGE_MAP(CWinApp, CCmdTarget, fw::OnCommand(ID_APP_EXIT, &CWinApp::OnAppExit))

CWinApp::CWinApp(LPCTSTR appName) : m_strAppName(appName ? appName : "")
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    CloseAllDocuments();
    fw::SetRecentFileHandler(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::CloseAllDocuments()
{
    for (auto& t : m_templates)
        if (auto* sdi = dynamic_cast<CSingleDocTemplate*>(t.get()))
            sdi->CloseAll();
    // A frame forgets itself as it goes; this covers a main window the
    // templates do not own.
    fw::ForgetMainWnd(m_pMainWnd);
}

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    m_strRegistryKey = key ? key : "";
    if (m_strAppName.IsEmpty())
        m_strAppName = LoadResourceString(AFX_IDS_APP_TITLE);
    QCoreApplication::setOrganizationName(m_strRegistryKey.toQString());
    QCoreApplication::setApplicationName(m_strAppName.toQString());
}

std::unique_ptr<QSettings> CWinApp::GetSettings() const
{
    if (m_strRegistryKey.IsEmpty())
        return nullptr;
    // The path is worked out at every call, so a changed XDG_CONFIG_HOME
    // (a test's temporary home) is honoured.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString name = m_strAppName.IsEmpty() ? LoadResourceString(AFX_IDS_APP_TITLE).toQString()
                                                : m_strAppName.toQString();
    return std::make_unique<QSettings>(dir + '/' + m_strRegistryKey.toQString() + '/' + name + ".conf",
                                       QSettings::IniFormat);
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    const int size = int(maxMRU > 16 ? 16 : maxMRU);
    m_pRecentFileList = size > 0 ? std::make_unique<CRecentFileList>(size) : nullptr;
    if (m_pRecentFileList)
        if (auto settings = GetSettings())
            m_pRecentFileList->ReadList(*settings);
    fw::SetRecentFileHandler([this](const CString& path) { AddToRecentFileList(path); });
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_templates.emplace_back(docTemplate); }

CSingleDocTemplate* CWinApp::GetSingleTemplate() const
{
    for (const auto& t : m_templates)
        if (auto* sdi = dynamic_cast<CSingleDocTemplate*>(t.get()))
            return sdi;
    return nullptr;
}

void CWinApp::RegisterShellFileTypes(BOOL /*compat*/)
{
    CDocTemplate* t = GetSingleTemplate();
    if (!t)
        return;
    fw::ShellRegistration r;
    r.exePath = m_strExeName.IsEmpty() ? QCoreApplication::applicationFilePath() : m_strExeName.toQString();
    r.appName = (m_strAppName.IsEmpty() ? LoadResourceString(AFX_IDS_APP_TITLE) : m_strAppName).toQString();
    CString s;
    t->GetDocString(s, CDocTemplate::regFileTypeId);
    r.docTypeId = s.toQString();
    t->GetDocString(s, CDocTemplate::regFileTypeName);
    r.docTypeName = s.toQString();
    t->GetDocString(s, CDocTemplate::filterExt);
    r.extension = s.toQString();
    r.appIcon = fw::LoadResourceIcon(t->GetResourceId());
    r.docIcon = fw::LoadResourceIcon(t->GetResourceId() + 1);
    if (r.docTypeId.isEmpty() || r.extension.isEmpty())
        return;

    // [Shell] register: auto (the default) registers only a program that is
    // not installed with its desktop entry, which the desktop already finds.
    fw::ShellRegisterMode mode = fw::ShellRegisterMode::Auto;
    if (const auto settings = GetSettings()) {
        // An INI value with a comma reads as a list; joined, it is told as written.
        const QString value = settings->value(QStringLiteral("Shell/register")).toStringList().join(',');
        if (const auto parsed = fw::ParseShellRegisterMode(value))
            mode = *parsed;
        else if (!value.isEmpty())
            std::fprintf(stderr, "%s: %s\n", QFileInfo(r.exePath).fileName().toLocal8Bit().constData(),
                         CString::Formatted(fw::Tr(NT("[Shell] register=%s in %s: valore non valido (auto, always o never); "
                                                  "vale auto")),
                                            value.toLocal8Bit().constData(),
                                            settings->fileName().toLocal8Bit().constData())
                             .str()
                             .c_str());
    }
    if (mode == fw::ShellRegisterMode::Never ||
        (mode == fw::ShellRegisterMode::Auto && fw::IsInstalledWithEntry(r.exePath, r.appName)))
        return;

    // The installed desktop entry and MIME package, when the application
    // compiles them in as :/shell/<name>.desktop and :/shell/<name>.xml.
    const QString base = QStringLiteral(":/shell/") + r.appName.toLower();
    if (QFile entry(base + QStringLiteral(".desktop")); entry.open(QIODevice::ReadOnly))
        r.entryTemplate = QString::fromUtf8(entry.readAll());
    if (QFile package(base + QStringLiteral(".xml")); package.open(QIODevice::ReadOnly))
        r.mimeTemplate = QString::fromUtf8(package.readAll());
    fw::RegisterShell(r);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (int i = 1; i < m_argc; ++i) {
        const char* p = m_argv[i];
        const BOOL flag = (p[0] == '-' && p[1] != '\0') ? TRUE : FALSE;
        info.ParseParam(flag ? p + 1 : p, flag, i == m_argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    default:
        return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR path)
{
    CSingleDocTemplate* t = GetSingleTemplate();
    return t ? t->OpenDocumentFile(path) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCTSTR path)
{
    if (m_pRecentFileList && path && *path)
        m_pRecentFileList->Add(path);
}

BOOL CWinApp::SaveAllModified()
{
    CSingleDocTemplate* t = GetSingleTemplate();
    return !t || !t->GetDocument() || t->GetDocument()->SaveModified();
}

int CWinApp::ExitInstance()
{
    if (m_pRecentFileList)
        if (auto settings = GetSettings()) {
            m_pRecentFileList->WriteList(*settings);
            settings->sync();
        }
    return 0;
}

void CWinApp::OnFileNew()
{
    if (CSingleDocTemplate* t = GetSingleTemplate())
        t->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CSingleDocTemplate* t = GetSingleTemplate();
    if (!t)
        return;
    fw::PromptFileName request{TRUE, CString(), CString(), CString(), CString()};
    t->GetDocString(request.filterName, CDocTemplate::filterName);
    t->GetDocString(request.filterExt, CDocTemplate::filterExt);
    if (fw::DoPromptFileName(request))
        OpenDocumentFile(request.fileName);
}

void CWinApp::OnAppExit()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        frame->OnClose();
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList)
        return FALSE;
    const int index = int(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= int(m_pRecentFileList->Files().size()))
        return FALSE;
    const CString path = m_pRecentFileList->Files()[size_t(index)];
    if (!OpenDocumentFile(path)) {
        // Gone or unreadable (the framework said why): no longer offered.
        // A save question answered Cancel leaves the entry alone.
        if (!QFileInfo(path.toQString()).isFile() || !QFileInfo(path.toQString()).isReadable())
            m_pRecentFileList->Remove(index);
    }
    return TRUE;
}

BOOL CWinApp::OnCmdMsg(UINT id, CCmdUI* pCmdUI)
{
    if (m_pRecentFileList && id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + UINT(m_pRecentFileList->GetSize())) {
        const bool present = int(id - ID_FILE_MRU_FILE1) < int(m_pRecentFileList->Files().size());
        if (pCmdUI) {
            pCmdUI->Enable(present);
            return TRUE;
        }
        return present ? OnOpenRecentFile(id) : FALSE;
    }
    return CWinThread::OnCmdMsg(id, pCmdUI);
}

void CWinApp::UpdateRecentFileMenu(CFrameWnd* frame, QMenu* menu)
{
    if (!m_pRecentFileList || !frame)
        return;
    // The entries (or the grayed placeholder) sit where the placeholder
    // item stands in the resource.
    QList<QAction*> actions = menu->actions();
    int first = -1;
    for (int i = 0; i < actions.size(); ++i) {
        const UINT id = CFrameWnd::CommandOf(actions[i]);
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) {
            if (first < 0)
                first = i;
        }
    }
    if (first < 0)
        return;
    QAction* placeholder = actions[first];
    QAction* before = nullptr;
    for (int i = first + 1; i < actions.size(); ++i) {
        const UINT id = CFrameWnd::CommandOf(actions[i]);
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST)
            continue;
        before = actions[i];
        break;
    }
    // Remove all but the placeholder, then reuse it for entry 1.
    for (int i = first + 1; i < actions.size() && actions[i] != before; ++i)
        delete actions[i];
    const std::vector<CString>& files = m_pRecentFileList->Files();
    if (!placeholder->property("norvikPlaceholderText").isValid())
        placeholder->setProperty("norvikPlaceholderText", placeholder->text());
    if (files.empty()) {
        placeholder->setText(placeholder->property("norvikPlaceholderText").toString());
        placeholder->setStatusTip(QString::fromUtf8(fw::Tr(kOpenPrompt)));
        CFrameWnd::SetGrayed(placeholder, true);
        return;
    }
    CFrameWnd::SetGrayed(placeholder, false);
    const QString home = QDir::homePath();
    for (size_t i = 0; i < files.size(); ++i) {
        QString shown = files[i].toQString();
        if (shown.startsWith(home + '/'))
            shown = '~' + shown.mid(home.size());
        shown.replace('&', QStringLiteral("&&"));
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(shown);
        const UINT id = ID_FILE_MRU_FILE1 + UINT(i);
        QAction* a = i == 0 ? placeholder : frame->AddCommandAction(menu, before, text, id);
        a->setText(text);
        a->setStatusTip(QString::fromUtf8(fw::Tr(kOpenPrompt)));
    }
}

// ---------------------------------------------------------------- start

namespace fw {

namespace {

// The types and icons of the file dialog's entries, from their names alone.
// Qt's own provider asks the MIME database with the file's contents for a
// name that does not tell the type, and a read of a file such as
// /proc/kmsg never returns: the dialog's model waited for it for good.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);  // a folder, a drive: no contents read
        const QMimeDatabase mime;
        const QList<QMimeType> byName = mime.mimeTypesForFileName(info.fileName());
        const QMimeType t = byName.isEmpty() ? mime.mimeTypeForName(QStringLiteral("application/octet-stream"))
                                             : byName.front();
        return t.comment().isEmpty() ? t.name() : t.comment();
    }
};

// The settings key of the folder Open and Save As start in: the one the
// last file chosen in either was in ([General] lastFolder=).
const char kLastFolderKey[] = "lastFolder";

std::unique_ptr<QSettings> AppSettings()
{
    const CWinApp* app = AfxGetApp();
    return app ? app->GetSettings() : nullptr;
}

QString LastFolder()
{
    const std::unique_ptr<QSettings> settings = AppSettings();
    const QString dir = settings ? settings->value(kLastFolderKey).toString() : QString();
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

void KeepLastFolder(const QString& file)
{
    if (const std::unique_ptr<QSettings> settings = AppSettings()) {
        settings->setValue(kLastFolderKey, QFileInfo(file).absolutePath());
        settings->sync();
    }
}

} // namespace

// Qt's file dialog (not the desktop's), so its texts follow Qt's Italian
// translation; filter "NAME" then the all-files entry. It starts in the
// last folder used; Save As of a document that has a file proposes that
// file, in its own folder.
BOOL QtPromptFileName(PromptFileName& r)
{
    QStringList filters;
    if (!r.filterName.IsEmpty())
        filters << r.filterName.toQString();
    filters << QString::fromUtf8(Tr(NT("Tutti i file (*)")));
    NameOnlyIconProvider icons;  // outlives the dialog, whose model's thread asks it
    QFileDialog dialog(WidgetOf(AfxGetMainWnd()));
    PrepareModalWindow(dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&icons);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(r.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowTitle(r.title.IsEmpty() ? QString::fromUtf8(Tr(r.open ? NT("Apri") : NT("Salva con nome")))
                                            : r.title.toQString());
    if (const QString last = LastFolder(); !last.isEmpty())
        dialog.setDirectory(last);
    if (!r.open && !r.fileName.IsEmpty())
        dialog.selectFile(r.fileName.toQString());
    // The dialog adds the extension itself, so its overwrite question names
    // the file that will be written.
    if (!r.open && r.filterExt.GetLength() > 1)
        dialog.setDefaultSuffix(r.filterExt.toQString().mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    r.fileName = CString(dialog.selectedFiles().front());
    KeepLastFolder(r.fileName.toQString());
    return TRUE;
}

void InitGui()
{
    // Qt's own texts (standard buttons, file dialog) in the program's
    // language, whatever the user's locale says of Qt: Italian from Qt's
    // catalogue, English as Qt has it.
    static QTranslator qt;
    const QString catalogue = QtCatalogue();
    if (qt.isEmpty() && !catalogue.isEmpty() &&
        qt.load(QStringLiteral("qtbase_") + catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
    QLocale::setDefault(catalogue.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates)
                                            : QLocale(QLocale::Italian, QLocale::Italy));
    InstallWidgetDialogs();
    SetIconProvider([](UINT id) { return LoadResourceIcon(id); });
    SetPromptFileNameHandler(QtPromptFileName);
}

} // namespace fw

int AfxWinMain(int argc, char** argv)
{
    // First of all: the start already writes files (the desktop entry).
    fw::InstallSaveSignals();
    CWinApp* app = AfxGetApp();
    QApplication qapp(argc, argv);
    if (!app)
        return 1;
    app->m_argc = argc;  // Qt has taken out its own options
    app->m_argv = argv;
    app->m_strExeName = CString(QCoreApplication::applicationFilePath());
    fw::InitGui();
    int status = 1;
    // The event loop's status: 0, or what ended it (a signal that stopped
    // a transfer asks for 128 + its number).
    if (app->InitInstance())
        status = app->Run();
    // ExitInstance may turn a run that ended well into a failure.
    if (const int exitStatus = app->ExitInstance(); status == 0)
        status = exitStatus;
    app->CloseAllDocuments();
    return status;
}

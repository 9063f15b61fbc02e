// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application: one object for the whole run. AfxWinMain creates the Qt
// application, calls InitInstance, runs the event loop only when it returned
// TRUE, then ExitInstance (which stores the recent-file list); the exit
// status is the event loop's after a normal run (0, or what ended it), else
// ExitInstance's when that is not 0, and 1 when InitInstance returned FALSE.
//
// Settings live in QSettings' INI file under the XDG configuration
// directory: "$XDG_CONFIG_HOME/<registry key>/<application>.conf".

#include <memory>
#include <vector>

#include "framework/CDocTemplate.h"
#include "framework/CFrameWnd.h"

class QMenu;
class QSettings;

class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    CWnd* GetMainWnd() const { return m_pMainWnd; }
    virtual BOOL InitInstance() { return FALSE; }
    virtual int Run();
    virtual int ExitInstance() { return 0; }
};

// The thread object of the program (the application), or null.
CWinThread* AfxGetThread();

namespace fw {
// The main window is known both to AfxGetMainWnd and to the thread's
// m_pMainWnd; these change the two together. ForgetMainWnd clears them only
// where they name `wnd` (a frame calls it as it is destroyed).
void SetMainWnd(CWnd* wnd);
void ForgetMainWnd(CWnd* wnd);
} // namespace fw

class CSingleDocTemplate : public CDocTemplate {
public:
    CSingleDocTemplate(UINT idResource, DocumentFactory makeDocument, FrameFactory makeFrame, ViewFactory makeView);
    ~CSingleDocTemplate() override;

    // New (path null) or Open, into the one document: the save question
    // first, then the document, frame and view made the first time, the
    // document emptied or loaded, the view updated and the frame shown.
    // Null when cancelled or failed.
    virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE);
    CDocument* GetDocument() const { return m_pOnlyDoc.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame.get(); }
    // Ends the windows and the document (the application's end).
    void CloseAll();

private:
    std::unique_ptr<CDocument> m_pOnlyDoc;
    std::unique_ptr<CFrameWnd> m_pFrame;
};

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing };
    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

// The most recently used files, newest first, at most n.
class CRecentFileList {
public:
    explicit CRecentFileList(int size) : m_nSize(size) {}
    void Add(const CString& path);
    void Remove(int index);
    int GetSize() const { return m_nSize; }
    const std::vector<CString>& Files() const { return m_files; }
    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    int m_nSize;
    std::vector<CString> m_files;
};

class CWinApp : public CWinThread {
public:
    // appName null: string 57344.
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    void SetRegistryKey(LPCTSTR key);
    void LoadStdProfileSettings(UINT maxMRU = 4);
    void AddDocTemplate(CDocTemplate* docTemplate);
    // The desktop entry, the document type and the icons, for this user,
    // as the settings key [Shell] register says: auto (the default) only
    // when the program is not installed with its desktop entry in place,
    // always, or never (fw::IsInstalledWithEntry in ShellRegistration.h).
    void RegisterShellFileTypes(BOOL compat = FALSE);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    virtual CDocument* OpenDocumentFile(LPCTSTR path);
    virtual void AddToRecentFileList(LPCTSTR path);
    // Every document's save question; FALSE when one was cancelled.
    BOOL SaveAllModified();
    int ExitInstance() override;

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    // Recent-file entry `id` (57616 and on): opens it; a file that cannot be
    // opened is dropped from the list.
    BOOL OnOpenRecentFile(UINT id);
    // Puts the list's entries in place of the File menu's placeholder.
    void UpdateRecentFileMenu(CFrameWnd* frame, QMenu* menu);

    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    CSingleDocTemplate* GetSingleTemplate() const;
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    // The settings file, or a null pointer before SetRegistryKey.
    std::unique_ptr<QSettings> GetSettings() const;
    // Ends the windows and documents; AfxWinMain does it before the Qt
    // application goes.
    void CloseAllDocuments();

    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strExeName;  // the executable's absolute path
    int m_argc = 0;
    char** m_argv = nullptr;

    DECLARE_MESSAGE_MAP()

protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

CWinApp* AfxGetApp();

namespace fw {
// What the Qt application needs before any window: Italian translations of
// Qt's own dialogs and buttons, the dialog layer, the file dialog, icons.
void InitGui();
// The file dialog InitGui installs for Open and Save As: Qt's own, starting
// in the last folder used ([General] lastFolder= in the settings), naming
// the files' types from their names without reading them.
BOOL QtPromptFileName(PromptFileName& request);
} // namespace fw

int AfxWinMain(int argc, char** argv);

#pragma once
// The one application object: decides whether this process may run (one copy
// per user, one user per program folder), finds the program's folders, reads
// the settings, builds and shows the main window and, at the end, writes the
// settings back and gives up the start file. Every setting and flag that the
// windows share lives here; the shell reaches it through AfxGetApp(), the
// view through the host interface it implements (GetViewHost()).
#include "platform/instance/instance_lock.h"
#include "view/form_view/view_host.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

class CSplashWnd;
class QKeyEvent;

constexpr char kSingleInstanceName[] = "hPrevVLBact";
constexpr char kStartFileName[] = "vlf_ex_fg.tmp";
constexpr char kWorkFolderName[] = "Work";
constexpr char kSplashImageName[] = "SPLVLF10";
constexpr char kRegistryKey[] = "Corvenalia";
constexpr int kRecentFileCount = 4;
constexpr int kSplashSeconds = 2;

extern const char *const kMsgWorkFolder;
extern const char *const kMsgStartFileInUse;
extern const char *const kMsgStartFileCannotCreate;

class CVorlanApp : public QObject, public CViewHost {
public:
    CVorlanApp();
    ~CVorlanApp() override;
    CVorlanApp(const CVorlanApp &) = delete;
    CVorlanApp &operator=(const CVorlanApp &) = delete;

    // Start-up; FALSE ends the process (after ExitInstance).
    BOOL InitInstance();
    // Shutdown; the process's exit code.
    int ExitInstance();

    // Key presses go to the main window first; true means used up.
    BOOL PreTranslateMessage(QObject *receiver, QKeyEvent *key);
    void OnAppAbout();

    BOOL LockStartFile();
    void UnlockStartFile();
    void LoadSettings();
    void SaveSettings();

    // The registry profile: the recent-file list (shown by no menu).
    void LoadStdProfileSettings(int maxRecentFiles);
    void SaveStdProfileSettings();
    void AddToRecentFileList(const QString &path) override;
    const QStringList &GetRecentFileList() const { return m_recentFiles; }

    // What builds the main window (the frame with its splitter and views).
    using MainFrameFactory = std::function<QWidget *(CVorlanApp &)>;
    void SetMainFrameFactory(MainFrameFactory factory) { m_mainFrameFactory = std::move(factory); }
    // The main window's own key handling, ahead of everything else.
    using KeyPreTranslator = std::function<bool(QObject *, QKeyEvent *)>;
    void SetKeyPreTranslator(KeyPreTranslator translator) { m_keyPreTranslator = std::move(translator); }
    QWidget *GetMainWnd() const { return m_pMainWnd.data(); }

    // Seconds the splash stays up at least (0: not at all, for tests).
    void SetSplashSeconds(int seconds) { m_nSplashSeconds = seconds; }

    std::string SettingsFilePath() const;
    std::string StartFilePath() const;
    std::string WorkFolderPath() const override; // without a trailing '/'

    // The import dialogs the view asks for.
    int RunImportWizard(CImportSettings &settings, const CFieldAttrList &list, const std::vector<DWORD> &selection,
                        QWidget *parent) override;
    QWidget *ShowImportPreview(platform::MessageTarget *owner, QWidget *parent) override;

    // Start-up members.
    BOOL m_bWin4OrLater = TRUE;
    BOOL m_bPrevInstance = 0;
    platform::SingleInstanceLock m_hMutex;
    // The program folder, the print scale, the file dialogs' start folders
    // and the modified flags are the view host's members.

    CSplashWnd *m_pSplash = nullptr;
    time_t m_timeSplash = 0;
    platform::StartFileLock m_fileStartFlag;
    BOOL m_bStartFailed = 0; // start-up stopped at the "Work" folder or at the start file

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ensureWorkFolder();
    void removeStaleWorkFiles();
    void setDefaultFolders();
    void endSplash();
    void destroySplash();

    MainFrameFactory m_mainFrameFactory;
    KeyPreTranslator m_keyPreTranslator;
    QPointer<QWidget> m_pMainWnd;
    QStringList m_recentFiles;
    int m_nMaxRecentFiles = 0;
    int m_nSplashSeconds = kSplashSeconds;
};

// The running application object, or null.
CVorlanApp *AfxGetApp();

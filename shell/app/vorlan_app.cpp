/*
 * Takes the program through start-up and shutdown and holds the state its windows share.
 * InitInstance gets the per-user lock, finds the program folder, locks the start file and only
 * then reads the settings and builds the main window through the factory. ExitInstance undoes this
 * as far as it got, which m_bPrevInstance and m_bStartFailed tell it. The file paths are all built
 * on m_szAppDir, so that must be set before they are used.
 */
#include "shell/app/vorlan_app.h"

#include "model/attr/default_field_attr.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "platform/messages.h"
#include "platform/process/stale_temporaries.h"
#include "platform/temp_files.h"
#include "shell/app/about_dlg.h"
#include "shell/app/program_folder.h"
#include "shell/app/settings_file.h"
#include "shell/app/splash_wnd.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>

#include <cerrno>
#include <sys/stat.h>

const char *const kMsgWorkFolder = "作業ディレクトリが作成できません";
const char *const kMsgStartFileInUse = "ルミナリスは他のユーザによって起動されています";
const char *const kMsgStartFileCannotCreate = "起動用情報ファイルを作成できません";

namespace {

CVorlanApp *g_app = nullptr;

void showMessage(const char *text) { platform::AfxMessageBox(QString::fromUtf8(text), MB_OK | MB_ICONEXCLAMATION); }

// QSettings cannot be copied; the returned temporary is built directly in the caller's variable.
QSettings profile() { return QSettings(QString::fromUtf8(kRegistryKey), platform::ProductName()); }

const QString kRecentGroup = QStringLiteral("Recent File List");

} // namespace

CVorlanApp *AfxGetApp() { return g_app; }

CVorlanApp::CVorlanApp() {
    g_app = this;
    SetViewHost(this);
    // Fields drawn by hand start from the record the settings keep.
    SetDefaultFieldAttrSource(&m_defFieldAttr);
    // A filter on the application object sees the events of all objects in its thread. When no
    // application object exists yet, none is installed and the key handling stays off.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

CVorlanApp::~CVorlanApp() {
    destroySplash();
    // The QPointer is null when the window is already gone, as after ExitInstance. The window is
    // deleted while this object is still registered, so its destructor can still reach it.
    delete m_pMainWnd.data();
    // Only the object registered last clears the registrations, so the end of an older one does
    // not cut off a newer one.
    if (g_app == this) {
        g_app = nullptr;
        SetViewHost(nullptr);
        SetDefaultFieldAttrSource(nullptr);
    }
}

std::string CVorlanApp::SettingsFilePath() const { return m_szAppDir + kSettingsFileName; }
std::string CVorlanApp::StartFilePath() const { return m_szAppDir + kStartFileName; }
std::string CVorlanApp::WorkFolderPath() const { return m_szAppDir + kWorkFolderName; }

BOOL CVorlanApp::InitInstance() {
    // One running copy per user: a second one ends silently, touching nothing.
    if (m_hMutex.acquire(kSingleInstanceName) == platform::SingleInstanceLock::Result::HeldElsewhere) {
        // Keeps ExitInstance from saving anything or releasing the lock, which belong to the copy
        // already running.
        m_bPrevInstance = TRUE;
        return FALSE;
    }

    m_szAppDir = FindProgramFolder();

    // Boxes shown before the main window exists must not end the program
    // when they close.
    const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    // Puts the old value back on every way out of InitInstance, the early returns included.
    struct RestoreQuitOnLastWindow {
        bool value;
        ~RestoreQuitOnLastWindow() { QApplication::setQuitOnLastWindowClosed(value); }
    } restoreQuit{quitOnLastWindow};

    m_pSplash = new CSplashWnd(m_szAppDir + kSplashImageName);
    m_pSplash->show();
    // The main loop does not run yet, so the splash needs this to be painted. Its time is counted
    // from here.
    QCoreApplication::processEvents();
    m_timeSplash = std::time(nullptr);

    if (!ensureWorkFolder()) {
        showMessage(kMsgWorkFolder);
        // Makes ExitInstance skip saving; the settings have not been read yet, and saving would
        // replace the user's file with initial values.
        m_bStartFailed = TRUE;
        return FALSE;
    }
    setDefaultFolders();

    if (!LockStartFile()) {
        m_bStartFailed = TRUE;
        return FALSE;
    }

    // Comes after the start file check, so a start refused there neither reads settings nor
    // deletes work files.
    LoadSettings();
    removeStaleWorkFiles();

    QCoreApplication::setOrganizationName(QString::fromUtf8(kRegistryKey));
    LoadStdProfileSettings(kRecentFileCount);

    // The work done since the splash appeared counts towards its time: of 2 seconds, 1 already
    // spent leaves about 1 to wait.
    endSplash();

    QWidget *frame = m_mainFrameFactory ? m_mainFrameFactory(*this) : nullptr;
    if (!frame)
        return FALSE; // settings are still saved and the start file removed at exit
    m_pMainWnd = frame;

    if (m_bMaximized == 1)
        frame->showMaximized();
    else
        frame->show();
    // The factory returns a plain QWidget; a frame that takes no messages just skips this step.
    if (auto *target = dynamic_cast<platform::MessageTarget *>(frame))
        platform::SendMessage(target, UM_RESTOREBARS);
    frame->update();
    return TRUE;
}

int CVorlanApp::ExitInstance() {
    // Goes before the saving below, so whatever the window's destructor still changes in this
    // object reaches the file.
    delete m_pMainWnd.data();
    destroySplash();
    // A run that got no main window still saves here. A failed start only releases the lock, and a
    // second copy does neither.
    if (!m_bPrevInstance && !m_bStartFailed) {
        SaveSettings();
        SaveStdProfileSettings();
        UnlockStartFile();
    }
    if (!m_bPrevInstance)
        m_hMutex.release();
    return 0;
}

bool CVorlanApp::ensureWorkFolder() {
    if (m_szAppDir.empty())
        return false;
    const std::string work = WorkFolderPath();
    struct stat st;
    if (::stat(work.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode); // a plain file of that name is no work folder
    // EEXIST can mean that another process made the folder after the stat() above; it is accepted
    // only if it really is a folder.
    return ::mkdir(work.c_str(), 0777) == 0 || (errno == EEXIST && platform::IsDirectory(work));
}

void CVorlanApp::removeStaleWorkFiles() {
    // Working copies (opened and scanned images, corrections) and scratch
    // files of records and saves that killed or crashed runs left behind.
    platform::RemoveTemporariesOfEndedRuns(WorkFolderPath(), {{"Temp", {".tmp", ".bmp"}}});
    platform::RemoveTemporariesOfEndedRuns(platform::TempFolder(), {{"vlf", {".tmp", ".tif", ".vlt"}}});
}

void CVorlanApp::setDefaultFolders() {
    m_szImageSaveDir = m_szAppDir + "Image";
    m_szImageOpenDir = m_szAppDir + "Sample";
    // Names the same folder as m_szImageOpenDir, so the loop below does not list it.
    m_szImportDir = m_szAppDir + "Sample";
    m_szDataDir = m_szAppDir + "Data";
    m_szTemplateDir = m_szAppDir + "Template";
    // The dialogs start in these; made like Work, so that none opens on a
    // folder that is not there. One that cannot be made is no reason to
    // stop: the dialog then starts in the nearest folder that exists.
    for (const std::string *folder : {&m_szImageSaveDir, &m_szImageOpenDir, &m_szDataDir, &m_szTemplateDir})
        if (!platform::IsDirectory(*folder))
            ::mkdir(folder->c_str(), 0777);
}

void CVorlanApp::endSplash() {
    if (!m_pSplash)
        return;
    WaitForSplash(*m_pSplash, m_timeSplash, m_nSplashSeconds, [] { return std::time(nullptr); });
    destroySplash();
}

void CVorlanApp::destroySplash() {
    delete m_pSplash;
    // Cleared so that the later calls from ExitInstance and the destructor do nothing.
    m_pSplash = nullptr;
}

BOOL CVorlanApp::LockStartFile() {
    // NotHeld lets the start go on without a message, just as Held does; InUse and CreateFailed
    // tell the user and stop it.
    switch (m_fileStartFlag.lock(StartFilePath())) {
    case platform::StartFileLock::Result::Held:
    case platform::StartFileLock::Result::NotHeld: return TRUE;
    case platform::StartFileLock::Result::InUse: showMessage(kMsgStartFileInUse); return FALSE;
    case platform::StartFileLock::Result::CreateFailed: showMessage(kMsgStartFileCannotCreate); return FALSE;
    }
    return FALSE;
}

void CVorlanApp::UnlockStartFile() { m_fileStartFlag.unlockAndDelete(); }

// The application object itself is passed as the settings, so the file fills the very members the
// windows use.
void CVorlanApp::LoadSettings() { LoadSettingsFile(SettingsFilePath(), *this); }

void CVorlanApp::SaveSettings() { SaveSettingsFile(SettingsFilePath(), *this); }

void CVorlanApp::LoadStdProfileSettings(int maxRecentFiles) {
    m_nMaxRecentFiles = maxRecentFiles;
    m_recentFiles.clear();
    QSettings settings = profile();
    settings.beginGroup(kRecentGroup);
    for (int i = 1; i <= maxRecentFiles; ++i) {
        // Empty entries are skipped and gaps close up: with only File1 and File3 stored, the list
        // has two paths, saved later as File1 and File2.
        QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty())
            m_recentFiles.append(file);
    }
}

void CVorlanApp::SaveStdProfileSettings() {
    // The limit is 0 until the list has been loaded; the stored list is then left alone.
    if (m_nMaxRecentFiles <= 0)
        return;
    QSettings settings = profile();
    settings.beginGroup(kRecentGroup);
    for (int i = 1; i <= m_nMaxRecentFiles; ++i) {
        QString key = QStringLiteral("File%1").arg(i);
        // Keys beyond the list are removed, so no old entry comes back: with a limit of 4 and two
        // files, File3 and File4 go.
        if (i <= m_recentFiles.size())
            settings.setValue(key, m_recentFiles.at(i - 1));
        else
            settings.remove(key);
    }
}

void CVorlanApp::AddToRecentFileList(const QString &path) {
    // Removing first moves a known path to the front instead of listing it twice: adding C to A,
    // B, C gives C, A, B.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_nMaxRecentFiles > 0 && m_recentFiles.size() > m_nMaxRecentFiles)
        m_recentFiles.removeLast();
}

BOOL CVorlanApp::PreTranslateMessage(QObject *receiver, QKeyEvent *key) {
    return m_keyPreTranslator && m_keyPreTranslator(receiver, key) ? TRUE : FALSE;
}

bool CVorlanApp::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && m_keyPreTranslator) {
        // The application sees a key press once for every widget it climbs
        // through; only its first receiver, the focus widget, counts.
        QWidget *focus = QApplication::focusWidget();
        // Without a focus widget the key counts when it reaches a top-level window. isWidgetType()
        // must come before the cast, since objects that are no widgets pass through here too.
        bool first = focus ? watched == focus
                           : watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow();
        if (first && PreTranslateMessage(watched, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void CVorlanApp::OnAppAbout() {
    // GetMainWnd() is null before the main window exists; the box then simply has no parent.
    CAboutDlg dlg(GetMainWnd());
    dlg.exec();
}

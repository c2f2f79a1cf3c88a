#include "shell/image_load_env/image_load_env.h"

#include "platform/temp_files.h"
#include "shell/app/vorlan_app.h"
#include "view/dialogs/resolution_dlg.h"

#include "platform/file_dialog.h"
#include "view/commands/command_ids.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <memory>
#include <QCursor>

ShellImageLoadEnvironment::ShellImageLoadEnvironment(CVorlanApp *app) : m_app(app) {}
ShellImageLoadEnvironment::~ShellImageLoadEnvironment() = default;

CVorlanApp *ShellImageLoadEnvironment::App() const { return m_app ? m_app : AfxGetApp(); }

std::string ShellImageLoadEnvironment::WorkFolder() const {
    const CVorlanApp *app = App();
    // Before the program folder is known (no application object), the
    // temporary folder's "Work" keeps the files out of the user's folders.
    if (!app || app->m_szAppDir.empty())
        return platform::TempFolder() + "/" + kWorkFolderName;
    return app->WorkFolderPath();
}

int ShellImageLoadEnvironment::LoadRotation() const {
    const CVorlanApp *app = App();
    const int r = app ? app->m_env.nLoadRotation : 0;
    return r >= 0 && r <= 3 ? r : 0;
}

int ShellImageLoadEnvironment::AskResolution() {
    // The question is asked with the normal cursor, even inside a load.
    const bool waiting = m_wait != nullptr;
    m_wait.reset();
    const CVorlanApp *app = App();
    const int dpi = AskImageResolution(app ? app->GetMainWnd() : nullptr);
    if (waiting)
        m_wait = std::make_unique<platform::WaitCursor>();
    return dpi;
}

void ShellImageLoadEnvironment::BeginWait() {
    if (!m_wait)
        m_wait = std::make_unique<platform::WaitCursor>();
}

void ShellImageLoadEnvironment::EndWait() { m_wait.reset(); }

ScopedImageLoadEnvironment::ScopedImageLoadEnvironment(CVorlanApp *app) : m_env(app) {
    SetImageLoadEnvironment(&m_env);
}

ScopedImageLoadEnvironment::~ScopedImageLoadEnvironment() {
    if (&CurrentImageLoadEnvironment() == &m_env)
        SetImageLoadEnvironment(nullptr);
}

void OpenImageFromTestHook(QWidget *mainWindow) {
    const QByteArray path = qgetenv("LUMINARIS_OPEN_IMAGE");
    if (path.isEmpty() || !mainWindow)
        return;
    QTimer::singleShot(0, mainWindow, [mainWindow, path] {
        // The view class has no meta-object of its own: found by its C++ type.
        CVorlanView *view = nullptr;
        for (QWidget *w : mainWindow->findChildren<QWidget *>())
            if (!view)
                view = dynamic_cast<CVorlanView *>(w);
        if (!view)
            return;
        const QString file = QFile::decodeName(path);
        // The hook answers the open dialog of this one command; every later
        // dialog is the real one again.
        platform::FileDialogPresenter previous = platform::CurrentFileDialogPresenter();
        platform::SetFileDialogPresenter(
            [file](const platform::FileDialogRequest &) { return std::optional<QString>(file); });
        view->ExecuteCommand(ID_FILE_OPEN);
        platform::SetFileDialogPresenter(previous);
    });
}

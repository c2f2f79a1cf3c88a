#pragma once
// Image loading as the running program sees it: the "Work" folder of the
// program folder, the load rotation of the environment settings, the
// resolution question as a dialog and the wait cursor around the reads.
#include "model/image/image_loading.h"
#include "platform/wait_cursor.h"

#include <memory>

class CVorlanApp;

class ShellImageLoadEnvironment : public ImageLoadEnvironment {
public:
    // app null: the running application object (AfxGetApp) at each call.
    explicit ShellImageLoadEnvironment(CVorlanApp *app = nullptr);
    ~ShellImageLoadEnvironment() override;

    std::string WorkFolder() const override;
    int LoadRotation() const override;
    int AskResolution() override;
    void BeginWait() override;
    void EndWait() override;

private:
    CVorlanApp *App() const;
    CVorlanApp *m_app;
    std::unique_ptr<platform::WaitCursor> m_wait;
};

// Installs the environment for as long as the guard lives; the default one
// comes back afterwards.
class ScopedImageLoadEnvironment {
public:
    explicit ScopedImageLoadEnvironment(CVorlanApp *app = nullptr);
    ~ScopedImageLoadEnvironment();
    ScopedImageLoadEnvironment(const ScopedImageLoadEnvironment &) = delete;
    ScopedImageLoadEnvironment &operator=(const ScopedImageLoadEnvironment &) = delete;
    ShellImageLoadEnvironment &env() { return m_env; }

private:
    ShellImageLoadEnvironment m_env;
};

class QWidget;
// Test hook: with LUMINARIS_OPEN_IMAGE=path set, the open-image command runs
// once on that file as soon as the event loop starts (its file dialog
// answered with the path), so the program can be looked at with a form.
void OpenImageFromTestHook(QWidget *mainWindow);

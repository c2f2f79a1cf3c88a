#include "platform/widget_presenters.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/shutdown.h"
#include "shell/print_cli.h"
#include "shell/test_hooks.h"
#include "shell/vorlan_app.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>

namespace {

// The frame around the real form view; the view's first update runs once
// the frame, its splitter and both panes stand.
QWidget *createMainFrame(CVorlanApp &app) {
    CVorlanView *view = nullptr;
    QWidget *frame = CreateMainFrame(app, [&view](QWidget *parent) {
        view = new CVorlanView(parent);
        return FormViewParts{view, view, view};
    });
    if (view)
        view->OnInitialUpdate();
    return frame;
}

} // namespace

int main(int argc, char **argv) {
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvenalia"));
    QApplication::setApplicationName(QStringLiteral("ルミナリス"));
    // /p and /pt print and end here, with no window and no box.
    if (const std::optional<int> printed = RunCommandLinePrint(QApplication::arguments()))
        return *printed;
    platform::InstallWidgetPresenters();

    CVorlanApp app;
    app.SetMainFrameFactory(createMainFrame);
    InstallTestHooks(app);
    InstallShutdownRoads(app);

    if (!app.InitInstance()) {
        app.ExitInstance();
        return app.m_bPrevInstance ? 0 : 1;
    }
    ReportMainWindowShown(*app.GetMainWnd());
    if (!QuitRequestedByTest())
        qtApp.exec();
    return app.ExitInstance();
}

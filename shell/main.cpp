#include "platform/widget_presenters.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/shutdown.h"
#include "shell/frame/stand_in_panes.h"
#include "shell/test_hooks.h"
#include "shell/vorlan_app.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvenalia"));
    QApplication::setApplicationName(QStringLiteral("ルミナリス"));
    platform::InstallWidgetPresenters();

    CVorlanApp app;
    // The form view: a stand-in until the real one is plugged in here.
    app.SetMainFrameFactory([](CVorlanApp &a) { return CreateMainFrame(a, CreateStandInFormView); });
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

#include "platform/widget_presenters.h"
#include "shell/test_hooks.h"
#include "shell/vorlan_app.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QMainWindow>

#include <string_view>

namespace {

// Stands in for the main frame until the shell builds it: the form view is
// its central widget.
QWidget *createPlaceholderFrame(CVorlanApp &app) {
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("ルミナリス"));
    window->resize(1024, 768);
    RECT rc = app.GetMainWndRect();
    if (rc.left != -1 || rc.top != -1 || rc.right != -1 || rc.bottom != -1)
        window->setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    auto *view = new CVorlanView;
    window->setCentralWidget(view);
    view->OnInitialUpdate();
    return window;
}

} // namespace

int main(int argc, char **argv) {
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvenalia"));
    QApplication::setApplicationName(QStringLiteral("ルミナリス"));
    platform::InstallWidgetPresenters();

    CVorlanApp app;
    app.SetMainFrameFactory(createPlaceholderFrame);
    InstallTestHooks(app);

    if (!app.InitInstance()) {
        app.ExitInstance();
        return app.m_bPrevInstance ? 0 : 1;
    }
    ReportMainWindowShown(*app.GetMainWnd());
    // `luminaris FORM` opens the form as the open command does; a failure
    // has shown its message and the program goes on with an empty form.
    if (argc == 2 && argv[1][0] != '-' && std::string_view(argv[1]) != "/p" && std::string_view(argv[1]) != "/pt")
        if (auto *view = app.GetMainWnd()->findChild<CVorlanView *>())
            view->OpenDocument(argv[1]);
    if (!QuitRequestedByTest())
        qtApp.exec();
    return app.ExitInstance();
}

#include "platform/widget_presenters.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvenalia"));
    QApplication::setApplicationName(QStringLiteral("ルミナリス"));
    platform::InstallWidgetPresenters();

    // Stands in for the main frame until the shell builds it.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ルミナリス"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}

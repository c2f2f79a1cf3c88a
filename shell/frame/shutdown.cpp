#include "shell/frame/shutdown.h"

#include "platform/window_layer/termination.h"
#include "shell/app/vorlan_app.h"

#include <QApplication>
#include <QSessionManager>
#include <QWidget>

void InstallShutdownRoads(CVorlanApp &app) {
    platform::InstallTerminationHandler([&app](int) {
        // Closing the last window ends the event loop; the application
        // object then saves the settings and gives up the start file. When
        // the view keeps the window open (the user chose to go back to a
        // modified form), the program goes on.
        if (QWidget *frame = app.GetMainWnd())
            frame->close();
        else
            QCoreApplication::quit();
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &app, [&app](QSessionManager &manager) {
        QWidget *frame = app.GetMainWnd();
        if (frame && manager.allowsInteraction()) {
            bool closed = frame->close();
            manager.release();
            if (!closed) {
                manager.cancel();
                return;
            }
        }
        // Whether or not the session lets the program ask, what the run
        // changed in the settings is kept.
        app.SaveSettings();
    });
}

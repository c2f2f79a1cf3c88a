#include "shell/frame/shutdown.h"

#include "platform/message_box.h"
#include "platform/window_layer/termination.h"
#include "shell/app/vorlan_app.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QWidget>

void EndRunFromOutside(CVorlanApp &app) {
    // A second signal (Ctrl+C pressed twice) finds the window closed and its
    // layout taken already: only the loops are left to end.
    if (platform::QuestionsEnded()) {
        QCoreApplication::exit(0);
        return;
    }
    // A service manager or a closed terminal waits for no answer: what is
    // open gives up with "cancel", and nothing asks again.
    platform::EndQuestions();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    // The frame keeps its place and bars as it closes; the application
    // object saves the settings, removes the start file and the work files
    // once the main loop has ended. exit() ends every loop, also those of
    // a dialog the signal came in under.
    if (QWidget *frame = app.GetMainWnd())
        frame->close();
    QCoreApplication::exit(0);
}

void InstallShutdownRoads(CVorlanApp &app) {
    platform::InstallTerminationHandler([&app](int) { EndRunFromOutside(app); });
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

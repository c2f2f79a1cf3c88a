/*
 * Acts on environment switches so that a test can drive and observe the running program.
 * InstallTestHooks replaces the box and dialog presenters, may change the splash time and may
 * start watching standard input. The Report functions write one tagged line to standard error, and
 * only when the switch that sends the boxes there is on.
 */
#include "shell/app/test_hooks.h"

#include "platform/message_box.h"
#include "platform/window_layer/modal_dialog.h"
#include "shell/app/vorlan_app.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

// An unset variable, a text that is no number and "0" all count as off.
bool flagSet(const char *name) { return qEnvironmentVariableIntValue(name) != 0; }

bool g_quitRequested = false;

void watchStandardInput() {
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char buf[256];
        (void)::read(STDIN_FILENO, buf, sizeof buf);
        // At end of input the descriptor stays readable and the notifier would fire without end,
        // so it is switched off after its first activation. What was read does not matter.
        notifier->setEnabled(false);
        // Input may arrive while start-up still runs, before the main loop.
        g_quitRequested = true;
        QCoreApplication::quit();
    });
}

} // namespace

void InstallTestHooks(CVorlanApp &app) {
    if (flagSet("LUMINARIS_BOXES_TO_STDERR")) {
        platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest &req) {
            // One line per box: the texts' own line breaks are written escaped.
            QString text = req.text;
            // The backslash must go first: replaced last, it would also double the backslashes
            // that the CR and LF steps put in.
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            std::fprintf(stderr, "[MessageBox] %s\n", text.toUtf8().constData());
            std::fflush(stderr);
            return platform::DefaultAnswer(req.type);
        });
        platform::SetModalDialogPresenter([](QDialog &dialog) {
            std::fprintf(stderr, "[Dialog] %s\n", dialog.objectName().toUtf8().constData());
            // Written out before exec(), which blocks, so a waiting test sees the line while the
            // dialog is still open.
            std::fflush(stderr);
            return dialog.exec();
        });
    }
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("LUMINARIS_SPLASH_SECONDS", &ok);
    // Tells a given 0, which means no wait, from an unset or non-numeric variable, which leaves
    // the default time.
    if (ok)
        app.SetSplashSeconds(seconds);
    if (flagSet("LUMINARIS_QUIT_ON_STDIN"))
        watchStandardInput();
}

void ReportMainWindowShown(const QWidget &window) {
    if (!flagSet("LUMINARIS_BOXES_TO_STDERR"))
        return;
    std::fprintf(stderr, "[MainWindow] shown %s\n", window.isMaximized() ? "maximized" : "normal");
    std::fflush(stderr);
}

void ReportOpenedForm(const QWidget &window, int fields, int records, const QString &firstText) {
    if (!flagSet("LUMINARIS_BOXES_TO_STDERR"))
        return;
    // Both texts go in through one arg() call: a first text that itself contains "%4" stays as it
    // is, where a chained call would put the title into it.
    const QString line = QStringLiteral("[Form] fields %1, records %2, first '%3', title %4")
                             .arg(fields)
                             .arg(records)
                             .arg(firstText, window.windowTitle());
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

bool QuitRequestedByTest() { return g_quitRequested; }

unsigned StartCommandFromTestHook() {
    bool ok = false;
    const int id = qEnvironmentVariableIntValue("LUMINARIS_START_COMMAND", &ok);
    // Zero, negative and non-numeric values all mean no command: "-5" gives 0.
    return ok && id > 0 ? unsigned(id) : 0u;
}

void ReportScanEnded(const char *how) {
    if (!flagSet("LUMINARIS_BOXES_TO_STDERR"))
        return;
    std::fprintf(stderr, "[Scan] %s\n", how);
    std::fflush(stderr);
}

void ReportStartCommandRan() {
    if (!flagSet("LUMINARIS_BOXES_TO_STDERR"))
        return;
    std::fprintf(stderr, "[Command] ran\n");
    std::fflush(stderr);
}

/*
 * Runs a modal dialog through the installed runner, or through the dialog's own exec when none is
 * set, and returns its result.
 */
#include "platform/dialog_run.h"

#include <QDialog>

namespace platform {

namespace {
DialogRunner &Runner() {
    static DialogRunner runner;
    return runner;
}
} // namespace

void SetDialogRunner(DialogRunner runner) { Runner() = std::move(runner); }

DialogRunner CurrentDialogRunner() { return Runner(); }

int RunModalDialog(QDialog &dlg) {
    if (const DialogRunner &runner = Runner())
        return runner(dlg);
    return dlg.exec();
}

} // namespace platform

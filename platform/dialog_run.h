#pragma once
// The program's own modal dialogs (rename, field defaults, ...) run through
// here rather than through QDialog::exec, so that a test can drive the dialog
// it opened and answer it instead of waiting on its event loop.
#include <functional>

class QDialog;

namespace platform {

// Runs the dialog and returns its result (1 accepted, 0 rejected). Without a
// runner set, the dialog's own exec() runs.
using DialogRunner = std::function<int(QDialog &)>;
void SetDialogRunner(DialogRunner runner);
DialogRunner CurrentDialogRunner();

int RunModalDialog(QDialog &dlg);

} // namespace platform

#pragma once
// Modal runs of the program's own dialogs go through here, so that a test can
// drive the dialog's controls and end it instead of entering a blocking loop.
#include <functional>

class QDialog;

namespace platform {

// Runs the dialog modally and returns its result (QDialog::Accepted = 1 for
// OK, 0 otherwise); by default the dialog's own exec().
using DialogPresenter = std::function<int(QDialog &dialog)>;

int ExecDialog(QDialog &dialog);
// Replaces the presenter; an empty one restores the default.
void SetDialogPresenter(DialogPresenter presenter);
DialogPresenter CurrentDialogPresenter();

} // namespace platform

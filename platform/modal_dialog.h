#pragma once
// Modal dialogs of the program's own (the resolution question, ...) are run
// through here, so tests can answer them instead of entering a blocking loop.
#include <QDialog>

#include <functional>

namespace platform {

// Runs the dialog and returns its result (QDialog::Accepted or Rejected).
// A scripted presenter typically sets the dialog's controls and calls
// accept() or reject() on it.
using ModalDialogPresenter = std::function<int(QDialog &dialog)>;

// Runs the presenter (by default the dialog's own exec()).
int RunModalDialog(QDialog &dialog);
// Replaces the presenter; an empty one restores the default.
void SetModalDialogPresenter(ModalDialogPresenter presenter);

} // namespace platform

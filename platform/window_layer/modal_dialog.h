#pragma once
// Modal dialogs of the program's own (resolution, print, settings, wizard,
// scanner source...) run through here, so tests can answer a dialog, after
// acting on its real widgets, without entering its event loop.
#include <functional>

class QDialog;

namespace platform {

// Runs the dialog and returns its result (QDialog::Accepted or Rejected).
using ModalDialogPresenter = std::function<int(QDialog &dialog)>;

// Runs the presenter (by default the dialog's own exec()).
int RunModalDialog(QDialog &dialog);
// Replaces the presenter; an empty one restores the default.
void SetModalDialogPresenter(ModalDialogPresenter presenter);
ModalDialogPresenter CurrentModalDialogPresenter();

} // namespace platform

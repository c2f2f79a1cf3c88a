#pragma once
// Modal dialogs of the program's own (the print dialog, the position
// correction, the print preview, the page set-up) run through here, so that
// tests drive the dialog and give its answer instead of a blocking loop.
#include <functional>

class QDialog;

namespace platform {

// Runs the dialog and returns its result (QDialog::Accepted or Rejected).
// The default presenter is the dialog's own exec().
using DialogPresenter = std::function<int(QDialog &dialog)>;

int ExecDialog(QDialog &dialog);
// Replaces the presenter; an empty one restores the default.
void SetDialogPresenter(DialogPresenter presenter);

} // namespace platform

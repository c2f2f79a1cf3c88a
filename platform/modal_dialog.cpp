/*
 * Hands a dialog to the one program-wide presenter, or runs its own exec() while no presenter is
 * set.
 */
#include "platform/modal_dialog.h"

#include <QDialog>

namespace platform {

namespace {
DialogPresenter &presenter() {
    static DialogPresenter p;
    return p;
}
} // namespace

int ExecDialog(QDialog &dialog) {
    if (presenter())
        return presenter()(dialog);
    return dialog.exec();
}

void SetDialogPresenter(DialogPresenter p) { presenter() = std::move(p); }

} // namespace platform

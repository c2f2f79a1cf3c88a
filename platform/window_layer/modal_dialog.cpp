/*
 * Routes the program's own modal dialogs through one replaceable function, kept in a static that
 * the runner, the setter and the getter share.
 */
#include "platform/window_layer/modal_dialog.h"

#include "platform/message_box.h"

#include <QDialog>

namespace platform {

namespace {
ModalDialogPresenter &presenter() {
    static ModalDialogPresenter p;
    return p;
}
} // namespace

int RunModalDialog(QDialog &dialog) {
    // Checked first, so after questions have ended even a set presenter is not asked.
    if (QuestionsEnded())
        return QDialog::Rejected;
    if (presenter())
        return presenter()(dialog);
    return dialog.exec();
}

void SetModalDialogPresenter(ModalDialogPresenter p) {
    presenter() = std::move(p);
}

ModalDialogPresenter CurrentModalDialogPresenter() {
    return presenter();
}

} // namespace platform

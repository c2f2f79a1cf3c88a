#include "platform/modal_dialog.h"

namespace platform {

namespace {
ModalDialogPresenter &Presenter() {
    static ModalDialogPresenter presenter;
    return presenter;
}
} // namespace

int RunModalDialog(QDialog &dialog) {
    if (const ModalDialogPresenter &p = Presenter())
        return p(dialog);
    return dialog.exec();
}

void SetModalDialogPresenter(ModalDialogPresenter presenter) { Presenter() = std::move(presenter); }

} // namespace platform

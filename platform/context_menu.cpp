#include "platform/context_menu.h"

#include <utility>

namespace platform {

namespace {
ContextMenuPresenter &Presenter() {
    static ContextMenuPresenter presenter;
    return presenter;
}
} // namespace

void SetContextMenuPresenter(ContextMenuPresenter presenter) { Presenter() = std::move(presenter); }

void TrackContextMenu(int menuId, int x, int y) {
    // A copy: the presenter may install another while it runs.
    const ContextMenuPresenter presenter = Presenter();
    if (presenter)
        presenter(menuId, x, y);
}

} // namespace platform

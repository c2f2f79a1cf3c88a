/*
 * Answers popup menus through one process-wide replaceable function, with the menu's blocking
 * exec() as the fallback while none is set.
 */
#include "platform/window_layer/popup_menu.h"

#include <QMenu>

namespace platform {

namespace {
PopupMenuPresenter &presenter() {
    static PopupMenuPresenter p;
    return p;
}
} // namespace

QAction *TrackPopupMenu(QMenu &menu, const QPoint &screenPos) {
    if (presenter())
        return presenter()(menu, screenPos);
    return menu.exec(screenPos);
}

void SetPopupMenuPresenter(PopupMenuPresenter p) {
    presenter() = std::move(p);
}

} // namespace platform

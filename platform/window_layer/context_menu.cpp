/*
 * Shows a menu described as plain data and returns the chosen id. A request goes to the registered
 * presenter if there is one; otherwise ShowQMenu builds a QMenu from the items, shows it through
 * the popup menu layer's TrackPopupMenu overload and reads the id back from the chosen action.
 */
#include "platform/window_layer/context_menu.h"

#include "platform/window_layer/popup_menu.h"

#include <QAction>
#include <QMenu>

namespace platform {

namespace {

ContextMenuPresenter &Presenter() {
    static ContextMenuPresenter presenter;
    return presenter;
}

void Fill(QMenu &menu, const std::vector<MenuItem> &items) {
    for (const MenuItem &item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (!item.submenu.empty()) {
            Fill(*menu.addMenu(item.text), item.submenu);
        } else {
            QAction *action = menu.addAction(item.text);
            action->setData(item.id);
            action->setEnabled(item.enabled);
        }
    }
}

UINT ShowQMenu(const ContextMenuRequest &req) {
    QMenu menu;
    menu.setTitle(req.title);
    Fill(menu, req.items);
    const QAction *chosen = TrackPopupMenu(menu, req.globalPos);
    // The menu owns its actions, so the id must be read before menu goes out of scope.
    return chosen ? chosen->data().toUInt() : 0;
}

} // namespace

void SetContextMenuPresenter(ContextMenuPresenter presenter) { Presenter() = std::move(presenter); }

ContextMenuPresenter CurrentContextMenuPresenter() { return Presenter(); }

UINT TrackPopupMenu(const ContextMenuRequest &req) {
    if (Presenter())
        return Presenter()(req);
    return ShowQMenu(req);
}

} // namespace platform

#pragma once
// Context menus behind one thin layer, as message boxes and file dialogs:
// the widget layer shows a QMenu and waits for the choice, tests script it.
// A menu is plain data, so what it holds can be checked without showing it.
#include "platform/win_types.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

namespace platform {

struct MenuItem {
    UINT id = 0;        // 0 with an empty text: a separator
    QString text;
    std::vector<MenuItem> submenu;
    bool enabled = true;
    bool IsSeparator() const { return id == 0 && text.isEmpty() && submenu.empty(); }
};

struct ContextMenuRequest {
    int menuId = 0;               // the menu resource's number (173, 174, ...)
    QString title;                // the menu resource's name
    std::vector<MenuItem> items;
    QPoint globalPos;
};

// Returns the chosen command id, 0 when the menu was dismissed.
using ContextMenuPresenter = std::function<UINT(const ContextMenuRequest &)>;
void SetContextMenuPresenter(ContextMenuPresenter presenter);
ContextMenuPresenter CurrentContextMenuPresenter();

// Shows the menu through the presenter (a QMenu when none is set).
UINT TrackPopupMenu(const ContextMenuRequest &req);

} // namespace platform

#pragma once
// Popup menus opened by the program (toolbar drop-downs, context menus) go
// through here, so tests can choose an item instead of a blocking menu loop.
#include <QPoint>

#include <functional>

class QAction;
class QMenu;

namespace platform {

// Shows the menu at a screen position; the chosen action or null.
using PopupMenuPresenter = std::function<QAction *(QMenu &menu, const QPoint &screenPos)>;

// Runs the presenter (by default the menu's own loop).
QAction *TrackPopupMenu(QMenu &menu, const QPoint &screenPos);
// Replaces the presenter; an empty one restores the default.
void SetPopupMenuPresenter(PopupMenuPresenter presenter);

} // namespace platform

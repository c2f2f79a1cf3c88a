#pragma once
// Context menus of the command table, shown by number. The main frame
// installs the presenter that builds and tracks the menu; without one (tests,
// a view on its own) the request is dropped, so nothing ever blocks.
#include <functional>

namespace platform {

// menuId: the menu's number (173, 174, ...); x, y: global screen position.
using ContextMenuPresenter = std::function<void(int menuId, int x, int y)>;
void SetContextMenuPresenter(ContextMenuPresenter presenter);
void TrackContextMenu(int menuId, int x, int y);

} // namespace platform

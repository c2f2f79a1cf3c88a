# Popup menus through one presenter; SIGTERM/SIGINT delivered on the event loop.
target_sources(platform_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/popup_menu.h ${CMAKE_CURRENT_LIST_DIR}/popup_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/termination.h ${CMAKE_CURRENT_LIST_DIR}/termination.cpp)
# Modal dialogs of the program's own through one presenter.
target_sources(platform_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.h ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.cpp)

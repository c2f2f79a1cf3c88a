# Popup menus (context menus are data shown through them) and modal dialogs
# through one presenter each; SIGTERM, SIGINT and SIGHUP read on the event loop.
target_sources(platform_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/popup_menu.h ${CMAKE_CURRENT_LIST_DIR}/popup_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_menu.h ${CMAKE_CURRENT_LIST_DIR}/context_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.h ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/termination.h ${CMAKE_CURRENT_LIST_DIR}/termination.cpp)

# Modal dialogs through one presenter, so tests never block.
target_sources(platform_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.h ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.cpp)

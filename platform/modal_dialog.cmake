# Modal dialog runs through one presenter, scripted by the tests.
target_sources(platform_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.h ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.cpp)

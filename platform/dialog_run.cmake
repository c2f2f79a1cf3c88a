# Modal runs of the program's own dialogs, scriptable by tests.
target_sources(platform_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialog_run.h ${CMAKE_CURRENT_LIST_DIR}/dialog_run.cpp)

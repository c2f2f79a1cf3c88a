# The modeless find and replace dialogs with their shared histories.
add_library(shell_find_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/find_history.h ${CMAKE_CURRENT_LIST_DIR}/find_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find_dlg.h ${CMAKE_CURRENT_LIST_DIR}/find_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replace_dlg.h ${CMAKE_CURRENT_LIST_DIR}/replace_dlg.cpp)
target_include_directories(shell_find_dialogs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(shell_find_dialogs PUBLIC platform Qt6::Widgets)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_find_dialogs CACHE INTERNAL "")

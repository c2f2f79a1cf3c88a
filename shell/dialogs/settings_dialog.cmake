# The environment settings dialog.
add_library(shell_settings_dlg STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings_dlg.h ${CMAKE_CURRENT_LIST_DIR}/settings_dlg.cpp)
target_link_libraries(shell_settings_dlg PUBLIC shell_app platform_gui Qt6::Widgets)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_settings_dlg CACHE INTERNAL "")

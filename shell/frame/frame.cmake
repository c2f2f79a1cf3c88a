# The main window: command table and routing, menus, toolbars, status bar,
# splitter, colour and icon menus, and the program's own icons.
set(_d ${CMAKE_CURRENT_LIST_DIR})
add_library(shell_frame STATIC
  ${_d}/command_table.h ${_d}/command_table.cpp ${_d}/command_routing.h
  ${_d}/command_icons.h ${_d}/command_icons.cpp
  ${_d}/form_view_parts.h ${_d}/stand_in_panes.h ${_d}/stand_in_panes.cpp
  ${_d}/edit_window.h ${_d}/edit_window.cpp
  ${_d}/window_placement.h ${_d}/window_placement.cpp
  ${_d}/frame_toolbars.h ${_d}/frame_toolbars.cpp
  ${_d}/main_splitter.h ${_d}/main_splitter.cpp
  ${_d}/color_menu.h ${_d}/color_menu.cpp
  ${_d}/icon_menu.h ${_d}/icon_menu.cpp
  ${_d}/main_frame.h ${_d}/main_frame.cpp ${_d}/main_frame_bars.cpp ${_d}/main_frame_commands.cpp ${_d}/main_frame_tasks.cpp
  ${_d}/shutdown.h ${_d}/shutdown.cpp
  ${PROJECT_SOURCE_DIR}/res/luminaris.qrc)
set_target_properties(shell_frame PROPERTIES AUTORCC ON)
target_link_libraries(shell_frame PUBLIC shell_app shell_scan shell_help shell_find_dialogs view_skew_dialog widgets_controls view_commands ime platform_gui Qt6::Widgets Qt6::Svg)
# The printer set-up, position-correction and print-scale commands.
target_link_libraries(shell_frame PUBLIC view_print_dialogs Qt6::PrintSupport)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_frame CACHE INTERNAL "")
target_link_libraries(shell_frame PUBLIC shell_settings_dlg)

# The application object: start-up, single instance, start file, settings file;
# it is the form view's host.
add_library(shell_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings_file.h ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_folder.h ${CMAKE_CURRENT_LIST_DIR}/program_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_wnd.h ${CMAKE_CURRENT_LIST_DIR}/splash_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_dlg.h ${CMAKE_CURRENT_LIST_DIR}/about_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vorlan_app.h ${CMAKE_CURRENT_LIST_DIR}/vorlan_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vorlan_app_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_hooks.h ${CMAKE_CURRENT_LIST_DIR}/test_hooks.cpp)
target_link_libraries(shell_app PUBLIC platform_gui instance_lock model model_settings view_host shell_import_ui Qt6::Widgets)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_app CACHE INTERNAL "")

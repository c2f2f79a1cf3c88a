# The import wizard, its start-field list, the preview window and the
# Shift-JIS conversion of UTF-8 import files. The form view runs them.
set(_im ${CMAKE_CURRENT_LIST_DIR})
add_library(shell_import_ui STATIC
  ${_im}/import_encoding.h ${_im}/import_encoding.cpp
  ${_im}/start_field.h ${_im}/start_field.cpp
  ${_im}/grid_list.h ${_im}/grid_list.cpp
  ${_im}/start_field_dlg.h ${_im}/start_field_dlg.cpp
  ${_im}/import_wizard.h ${_im}/import_wizard.cpp
  ${_im}/import_preview_dlg.h ${_im}/import_preview_dlg.cpp)
target_include_directories(shell_import_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(shell_import_ui PUBLIC shell_import model_attr platform_gui Qt6::Widgets)
target_link_libraries(view_form PUBLIC shell_import_ui)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_import_ui CACHE INTERNAL "")

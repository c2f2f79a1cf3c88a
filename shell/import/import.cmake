# The import wizard, its start-field list and the preview window. The form
# view asks for them through its host, the application object.
set(_im ${CMAKE_CURRENT_LIST_DIR})
add_library(shell_import_ui STATIC
  ${_im}/start_field.h ${_im}/start_field.cpp
  ${_im}/grid_list.h ${_im}/grid_list.cpp
  ${_im}/start_field_dlg.h ${_im}/start_field_dlg.cpp
  ${_im}/import_wizard.h ${_im}/import_wizard.cpp
  ${_im}/import_preview_dlg.h ${_im}/import_preview_dlg.cpp)
target_include_directories(shell_import_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(shell_import_ui PUBLIC view_form model_import_file model_attr platform_gui Qt6::Widgets)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_import_ui CACHE INTERNAL "")

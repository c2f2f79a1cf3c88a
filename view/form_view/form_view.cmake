# The form view: the owner of the open form, its modes, command dispatch and
# command states, and the command handlers split by concern.
set(_fv ${CMAKE_CURRENT_LIST_DIR})
add_library(view_form STATIC
  ${_fv}/view_modes.h ${_fv}/view_host.h
  ${_fv}/import_settings.h ${_fv}/import_settings.cpp
  ${_fv}/vorlan_view.h ${_fv}/vorlan_view.cpp
  ${_fv}/vorlan_view_modes.cpp
  ${_fv}/vorlan_view_display.cpp
  ${_fv}/vorlan_view_dispatch.cpp
  ${_fv}/vorlan_view_states.cpp
  ${_fv}/vorlan_view_documents.cpp
  ${_fv}/form_file_set.h ${_fv}/form_file_set.cpp
  ${_fv}/vorlan_view_records.cpp
  ${_fv}/search_records.h ${_fv}/search_records.cpp
  ${_fv}/vorlan_view_undo.cpp
  ${_fv}/vorlan_view_fields.cpp
  ${_fv}/vorlan_view_fieldops.cpp
  ${_fv}/vorlan_view_split.cpp
  ${_fv}/vorlan_view_print.cpp ${_fv}/print_pass.h
  ${_fv}/vorlan_view_image_open.cpp
  ${_fv}/vorlan_view_image_edit.cpp
  ${_fv}/vorlan_view_import.cpp)
target_include_directories(view_form PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(view_form PUBLIC view_dialogs widgets_controls view_canvas view_commands view_print model model_template
  model_attr model_records model_clipboard model_undo model_image imaging formdef view_host model_import_file platform
  platform_gui platform_snapshots Qt6::Widgets)
# The print path's dialogs and preview.
target_link_libraries(view_form PUBLIC view_print_dialogs Qt6::PrintSupport)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_form CACHE INTERNAL "")

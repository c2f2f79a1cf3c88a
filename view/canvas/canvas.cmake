# The canvas and its picture frame: zoom, scroll and painting; its input with
# the field tracker, the dividers, the context menus and the cursors.
add_library(view_canvas STATIC
  ${CMAKE_CURRENT_LIST_DIR}/canvas_modes.h
  ${CMAKE_CURRENT_LIST_DIR}/zoom_image.h ${CMAKE_CURRENT_LIST_DIR}/zoom_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pict_view.h ${CMAKE_CURRENT_LIST_DIR}/pict_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pict_view_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_tracker.h ${CMAKE_CURRENT_LIST_DIR}/field_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_cursors.h ${CMAKE_CURRENT_LIST_DIR}/canvas_cursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pict_frame.h ${CMAKE_CURRENT_LIST_DIR}/pict_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_editor_codes.h
  ${CMAKE_CURRENT_LIST_DIR}/field_editor.h ${CMAKE_CURRENT_LIST_DIR}/field_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_rich_edit.h ${CMAKE_CURRENT_LIST_DIR}/field_rich_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vertical_field_edit.h ${CMAKE_CURRENT_LIST_DIR}/vertical_field_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pict_view_editor.cpp)
target_include_directories(view_canvas PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(view_canvas PUBLIC platform platform_gui imaging model_image model_template
  model_attr model_records model_undo view_draw view_host Qt6::Widgets)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_canvas CACHE INTERNAL "")

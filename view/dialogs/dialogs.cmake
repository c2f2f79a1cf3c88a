# Small dialogs of the form view: guide lines of a split, field order, save format.
set(_dlg ${CMAKE_CURRENT_LIST_DIR})
add_library(view_dialogs STATIC
  ${_dlg}/guide_line_dlg.h ${_dlg}/guide_line_dlg.cpp
  ${_dlg}/field_order_dlg.h ${_dlg}/field_order_dlg.cpp
  ${_dlg}/save_format_dlg.h ${_dlg}/save_format_dlg.cpp)
target_include_directories(view_dialogs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(view_dialogs PUBLIC platform Qt6::Widgets)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_dialogs CACHE INTERNAL "")

# The position-correction and print-scale dialogs of the print path, with
# the arrow icons they show.
qt6_add_resources(_print_dialogs_rcc ${CMAKE_CURRENT_LIST_DIR}/print_dialogs.qrc)
add_library(view_print_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_print_state.h ${CMAKE_CURRENT_LIST_DIR}/test_print_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_offset_preview.h ${CMAKE_CURRENT_LIST_DIR}/paper_offset_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_offset_dlg.h ${CMAKE_CURRENT_LIST_DIR}/paper_offset_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_scale_dlg.h ${CMAKE_CURRENT_LIST_DIR}/print_scale_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paper_offset_run.h ${CMAKE_CURRENT_LIST_DIR}/paper_offset_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_dlg.h ${CMAKE_CURRENT_LIST_DIR}/print_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printer_chooser.h ${CMAKE_CURRENT_LIST_DIR}/printer_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printer_setup_dlg.h ${CMAKE_CURRENT_LIST_DIR}/printer_setup_dlg.cpp
  ${_print_dialogs_rcc})
target_link_libraries(view_print_dialogs PUBLIC widgets_controls view_host view_commands view_draw model_format
  platform Qt6::Widgets)
# The print dialog and running the correction dialog for the view.
target_link_libraries(view_print_dialogs PUBLIC view_print platform_gui Qt6::PrintSupport)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_print_dialogs CACHE INTERNAL "")

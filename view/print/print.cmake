# The record printer and its print jobs (printer, PDF and image devices).
add_library(view_print STATIC
  ${CMAKE_CURRENT_LIST_DIR}/print_dc.h ${CMAKE_CURRENT_LIST_DIR}/print_dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_info.h ${CMAKE_CURRENT_LIST_DIR}/record_value_request.h
  ${CMAKE_CURRENT_LIST_DIR}/record_printer.h ${CMAKE_CURRENT_LIST_DIR}/record_printer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_job.h ${CMAKE_CURRENT_LIST_DIR}/print_job.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printer_setup.h ${CMAKE_CURRENT_LIST_DIR}/printer_setup.cpp)
target_link_libraries(view_print PUBLIC view_draw model_layout model_attr model_format model_records model_template
  formdef platform Qt6::Gui Qt6::PrintSupport)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_print CACHE INTERNAL "")

# Field text layout, the drawing toolkit, the input-method layer and the
# record printer.
luminaris_add_test(test_text_layout ${CMAKE_CURRENT_LIST_DIR}/text_layout_test.cpp LIBS model_layout)
luminaris_add_test(test_ime ${CMAKE_CURRENT_LIST_DIR}/ime_test.cpp LIBS ime Qt6::Widgets)
luminaris_add_test(test_view_draw ${CMAKE_CURRENT_LIST_DIR}/view_draw_test.cpp LIBS view_draw model_layout)
luminaris_add_test(test_record_printer ${CMAKE_CURRENT_LIST_DIR}/record_printer_test.cpp
  LIBS view_print test_form_window Qt6::PrintSupport)
luminaris_add_test(test_print_background ${CMAKE_CURRENT_LIST_DIR}/print_background_test.cpp
  LIBS view_print test_form_window Qt6::PrintSupport)

# The undo record and the field clipboard.
luminaris_add_test(test_clipboard
  ${CMAKE_CURRENT_LIST_DIR}/undo_record_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_clipboard_test.cpp
  LIBS model_undo model_clipboard test_form_window)

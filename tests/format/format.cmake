luminaris_add_test(test_format
  ${CMAKE_CURRENT_LIST_DIR}/text_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/char_convert_test.cpp
  LIBS model_format)

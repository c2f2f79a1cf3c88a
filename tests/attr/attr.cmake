luminaris_add_test(test_attr
  ${CMAKE_CURRENT_LIST_DIR}/attr_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/field_attr_rec_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_attr_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_attr_file_test.cpp
  LIBS model_attr)

luminaris_add_test(test_synthetic_forms ${CMAKE_CURRENT_LIST_DIR}/synthetic_form_test.cpp LIBS synthetic_forms)
luminaris_add_test(test_analysis
  ${CMAKE_CURRENT_LIST_DIR}/analysis_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/form_analysis_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_field_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_form_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_edit_test.cpp
  LIBS model_analysis synthetic_forms)

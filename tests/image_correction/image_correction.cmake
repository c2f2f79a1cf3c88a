luminaris_add_test(test_image_correction
  ${CMAKE_CURRENT_LIST_DIR}/image_correction_test.cpp
  LIBS model_image_correction image_test_support synthetic_forms)

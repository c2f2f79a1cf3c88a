add_library(image_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/image_test_support.h ${CMAKE_CURRENT_LIST_DIR}/image_test_support.cpp)
target_include_directories(image_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(image_test_support PUBLIC imaging synthetic_forms)

luminaris_add_test(test_imaging
  ${CMAKE_CURRENT_LIST_DIR}/borders_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rastio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiffhdr_test.cpp
  LIBS imaging image_test_support synthetic_forms peak_memory)

luminaris_add_test(test_image
  ${CMAKE_CURRENT_LIST_DIR}/work_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_loading_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/box_test_test.cpp
  LIBS model_image image_test_support synthetic_forms)

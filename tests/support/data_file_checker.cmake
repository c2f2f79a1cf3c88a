# An independent reader of data file images, for the record store's tests.
add_library(data_file_checker STATIC
  ${CMAKE_CURRENT_LIST_DIR}/data_file_checker.h ${CMAKE_CURRENT_LIST_DIR}/data_file_checker.cpp)
target_include_directories(data_file_checker PUBLIC ${PROJECT_SOURCE_DIR}/tests)

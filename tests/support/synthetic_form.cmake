# Synthetic 1-bit form images drawn by tests and benchmarks.
add_library(synthetic_forms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/synthetic_form.h ${CMAKE_CURRENT_LIST_DIR}/synthetic_form.cpp
)
target_include_directories(synthetic_forms PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(synthetic_forms PUBLIC platform)

# A form saved to its four files, for tests and benchmarks of opening and printing.
add_library(saved_form STATIC ${CMAKE_CURRENT_LIST_DIR}/saved_form.h ${CMAKE_CURRENT_LIST_DIR}/saved_form.cpp)
target_include_directories(saved_form PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(saved_form PUBLIC model_template model_attr model_records formdef imaging platform)

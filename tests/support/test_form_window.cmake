# A stand-in form view answering the getter messages (template, attribute
# list, record store, record values).
add_library(test_form_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_form_window.h ${CMAKE_CURRENT_LIST_DIR}/test_form_window.cpp)
target_include_directories(test_form_window PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(test_form_window PUBLIC model_attr model_records model_template formdef platform)

# A stand-in main frame and splitter around a form view.
add_library(test_frame_stub STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_frame_stub.h ${CMAKE_CURRENT_LIST_DIR}/test_frame_stub.cpp)
target_include_directories(test_frame_stub PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(test_frame_stub PUBLIC platform Qt6::Widgets)

# A stand-in form view for the frame's tests: records commands and messages,
# answers command states from a table.
add_library(test_view_stub STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_view_stub.h ${CMAKE_CURRENT_LIST_DIR}/test_view_stub.cpp)
target_include_directories(test_view_stub PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(test_view_stub PUBLIC view_commands platform Qt6::Widgets)

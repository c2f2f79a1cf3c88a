# A stand-in form view for the frame's tests: records commands and messages,
# answers command states from a table.
add_library(test_command_view STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_command_view.h ${CMAKE_CURRENT_LIST_DIR}/test_command_view.cpp)
target_include_directories(test_command_view PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(test_command_view PUBLIC view_commands platform Qt6::Widgets)

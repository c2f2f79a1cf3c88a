# A stand-in splitter and form view around the attribute panel.
add_library(test_panel_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_panel_host.h ${CMAKE_CURRENT_LIST_DIR}/test_panel_host.cpp)
target_include_directories(test_panel_host PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(test_panel_host PUBLIC shell_panel formdef model_attr platform)

# The main window: command table, routing, menus, keys, bars, status bar,
# splitter and colour menu, against a stand-in view.
luminaris_add_test(test_frame ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp LIBS shell_frame test_command_view Qt6::Test)
luminaris_add_test(test_frame_tasks ${CMAKE_CURRENT_LIST_DIR}/frame_tasks_test.cpp LIBS shell_frame test_command_view Qt6::Test)
# The main window with the real form view: format buttons, display toggles
# and the position correction.
luminaris_add_test(test_frame_view ${CMAKE_CURRENT_LIST_DIR}/frame_view_test.cpp
  LIBS view_form shell_frame Qt6::Test)

# The main window: command table, routing, menus, keys, bars, status bar,
# splitter and colour menu, against a stand-in view.
luminaris_add_test(test_frame ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp LIBS shell_frame test_command_view Qt6::Test)
luminaris_add_test(test_frame_tasks ${CMAKE_CURRENT_LIST_DIR}/frame_tasks_test.cpp LIBS shell_frame test_command_view Qt6::Test)

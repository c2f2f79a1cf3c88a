find_package(Qt6 REQUIRED COMPONENTS Test)
# The find and replace engine, runs on the form view, and the two dialogs.
luminaris_add_test(test_find ${CMAKE_CURRENT_LIST_DIR}/find_test.cpp
  LIBS shell_app view_form shell_find_dialogs test_frame_stub Qt6::Test)

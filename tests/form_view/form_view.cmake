find_package(Qt6 REQUIRED COMPONENTS Test)
# The form view: modes, getters, the display image and the command dispatcher.
luminaris_add_test(test_form_view ${CMAKE_CURRENT_LIST_DIR}/form_view_test.cpp
  LIBS shell_app view_form test_frame_stub Qt6::Test)

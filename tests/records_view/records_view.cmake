find_package(Qt6 REQUIRED COMPONENTS Test)
# Record commands, input order, values and field geometry on the form view.
luminaris_add_test(test_records_view ${CMAKE_CURRENT_LIST_DIR}/records_view_test.cpp
  LIBS shell_app view_form test_frame_stub Qt6::Test)

find_package(Qt6 REQUIRED COMPONENTS Test)
# The import wizard, running an import and pasting text records, on a real
# form view inside a stand-in frame.
luminaris_add_test(test_import ${CMAKE_CURRENT_LIST_DIR}/import_test.cpp
  LIBS shell_app view_form test_frame_stub Qt6::Test)

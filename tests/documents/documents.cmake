find_package(Qt6 REQUIRED COMPONENTS Test)
# Form documents, field commands and split on the real form view.
luminaris_add_test(test_documents ${CMAKE_CURRENT_LIST_DIR}/documents_test.cpp
  LIBS shell_app view_form test_frame_stub synthetic_forms Qt6::Test)
luminaris_add_test(test_field_commands ${CMAKE_CURRENT_LIST_DIR}/field_commands_test.cpp
  LIBS shell_app view_form test_frame_stub Qt6::Test)

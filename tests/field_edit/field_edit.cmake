find_package(Qt6 REQUIRED COMPONENTS Test)
# Editing fields on the real view with mouse and keys, and the view's undo.
luminaris_add_test(test_field_edit ${CMAKE_CURRENT_LIST_DIR}/field_edit_test.cpp
  LIBS shell_app view_form test_frame_stub Qt6::Test)
luminaris_add_test(test_undo_view ${CMAKE_CURRENT_LIST_DIR}/undo_view_test.cpp
  LIBS shell_app view_form test_frame_stub platform_snapshots Qt6::Test)

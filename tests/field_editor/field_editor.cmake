find_package(Qt6 REQUIRED COMPONENTS Test)
# The in-place editors on the real form view and canvas.
luminaris_add_test(test_field_editor ${CMAKE_CURRENT_LIST_DIR}/field_editor_test.cpp
  LIBS shell_app view_form test_frame_stub Qt6::Test)
# Typing across mode changes, zoom steps, clicks, font changes and find.
luminaris_add_test(test_typing_across_changes ${CMAKE_CURRENT_LIST_DIR}/typing_across_changes_test.cpp
  LIBS shell_app view_form test_frame_stub Qt6::Test)

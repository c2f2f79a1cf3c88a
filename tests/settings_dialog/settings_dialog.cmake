find_package(Qt6 REQUIRED COMPONENTS Test)
# The environment settings dialog on real widgets.
luminaris_add_test(test_settings_dialog ${CMAKE_CURRENT_LIST_DIR}/settings_dialog_test.cpp
  LIBS shell_settings_dlg Qt6::Test)

# The position-correction and print-scale dialogs, with stand-in owners.
find_package(Qt6 REQUIRED COMPONENTS Test)
luminaris_add_test(test_print_dialogs ${CMAKE_CURRENT_LIST_DIR}/print_dialogs_test.cpp
  LIBS shell_app view_print_dialogs Qt6::Test)

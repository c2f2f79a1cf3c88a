# The attribute panel, its tab control and pages, and the name and defaults
# dialogs, on real widgets around a stand-in view with fields.
find_package(Qt6 REQUIRED COMPONENTS Test)
luminaris_add_test(test_panel ${CMAKE_CURRENT_LIST_DIR}/panel_test.cpp
  LIBS test_panel_host shell_panel Qt6::Test)
luminaris_add_test(test_panel_pages ${CMAKE_CURRENT_LIST_DIR}/panel_pages_test.cpp
  LIBS test_panel_host shell_panel Qt6::Test)

# The program's own controls, on real widgets.
find_package(Qt6 REQUIRED COMPONENTS Test)
luminaris_add_test(test_controls ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp LIBS widgets_controls Qt6::Test)

# The print path: dialog, ranges, preview, test print, frame commands, and
# printing from the command line as a process.
find_package(Qt6 REQUIRED COMPONENTS Test)
luminaris_add_test(test_print_path ${CMAKE_CURRENT_LIST_DIR}/print_path_test.cpp
  LIBS view_form shell_frame shell_image_env test_frame_stub saved_form synthetic_forms image_test_support
  Qt6::Test Qt6::PrintSupport)
target_compile_definitions(test_print_path PRIVATE LUMINARIS_EXE="$<TARGET_FILE:luminaris>")
add_dependencies(test_print_path luminaris)

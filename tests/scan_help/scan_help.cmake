# The scanner link over SANE's test backend, version information, help and
# the update check.
if(TARGET shell_scan)
  luminaris_add_test(test_scan ${CMAKE_CURRENT_LIST_DIR}/scan_test.cpp LIBS shell_scan imaging)
  luminaris_add_test(test_scanned_form ${CMAKE_CURRENT_LIST_DIR}/scanned_form_test.cpp
    LIBS shell_frame shell_image_env view_form saved_form Qt6::Test)
endif()
luminaris_add_test(test_help_update ${CMAKE_CURRENT_LIST_DIR}/help_update_test.cpp LIBS shell_help)
target_compile_definitions(test_help_update PRIVATE LUMINARIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
luminaris_add_test(test_help_guide ${CMAKE_CURRENT_LIST_DIR}/help_guide_test.cpp
  LIBS shell_frame shell_import_ui view_print_dialogs view_skew_dialog view_form)
target_compile_definitions(test_help_guide PRIVATE LUMINARIS_HELP_GUIDE="${PROJECT_SOURCE_DIR}/res/help/index.html")
# The install rule, through `cmake --install` into a prefix of its own.
add_test(NAME test_install
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install_check
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_install.cmake.in)

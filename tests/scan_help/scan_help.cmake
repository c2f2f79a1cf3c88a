# The scanner link over SANE's test backend, version information, help and
# the update check.
if(TARGET shell_scan)
  luminaris_add_test(test_scan ${CMAKE_CURRENT_LIST_DIR}/scan_test.cpp LIBS shell_scan imaging)
  luminaris_add_test(test_scanned_form ${CMAKE_CURRENT_LIST_DIR}/scanned_form_test.cpp
    LIBS shell_frame shell_image_env view_form saved_form Qt6::Test)
endif()
luminaris_add_test(test_help_update ${CMAKE_CURRENT_LIST_DIR}/help_update_test.cpp LIBS shell_help)

# The scanner link over SANE's test backend, version information, help and
# the update check.
if(TARGET shell_scan)
  luminaris_add_test(test_scan ${CMAKE_CURRENT_LIST_DIR}/scan_test.cpp LIBS shell_scan imaging)
endif()
luminaris_add_test(test_help_update ${CMAKE_CURRENT_LIST_DIR}/help_update_test.cpp LIBS shell_help)

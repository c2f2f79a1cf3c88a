luminaris_add_test(test_instance_lock ${CMAKE_CURRENT_LIST_DIR}/instance_lock_test.cpp LIBS instance_lock)
luminaris_add_test(test_settings_file ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp LIBS shell_app)
luminaris_add_test(test_app ${CMAKE_CURRENT_LIST_DIR}/vorlan_app_test.cpp LIBS shell_app)

# Start-up and shutdown of the real program, run as a child process.
luminaris_add_test(test_app_process ${CMAKE_CURRENT_LIST_DIR}/app_process_test.cpp
  LIBS shell_app view_form test_frame_stub saved_form)
target_compile_definitions(test_app_process PRIVATE LUMINARIS_EXE="$<TARGET_FILE:luminaris>")
add_dependencies(test_app_process luminaris)

luminaris_add_bench(bench_image_open QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/image_open_bench.cpp
  LIBS view_form shell_image_env test_frame_stub synthetic_forms saved_form bench_child_process Qt6::Widgets)
target_compile_definitions(bench_image_open PRIVATE LUMINARIS_EXE="$<TARGET_FILE:luminaris>")
add_dependencies(bench_image_open luminaris)

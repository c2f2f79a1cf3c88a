luminaris_add_bench(bench_image_open QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/image_open_bench.cpp
  LIBS view_form shell_image_env test_frame_stub synthetic_forms Qt6::Widgets)

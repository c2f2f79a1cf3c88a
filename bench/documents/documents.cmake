luminaris_add_bench(bench_documents QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/documents_bench.cpp
  LIBS view_form shell_image_env test_frame_stub synthetic_forms Qt6::Widgets)

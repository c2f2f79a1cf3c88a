luminaris_add_bench(bench_canvas QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/canvas_bench.cpp
  LIBS view_canvas test_view_stub synthetic_forms shell_app Qt6::Widgets)

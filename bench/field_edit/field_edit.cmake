luminaris_add_bench(bench_field_edit QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/field_edit_bench.cpp
  LIBS shell_app view_form test_frame_stub test_support Qt6::Widgets)

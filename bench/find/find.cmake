luminaris_add_bench(bench_find QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/find_bench.cpp LIBS view_form shell_app Qt6::Widgets)

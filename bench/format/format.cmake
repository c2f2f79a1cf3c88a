luminaris_add_bench(bench_format ${CMAKE_CURRENT_LIST_DIR}/format_bench.cpp LIBS model_format)

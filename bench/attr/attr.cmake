luminaris_add_bench(bench_attr ${CMAKE_CURRENT_LIST_DIR}/attr_bench.cpp LIBS model_attr)

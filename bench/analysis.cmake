luminaris_add_bench(bench_analysis ${CMAKE_CURRENT_LIST_DIR}/analysis_bench.cpp LIBS model_analysis synthetic_forms)

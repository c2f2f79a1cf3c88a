luminaris_add_bench(bench_records ${CMAKE_CURRENT_LIST_DIR}/records_bench.cpp LIBS model_records model_import_file)

luminaris_add_bench(bench_image ${CMAKE_CURRENT_LIST_DIR}/image_bench.cpp LIBS model_image synthetic_forms)

# The record printer against a bare QPdfWriter loop, and over a 600 dpi form.
if(TARGET test_form_window)
  luminaris_add_bench(bench_print ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp
    LIBS view_print test_form_window peak_memory Qt6::Widgets Qt6::PrintSupport)
endif()

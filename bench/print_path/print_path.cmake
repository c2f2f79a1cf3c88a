# The print path: a preview page over a 600 dpi form, and command-line
# printing as a whole process beside a bare QPdfWriter loop.
if(TARGET saved_form)
  luminaris_add_bench(bench_print_path ${CMAKE_CURRENT_LIST_DIR}/print_path_bench.cpp
    LIBS view_form saved_form shell_app Qt6::Widgets Qt6::PrintSupport)
  target_compile_definitions(bench_print_path PRIVATE LUMINARIS_EXE="$<TARGET_FILE:luminaris>")
  add_dependencies(bench_print_path luminaris)
endif()

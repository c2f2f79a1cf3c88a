# The print path: a preview page over a 600 dpi form, and command-line
# printing as a whole process beside a bare QPdfWriter program.
if(TARGET saved_form)
  luminaris_add_bench(bench_bare_pdf_print ${CMAKE_CURRENT_LIST_DIR}/bare_pdf_print.cpp
    LIBS view_draw platform PkgConfig::TIFF Qt6::Gui)
  luminaris_add_bench(bench_print_path ${CMAKE_CURRENT_LIST_DIR}/print_path_bench.cpp
    LIBS view_form saved_form synthetic_forms bench_child_process shell_app Qt6::Widgets Qt6::PrintSupport)
  target_compile_definitions(bench_print_path PRIVATE LUMINARIS_EXE="$<TARGET_FILE:luminaris>"
    BARE_PDF_PRINT_EXE="$<TARGET_FILE:bench_bare_pdf_print>")
  add_dependencies(bench_print_path luminaris bench_bare_pdf_print)
endif()

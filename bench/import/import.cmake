# Importing a CSV file into a form's records.
luminaris_add_bench(bench_import QT_MAIN ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp LIBS shell_app view_form)

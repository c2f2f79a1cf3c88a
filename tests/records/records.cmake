# The data file, the record store and the import file reader.
luminaris_add_test(test_records
  ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records_diff_test.cpp
  LIBS model_records data_file_checker)
luminaris_add_test(test_import_file ${CMAKE_CURRENT_LIST_DIR}/import_file_test.cpp LIBS model_import_file)

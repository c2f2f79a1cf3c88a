# The template library and the field-definition file.
luminaris_add_test(test_formdef ${CMAKE_CURRENT_LIST_DIR}/formdef_test.cpp LIBS formdef)
luminaris_add_test(test_template_file ${CMAKE_CURRENT_LIST_DIR}/template_file_test.cpp LIBS model_template)

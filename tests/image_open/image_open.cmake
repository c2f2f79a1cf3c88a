# Opening a form image in the form view: load, cells, fields on cells, the
# resolution question and the fields on the canvas.
luminaris_add_test(test_image_open ${CMAKE_CURRENT_LIST_DIR}/image_open_test.cpp
  LIBS view_form shell_image_env test_frame_stub image_test_support synthetic_forms Qt6::Test)

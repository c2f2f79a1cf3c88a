# The canvas and its picture frame: zoom, scroll bars and painting.
luminaris_add_test(test_canvas ${CMAKE_CURRENT_LIST_DIR}/canvas_test.cpp
  LIBS view_canvas test_view_stub test_form_window shell_app)

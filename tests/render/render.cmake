# The canvas's field layer, font-size fitting, field images and figure marks.
luminaris_add_test(test_render ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp LIBS view_render test_form_window)

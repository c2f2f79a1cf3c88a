# The form view's image corrections and the skew prompt on real widgets.
luminaris_add_test(test_image_edit_view ${CMAKE_CURRENT_LIST_DIR}/image_edit_view_test.cpp
  LIBS shell_app view_form view_skew_dialog test_frame_stub image_test_support synthetic_forms Qt6::Test)

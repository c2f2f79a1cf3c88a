# The form view's small modeless dialogs on real widgets: their keys.
luminaris_add_test(test_view_dialogs ${CMAKE_CURRENT_LIST_DIR}/view_dialogs_test.cpp
  LIBS view_dialogs Qt6::Test)

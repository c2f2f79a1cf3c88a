# The program's own controls: colour and face boxes, notifying check boxes
# and edits, spin edits, and the polygon icons they and the dialogs show.
add_library(widgets_controls STATIC
  ${CMAKE_CURRENT_LIST_DIR}/named_colors.h
  ${CMAKE_CURRENT_LIST_DIR}/control_owner.h ${CMAKE_CURRENT_LIST_DIR}/control_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/click_notify_button.h ${CMAKE_CURRENT_LIST_DIR}/click_notify_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decimal_edit.h ${CMAKE_CURRENT_LIST_DIR}/decimal_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_combo_box.h ${CMAKE_CURRENT_LIST_DIR}/color_combo_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_combo_box.h ${CMAKE_CURRENT_LIST_DIR}/edit_combo_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_combo_box.h ${CMAKE_CURRENT_LIST_DIR}/font_combo_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notify_edit.h ${CMAKE_CURRENT_LIST_DIR}/notify_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/digit_edit.h ${CMAKE_CURRENT_LIST_DIR}/digit_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spin_button.h ${CMAKE_CURRENT_LIST_DIR}/spin_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spin_edit.h ${CMAKE_CURRENT_LIST_DIR}/spin_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/polygon_icon.h ${CMAKE_CURRENT_LIST_DIR}/polygon_icon.cpp)
target_include_directories(widgets_controls PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(widgets_controls PUBLIC platform platform_desktop platform_paint Qt6::Widgets)
set(LUMINARIS_WIDGETS_LIBS ${LUMINARIS_WIDGETS_LIBS} widgets_controls CACHE INTERNAL "")

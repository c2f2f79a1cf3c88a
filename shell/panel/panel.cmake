# The attribute panel: the panel view, the tab control with its five pages,
# the rename and name pieces and the field-defaults dialog.
add_library(shell_panel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/attr_page.h ${CMAKE_CURRENT_LIST_DIR}/attr_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_page.h ${CMAKE_CURRENT_LIST_DIR}/layout_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_page.h ${CMAKE_CURRENT_LIST_DIR}/font_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_control_page.h ${CMAKE_CURRENT_LIST_DIR}/field_control_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_figure_page.h ${CMAKE_CURRENT_LIST_DIR}/image_figure_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_text.h ${CMAKE_CURRENT_LIST_DIR}/formula_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_page.h ${CMAKE_CURRENT_LIST_DIR}/formula_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attr_tab_ctrl.h ${CMAKE_CURRENT_LIST_DIR}/attr_tab_ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_name_dlg.h ${CMAKE_CURRENT_LIST_DIR}/field_name_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_defaults_dlg.h ${CMAKE_CURRENT_LIST_DIR}/field_defaults_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attr_view.h ${CMAKE_CURRENT_LIST_DIR}/attr_view.cpp)
target_link_libraries(shell_panel PUBLIC widgets_controls shell_app model_attr platform_gui Qt6::Widgets)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_panel CACHE INTERNAL "")

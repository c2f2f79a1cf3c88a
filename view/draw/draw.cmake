# The drawing toolkit shared by the screen renderer and the record printer.
add_library(view_draw STATIC
  ${CMAKE_CURRENT_LIST_DIR}/units.h ${CMAKE_CURRENT_LIST_DIR}/field_slots.h ${CMAKE_CURRENT_LIST_DIR}/even_spacing.h
  ${CMAKE_CURRENT_LIST_DIR}/field_font_of.h
  ${CMAKE_CURRENT_LIST_DIR}/yen_sign.h ${CMAKE_CURRENT_LIST_DIR}/yen_sign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vertical_text.h ${CMAKE_CURRENT_LIST_DIR}/vertical_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_text_device.h ${CMAKE_CURRENT_LIST_DIR}/qt_text_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_figures.h ${CMAKE_CURRENT_LIST_DIR}/field_figures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_image.h ${CMAKE_CURRENT_LIST_DIR}/field_image.cpp)
target_link_libraries(view_draw PUBLIC platform platform_paint Qt6::Gui)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_draw CACHE INTERNAL "")

# The canvas's field layer: fields drawn on screen with the printer's
# drawing toolkit, font-size fitting, field images and figure marks.
add_library(view_render STATIC
  ${CMAKE_CURRENT_LIST_DIR}/render_params.h
  ${CMAKE_CURRENT_LIST_DIR}/measure_device.h ${CMAKE_CURRENT_LIST_DIR}/measure_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_fit.h ${CMAKE_CURRENT_LIST_DIR}/field_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_plan.h ${CMAKE_CURRENT_LIST_DIR}/text_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_marks.h ${CMAKE_CURRENT_LIST_DIR}/field_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_layer.h ${CMAKE_CURRENT_LIST_DIR}/field_layer.cpp)
target_link_libraries(view_render PUBLIC view_draw model_layout model_attr model_format model_records model_template
  formdef platform Qt6::Gui)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_render CACHE INTERNAL "")

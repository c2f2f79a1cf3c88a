# The canvas's field layer and font sizes, drawn and measured by the renderer.
target_sources(view_canvas PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pict_view_fields.cpp)
target_link_libraries(view_canvas PUBLIC view_render view_print)

# The resolution question of image loading.
add_library(view_resolution_dialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/resolution_dlg.h ${CMAKE_CURRENT_LIST_DIR}/resolution_dlg.cpp)
target_include_directories(view_resolution_dialog PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(view_resolution_dialog PUBLIC platform_gui Qt6::Widgets)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_resolution_dialog CACHE INTERNAL "")

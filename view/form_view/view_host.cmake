# The host through which the view reaches the program around it.
add_library(view_host STATIC ${CMAKE_CURRENT_LIST_DIR}/view_host.h ${CMAKE_CURRENT_LIST_DIR}/view_host.cpp)
target_include_directories(view_host PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(view_host PUBLIC model_settings platform Qt6::Widgets)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_host CACHE INTERNAL "")

# The manual skew prompt: a modeless box that only tells its owner.
add_library(view_skew_dialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/skew_correct_dlg.h ${CMAKE_CURRENT_LIST_DIR}/skew_correct_dlg.cpp)
target_include_directories(view_skew_dialog PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(view_skew_dialog PUBLIC platform Qt6::Widgets)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_skew_dialog CACHE INTERNAL "")

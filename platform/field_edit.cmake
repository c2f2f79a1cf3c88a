# Undo snapshot file names and the context-menu layer of field editing.
add_library(platform_snapshots STATIC
  ${CMAKE_CURRENT_LIST_DIR}/snapshot_files.h ${CMAKE_CURRENT_LIST_DIR}/snapshot_files.cpp)
target_include_directories(platform_snapshots PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_snapshots PUBLIC platform)

add_library(platform_context_menu STATIC
  ${CMAKE_CURRENT_LIST_DIR}/context_menu.h ${CMAKE_CURRENT_LIST_DIR}/context_menu.cpp)
target_include_directories(platform_context_menu PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_context_menu PUBLIC platform Qt6::Widgets)

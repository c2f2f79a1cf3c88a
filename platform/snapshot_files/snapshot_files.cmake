# Undo snapshot file names: own ones by process, stale ones of ended runs.
add_library(platform_snapshots STATIC
  ${CMAKE_CURRENT_LIST_DIR}/snapshot_files.h ${CMAKE_CURRENT_LIST_DIR}/snapshot_files.cpp)
target_include_directories(platform_snapshots PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_snapshots PUBLIC platform)

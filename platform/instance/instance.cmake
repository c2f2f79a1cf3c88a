# Single-instance lock and start file.
add_library(instance_lock STATIC
  ${CMAKE_CURRENT_LIST_DIR}/instance_lock.h ${CMAKE_CURRENT_LIST_DIR}/instance_lock.cpp)
target_link_libraries(instance_lock PUBLIC platform)

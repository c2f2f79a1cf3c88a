# The peak-memory measure shared by tests and benchmarks.
add_library(peak_memory STATIC ${CMAKE_CURRENT_LIST_DIR}/peak_memory.h ${CMAKE_CURRENT_LIST_DIR}/peak_memory.cpp)
target_include_directories(peak_memory PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)

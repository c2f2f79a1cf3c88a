add_library(ime STATIC ${CMAKE_CURRENT_LIST_DIR}/ime.h ${CMAKE_CURRENT_LIST_DIR}/ime.cpp)
target_link_libraries(ime PUBLIC platform)

# Handing a file or address to the desktop's viewer (help pages).
add_library(platform_desktop STATIC
  ${CMAKE_CURRENT_LIST_DIR}/desktop_open.h ${CMAKE_CURRENT_LIST_DIR}/desktop_open.cpp)
target_include_directories(platform_desktop PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_desktop PUBLIC Qt6::Gui)

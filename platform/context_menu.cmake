# Context menus by number, shown by whoever installed the presenter.
add_library(platform_menu STATIC ${CMAKE_CURRENT_LIST_DIR}/context_menu.h ${CMAKE_CURRENT_LIST_DIR}/context_menu.cpp)
target_include_directories(platform_menu PUBLIC ${PROJECT_SOURCE_DIR})

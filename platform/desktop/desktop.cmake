# Handing a file or address to the desktop's viewer (help pages), and the
# names the installed fonts carry.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_library(platform_desktop STATIC
  ${CMAKE_CURRENT_LIST_DIR}/desktop_open.h ${CMAKE_CURRENT_LIST_DIR}/desktop_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_names.h ${CMAKE_CURRENT_LIST_DIR}/font_names.cpp)
target_include_directories(platform_desktop PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_desktop PUBLIC Qt6::Gui PRIVATE PkgConfig::FONTCONFIG)

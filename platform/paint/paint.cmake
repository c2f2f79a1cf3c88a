# What painting needs of the platform: stored colour values as QColor and
# stored face names as the installed font families.
add_library(platform_paint STATIC
  ${CMAKE_CURRENT_LIST_DIR}/color.h
  ${CMAKE_CURRENT_LIST_DIR}/field_fonts.h ${CMAKE_CURRENT_LIST_DIR}/field_fonts.cpp)
target_include_directories(platform_paint PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_paint PUBLIC platform Qt6::Gui)

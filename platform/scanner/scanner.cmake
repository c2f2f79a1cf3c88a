# The scanner link over SANE: devices, line-art scans in a worker thread.
if(SANE_FOUND)
  add_library(platform_scanner STATIC
    ${CMAKE_CURRENT_LIST_DIR}/scanner.h ${CMAKE_CURRENT_LIST_DIR}/scanner.cpp)
  target_include_directories(platform_scanner PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(platform_scanner PUBLIC platform PkgConfig::SANE)
  # The backends' threads take the scan's pthread_setcanceltype (scanner.cpp).
  target_link_options(platform_scanner INTERFACE "LINKER:--export-dynamic-symbol=pthread_setcanceltype")
  target_link_libraries(platform_scanner PUBLIC ${CMAKE_DL_LIBS})
endif()

# The scanner link: scans over the platform scanner, pages to work files.
if(TARGET platform_scanner)
  add_library(shell_scan STATIC
    ${CMAKE_CURRENT_LIST_DIR}/new_scanner.h ${CMAKE_CURRENT_LIST_DIR}/new_scanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scan_page.h ${CMAKE_CURRENT_LIST_DIR}/scan_page.cpp)
  target_include_directories(shell_scan PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(shell_scan PUBLIC platform_scanner imaging shell_app platform)
  set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_scan CACHE INTERNAL "")
endif()

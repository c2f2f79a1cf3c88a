# Image files and whole-image operations (over libtiff and Leptonica), the
# TIFF header reader and the ruled-box extraction.
add_library(imaging STATIC
  ${CMAKE_CURRENT_LIST_DIR}/rastio.h ${CMAKE_CURRENT_LIST_DIR}/rastio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rastio_files.h
  ${CMAKE_CURRENT_LIST_DIR}/rastio_bmp.cpp ${CMAKE_CURRENT_LIST_DIR}/rastio_tiff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pict_pix.h ${CMAKE_CURRENT_LIST_DIR}/pict_pix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiff_open.h ${CMAKE_CURRENT_LIST_DIR}/tiff_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiffhdr.h ${CMAKE_CURRENT_LIST_DIR}/tiffhdr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bit_runs.h ${CMAKE_CURRENT_LIST_DIR}/bit_runs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_work.h ${CMAKE_CURRENT_LIST_DIR}/line_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thicken.h ${CMAKE_CURRENT_LIST_DIR}/thicken.cpp
  ${CMAKE_CURRENT_LIST_DIR}/borders.h ${CMAKE_CURRENT_LIST_DIR}/borders.cpp
)
target_link_libraries(imaging PUBLIC platform PkgConfig::TIFF PkgConfig::LEPT)
# The border engine's word loops are worth the vectoriser outside debug builds.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/bit_runs.cpp ${CMAKE_CURRENT_LIST_DIR}/line_work.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")

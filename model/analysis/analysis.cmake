# Form analysis, automatic field creation and table extension.
add_library(model_analysis STATIC
  ${CMAKE_CURRENT_LIST_DIR}/analysis_geometry.h
  ${CMAKE_CURRENT_LIST_DIR}/outline_ring.h ${CMAKE_CURRENT_LIST_DIR}/outline_ring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form_analysis.h ${CMAKE_CURRENT_LIST_DIR}/form_analysis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cell_lists.h ${CMAKE_CURRENT_LIST_DIR}/cell_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/separator_scan.h ${CMAKE_CURRENT_LIST_DIR}/separator_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_field.h ${CMAKE_CURRENT_LIST_DIR}/auto_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_edit.h ${CMAKE_CURRENT_LIST_DIR}/table_edit.cpp
)
target_link_libraries(model_analysis PUBLIC imaging formdef platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_analysis CACHE INTERNAL "")

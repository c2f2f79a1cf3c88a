# The CSV/text import reader and the Shift-JIS conversion of UTF-8 import
# files; it shows its messages through the platform layer and needs no widgets.
add_library(model_import_file STATIC
  ${CMAKE_CURRENT_LIST_DIR}/import_encoding.h ${CMAKE_CURRENT_LIST_DIR}/import_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_file.h ${CMAKE_CURRENT_LIST_DIR}/import_file.cpp)
target_link_libraries(model_import_file PUBLIC platform Qt6::Core)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_import_file CACHE INTERNAL "")

# The CSV/text import reader; it shows its messages through the platform
# layer and needs no widgets.
add_library(shell_import STATIC
  ${CMAKE_CURRENT_LIST_DIR}/import_file.h ${CMAKE_CURRENT_LIST_DIR}/import_file.cpp)
target_link_libraries(shell_import PUBLIC platform)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_import CACHE INTERNAL "")

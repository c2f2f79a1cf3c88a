# The form's template in memory and its field-definition file (.vlt).
add_library(model_template STATIC
  ${CMAKE_CURRENT_LIST_DIR}/template_access.h ${CMAKE_CURRENT_LIST_DIR}/template_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_file.h ${CMAKE_CURRENT_LIST_DIR}/template_file.cpp
)
target_link_libraries(model_template PUBLIC formdef platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_template CACHE INTERNAL "")

# formdef: template structures and their allocation (field rings, item lists,
# candidate filtering).
add_library(formdef STATIC
  ${CMAKE_CURRENT_LIST_DIR}/formdef.h
  ${CMAKE_CURRENT_LIST_DIR}/formdef.cpp
)
target_link_libraries(formdef PUBLIC platform)

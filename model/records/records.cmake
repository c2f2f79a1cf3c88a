# The data file format and the paged record store.
add_library(model_records STATIC
  ${CMAKE_CURRENT_LIST_DIR}/data_file_format.h ${CMAKE_CURRENT_LIST_DIR}/data_file_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_store.h ${CMAKE_CURRENT_LIST_DIR}/record_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_store_edit.cpp)
target_link_libraries(model_records PUBLIC platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_records CACHE INTERNAL "")

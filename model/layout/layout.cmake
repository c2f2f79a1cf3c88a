add_library(model_layout STATIC
  ${CMAKE_CURRENT_LIST_DIR}/text_device.h
  ${CMAKE_CURRENT_LIST_DIR}/text_layout.h ${CMAKE_CURRENT_LIST_DIR}/text_layout.cpp)
target_link_libraries(model_layout PUBLIC platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_layout CACHE INTERNAL "")

# The working image, its BMP work files, image loading and the box test.
add_library(model_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/work_image.h ${CMAKE_CURRENT_LIST_DIR}/work_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_loading.h ${CMAKE_CURRENT_LIST_DIR}/image_loading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/box_test.h ${CMAKE_CURRENT_LIST_DIR}/box_test.cpp
)
target_link_libraries(model_image PUBLIC imaging platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_image CACHE INTERNAL "")

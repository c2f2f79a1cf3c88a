# The settings that outlive a form: the environment block, the default field
# record, import and find choices; plain data with their byte layout.
add_library(model_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/env_settings.h ${CMAKE_CURRENT_LIST_DIR}/env_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vorlan_settings.h ${CMAKE_CURRENT_LIST_DIR}/vorlan_settings.cpp)
target_link_libraries(model_settings PUBLIC model_attr platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_settings CACHE INTERNAL "")

# The image-loading environment of the running program.
add_library(shell_image_env STATIC
  ${CMAKE_CURRENT_LIST_DIR}/image_load_env.h ${CMAKE_CURRENT_LIST_DIR}/image_load_env.cpp)
target_include_directories(shell_image_env PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(shell_image_env PUBLIC shell_app view_form view_resolution_dialog model_image platform_gui Qt6::Widgets)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_image_env CACHE INTERNAL "")

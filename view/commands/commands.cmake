# Command ids and the interface through which the frame runs and asks about
# the view's commands (headers only).
add_library(view_commands INTERFACE)
target_include_directories(view_commands INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(view_commands INTERFACE platform)
set(LUMINARIS_VIEW_LIBS ${LUMINARIS_VIEW_LIBS} view_commands CACHE INTERNAL "")

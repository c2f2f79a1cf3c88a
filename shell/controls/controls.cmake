# Controls shared by the frame's bars, the attribute panel and the dialogs.
add_library(shell_controls INTERFACE)
target_include_directories(shell_controls INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(shell_controls INTERFACE platform)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_controls CACHE INTERNAL "")

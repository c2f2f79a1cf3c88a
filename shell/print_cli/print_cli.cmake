# Printing from the command line, without a window.
add_library(shell_print_cli STATIC ${CMAKE_CURRENT_LIST_DIR}/print_cli.h ${CMAKE_CURRENT_LIST_DIR}/print_cli.cpp)
target_link_libraries(shell_print_cli PUBLIC view_form shell_app shell_image_env Qt6::PrintSupport)
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_print_cli CACHE INTERNAL "")

# Help, version information and the update check.
set(LUMINARIS_BUILD_TAG "R1a" CACHE STRING "Build tag compiled into the program (empty: no update check)")
find_package(Qt6 COMPONENTS Network)
add_library(shell_help STATIC
  ${CMAKE_CURRENT_LIST_DIR}/version_info.h ${CMAKE_CURRENT_LIST_DIR}/version_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_file.h ${CMAKE_CURRENT_LIST_DIR}/help_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_check.h ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp)
target_include_directories(shell_help PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(shell_help PUBLIC platform platform_desktop Qt6::Core)
# The installed guide, and the way to it from the installed program: a prefix
# chosen only at install time (or moved later) is still found.
set(LUMINARIS_HELP_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/luminaris/help)
file(RELATIVE_PATH _help_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${LUMINARIS_HELP_INSTALL_DIR})
target_compile_definitions(shell_help PRIVATE
  LUMINARIS_VERSION="${LUMINARIS_VERSION_STRING}"
  LUMINARIS_BUILD_TAG="${LUMINARIS_BUILD_TAG}"
  LUMINARIS_HELP_FROM_BINDIR="${_help_from_bin}"
  LUMINARIS_INSTALLED_HELP_DIR="${CMAKE_INSTALL_PREFIX}/${LUMINARIS_HELP_INSTALL_DIR}"
  LUMINARIS_BUILD_TREE="${PROJECT_BINARY_DIR}"
  LUMINARIS_SOURCE_HELP_DIR="${PROJECT_SOURCE_DIR}/res/help")
if(TARGET Qt6::Network)
  target_link_libraries(shell_help PRIVATE Qt6::Network)
  target_compile_definitions(shell_help PRIVATE LUMINARIS_HAVE_QT_NETWORK=1)
endif()
set(LUMINARIS_SHELL_LIBS ${LUMINARIS_SHELL_LIBS} shell_help CACHE INTERNAL "")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/help/ DESTINATION ${LUMINARIS_HELP_INSTALL_DIR})

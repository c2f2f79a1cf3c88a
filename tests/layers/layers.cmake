# The floors of the source tree: no include runs upward, header names are
# unique across the top folders.
add_test(NAME test_layers COMMAND ${PROJECT_SOURCE_DIR}/scripts/check_layers.sh ${PROJECT_SOURCE_DIR})

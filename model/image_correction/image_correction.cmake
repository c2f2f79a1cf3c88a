# Image corrections: quarter and angle turns, skew detection and straightening,
# erasing a band, noise removal, each writing a new BMP work file.
add_library(model_image_correction STATIC
  ${CMAKE_CURRENT_LIST_DIR}/correction_messages.h ${CMAKE_CURRENT_LIST_DIR}/correction_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/correction_faults.h ${CMAKE_CURRENT_LIST_DIR}/correction_faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reduce_image.h ${CMAKE_CURRENT_LIST_DIR}/reduce_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skew_detection.h ${CMAKE_CURRENT_LIST_DIR}/skew_detection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_skew.h ${CMAKE_CURRENT_LIST_DIR}/line_skew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clear_image_rect.h ${CMAKE_CURRENT_LIST_DIR}/clear_image_rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_file_change.h ${CMAKE_CURRENT_LIST_DIR}/work_file_change.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_turn.h ${CMAKE_CURRENT_LIST_DIR}/level_turn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_corrections.h ${CMAKE_CURRENT_LIST_DIR}/image_corrections.cpp
)
target_link_libraries(model_image_correction PUBLIC model_image imaging platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_image_correction CACHE INTERNAL "")
# The skew search's profile loops and the per-pixel turn are worth the
# vectoriser outside debug builds.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/skew_detection.cpp ${CMAKE_CURRENT_LIST_DIR}/reduce_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_turn.cpp
  PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")

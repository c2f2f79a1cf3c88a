# The one-step undo record, and the program's own clipboard for fields.
add_library(model_undo STATIC
  ${CMAKE_CURRENT_LIST_DIR}/undo_record.h ${CMAKE_CURRENT_LIST_DIR}/undo_record.cpp)
target_link_libraries(model_undo PUBLIC platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_undo CACHE INTERNAL "")
add_library(model_clipboard STATIC
  ${CMAKE_CURRENT_LIST_DIR}/field_clipboard.h ${CMAKE_CURRENT_LIST_DIR}/field_clipboard.cpp)
target_link_libraries(model_clipboard PUBLIC model_template model_attr model_records model_analysis formdef platform)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_clipboard CACHE INTERNAL "")

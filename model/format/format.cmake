# Field value formatting: output rules, number text, kana, numeral and width
# conversion of Shift-JIS field values.
add_library(model_format STATIC
  ${CMAKE_CURRENT_LIST_DIR}/text_format.h ${CMAKE_CURRENT_LIST_DIR}/text_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.h ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/char_rewrite.h
  ${CMAKE_CURRENT_LIST_DIR}/kana_tables.h ${CMAKE_CURRENT_LIST_DIR}/kana_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kana_convert.h ${CMAKE_CURRENT_LIST_DIR}/kana_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numeral_convert.h ${CMAKE_CURRENT_LIST_DIR}/numeral_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/width_convert.h ${CMAKE_CURRENT_LIST_DIR}/width_convert.cpp)
target_link_libraries(model_format PUBLIC platform model_attr)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_format CACHE INTERNAL "")

# Field attributes: the record, the list with its input order, formulas and
# the field attribute file.
add_library(model_attr STATIC
  ${CMAKE_CURRENT_LIST_DIR}/field_attr_rec.h ${CMAKE_CURRENT_LIST_DIR}/field_attr_rec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_field_attr.h ${CMAKE_CURRENT_LIST_DIR}/default_field_attr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula.h ${CMAKE_CURRENT_LIST_DIR}/formula.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_attr_list.h ${CMAKE_CURRENT_LIST_DIR}/field_attr_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_attr_file.cpp)
# model_format reads the record's members only; formulas write their numbers
# with its FormatDecimal (the two static libraries may name each other).
target_link_libraries(model_attr PUBLIC platform formdef model_format)
set(LUMINARIS_MODEL_LIBS ${LUMINARIS_MODEL_LIBS} model_attr CACHE INTERNAL "")

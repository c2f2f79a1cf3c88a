#pragma once
// The start field of an import as text: the field's name, or " f" and its
// input-order position (from 1) for a field without a name. The settings
// keep at most 31 bytes of it.
#include "model/attr/field_attr_list.h"

#include <string>
#include <string_view>

// The text shown for a field (its name when it has one).
std::string StartFieldText(const CFieldAttrList &list, int32_t field);

// The field a start-field text names, or -1. A name cut to fit the
// settings (30 or 31 bytes kept) also matches a longer name it begins.
int32_t ResolveStartFieldText(const CFieldAttrList &list, std::string_view text);

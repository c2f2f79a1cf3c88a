#pragma once
// Field value formatting: the output rules of a field applied to a copy of
// its value before it is drawn, printed or measured, and the small text
// helpers around them. All text is Shift-JIS bytes, changed in place.
#include "model/format/kana_convert.h"
#include "model/format/number_text.h"
#include "model/format/numeral_convert.h"
#include "model/format/width_convert.h"

#include <cstddef>
#include <string>
#include <string_view>

struct FieldAttrRec;

// Applies the field's rules in their fixed order: control characters, line
// breaks for one-line fields, blank trimming, yen marks and commas, kana,
// numerals, width, and last the line breaks of fields without several lines.
void ApplyOutputFormat(std::string &value, const FieldAttrRec &attr);

// Removes every byte below 0x20 except CR and LF; double-byte characters
// are kept whole.
void StripControlChars(std::string &value);

// Removes the run of CR and LF bytes at the end.
void TrimTrailingNewlines(std::string &value);

// Number of characters; a double-byte character counts once.
size_t CountChars(std::string_view value);

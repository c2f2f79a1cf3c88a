#pragma once
// The font of a field's text at a given height in the caller's units, made
// from its attribute record alike for screen, fitting and paper. Vertical
// writing is drawn a character at a time in the plain face.
#include "model/attr/field_attr_rec.h"
#include "platform/paint/field_fonts.h"

#include <algorithm>
#include <cstring>

// height: character height in logical units (held to the largest font height).
inline FieldFontDesc FieldFontOf(const FieldAttrRec &attr, long long height) {
    FieldFontDesc desc;
    const char *face = attr.lfFont.lfFaceName;
    desc.face = std::string(PlainFaceName(std::string_view(face, strnlen(face, sizeof attr.lfFont.lfFaceName))));
    desc.height = static_cast<int>(-std::clamp<long long>(height < 0 ? -height : height, 1, kMaxFieldFontHeight));
    desc.weight = attr.lfFont.lfWeight;
    desc.italic = attr.lfFont.lfItalic != 0;
    desc.underline = attr.lfFont.lfUnderline != 0;
    desc.strikeOut = attr.lfFont.lfStrikeOut != 0;
    return desc;
}

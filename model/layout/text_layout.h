#pragma once
// Line layout of a field's formatted value, shared by the screen renderer, the
// font-size fitting and the record printer: where the next line begins, how a
// line is drawn one character per digit cell, whether it fits its cells, and
// how many lines a value needs.
//
// Values are Shift-JIS bytes. The functions read wLayout (bit 0 vertical, bit
// 1 digit count given, bit 2 several lines, bit 3 line count given), nAlignH,
// nAlignV and nDigits of the field's record. Margins are left, top, right,
// bottom in the caller's units.
#include "model/attr/field_attr_rec.h"
#include "model/layout/text_device.h"
#include "platform/win_types.h"

#include <string>

// Several lines allowed but no line count: rows are stacked at the font's
// pitch until the box is full.
inline bool IsFillMode(const FieldAttrRec &attr) {
    return (attr.wLayout & ATTR_LAYOUT_MULTILINE) && !(attr.wLayout & ATTR_LAYOUT_LINECOUNT);
}

// Takes the line of text that begins at byte position start into line (always
// emptied first) and returns where the following line begins, or -1 when
// nothing is left. maxLength (units of dc's current font) limits multi-line
// fields without a digit count.
int GetNextLine(CTextDevice &dc, int start, const std::string &text, std::string &line, int maxLength,
                const FieldAttrRec &attr);

// Draws line one character per digit cell across (Horz) or down (Vert) rc.
// sign is +1 for y-down coordinates (cells are clipped) or -1 for the
// printer's y-up twips (every y passed to dc is negated, no clipping).
void DrawDigitCellsHorz(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &margins,
                        const FieldAttrRec &attr, int sign, int overhang);
void DrawDigitCellsVert(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &margins,
                        const FieldAttrRec &attr, int sign, int overhang);

// Whether every character of line fits its cell and line has no more
// characters than cells.
bool FitsDigitCellsHorz(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &margins,
                        const FieldAttrRec &attr, int overhang);
bool FitsDigitCellsVert(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &margins,
                        const FieldAttrRec &attr, int overhang);

// Number of display lines text needs with perLine characters a line
// (0: one display line per text line).
int CountLines(const std::string &text, int perLine);

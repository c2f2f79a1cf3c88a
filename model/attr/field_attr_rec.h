#pragma once
// One field's attribute record: name, text layout, font, output rules, image
// or figure and the link to its formula. The record keeps the 488-byte layout
// of the field attribute file and of the default record in the settings file;
// it is (de)serialised member by member, pointer members as zero slots.
#include "platform/byte_io.h"
#include "platform/logfont.h"
#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct CField;
class CFormula;

constexpr size_t kFieldAttrRecSize = 488;     // file layout of version 257 and the settings file
constexpr size_t kFieldAttrRecSizeV256 = 484; // version 256: no nDecimals
constexpr size_t kFieldNameSize = 66;
constexpr size_t kImagePathSize = 262;

// wNameFlags
constexpr WORD ATTR_NAME_SET = 0x0001;
// wLayout
constexpr WORD ATTR_LAYOUT_VERTICAL = 0x0001;
constexpr WORD ATTR_LAYOUT_DIGITS = 0x0002;    // nDigits given
constexpr WORD ATTR_LAYOUT_MULTILINE = 0x0004; // several lines allowed
constexpr WORD ATTR_LAYOUT_LINECOUNT = 0x0008; // nLines given
// wTrim
constexpr WORD ATTR_TRIM_LEADING = 0x0001;
constexpr WORD ATTR_TRIM_TRAILING = 0x0002;
// wImageFlags
constexpr WORD ATTR_IMAGE_BITMAP = 0x0001; // insert the image szImagePath
constexpr WORD ATTR_IMAGE_FIGURE = 0x0002; // insert the figure nShape
constexpr WORD ATTR_IMAGE_TEXT = 0x0004;   // show the field's text as well
// nSplitKind of a piece made by the field-split command
constexpr int32_t ATTR_SPLIT_PIECE = 2;

// The record. Value-initialised it is all zeros; CFieldAttrList::AddField
// gives a new field its starting values. pszText, pReserved and pFormula are
// owned: the list frees them with the record (ReleaseFieldAttrBuffers). A
// plain copy of a record shares them, so clear them in a copy that is kept.
struct FieldAttrRec {
    int32_t nFieldNo = 0;
    CField *pField = nullptr;  // the template field it was made for; never read afterwards
    char *pszText = nullptr;   // owned (new[]): text joined by the field-merge command
    WORD wNameFlags = 0;       // ATTR_NAME_SET
    char szName[kFieldNameSize] = {};
    int32_t nSplitKind = 0;
    int32_t nSplitGroup = 0;
    int32_t nSplitCol = 0;
    int32_t nSplitRow = 0;
    int16_t nAlignH = 0;       // 0 left, 1 centre, 2 right, 3 even spacing
    int16_t nAlignV = 0;       // 0 top, 1 centre, 2 bottom, 3 even spacing
    WORD wLayout = 0;          // ATTR_LAYOUT_...
    int32_t nDigits = 0;
    int32_t nLines = 0;        // 1..50
    int32_t nFontSize = 0;     // points
    COLORREF crText = 0;
    LOGFONT lfFont;
    WORD wTrim = 0;            // ATTR_TRIM_...
    int16_t nYenMode = 0;      // 0 keep, 1 insert, 2 delete
    int16_t nCommaMode = 0;    // 0 keep, 1 insert, 2 delete
    int16_t nKanaMode = 0;     // 0 none, 1 katakana, 2 hiragana
    int16_t nNumeralMode = 0;  // 0 none, 1 digits, 2 kanji numerals
    int16_t nWidthMode = 0;    // 0 none, 1 full width, 2 half width
    int16_t wReserved = 0;
    int32_t nReserved = 0;
    char *pReserved = nullptr; // owned (new[]); never set by the program itself
    int32_t nShape = 0;        // figure kind
    int32_t nLineWidth = 0;    // 1/100 point
    COLORREF crShape = 0;
    WORD wImageFlags = 0;      // ATTR_IMAGE_...
    char szImagePath[kImagePathSize] = {};
    int32_t nDecimals = 0;     // formula result: 0 not set, 1..4 mean 0..3 decimals
    CFormula *pFormula = nullptr; // owned
};

// An input field takes typed data: no inserted image and no formula.
inline bool IsInputField(const FieldAttrRec &rec) {
    return !(rec.wImageFlags & ATTR_IMAGE_BITMAP) && rec.pFormula == nullptr;
}

// Writes the 488 bytes of the record; the pointer slots are written as 0.
void WriteFieldAttrRec(platform::ByteWriter &w, const FieldAttrRec &rec);

// Reads 488 bytes (484 for version-256 files, where nDecimals reads as 0)
// into rec. The pointer members become null without being freed, so read into
// a record that owns nothing. The last byte of the name, the image path and
// the face name is forced to 0. False on a short read.
bool ReadFieldAttrRec(platform::ByteReader &r, FieldAttrRec &rec, size_t recordSize = kFieldAttrRecSize);

// Frees the owned buffers and the formula and clears the pointers.
void ReleaseFieldAttrBuffers(FieldAttrRec &rec);

// Replaces the field-merge text buffer (an empty view frees it).
void SetFieldAttrText(FieldAttrRec &rec, std::string_view text);

// Copies a name into a fixed field, cut to size - 1 bytes without splitting a
// Shift-JIS character, and zero-pads the rest.
void CopyFixedName(char *dst, size_t size, std::string_view name);

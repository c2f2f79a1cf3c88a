/*
 * Turns a field attribute record into its fixed byte layout and back, and looks after the buffers
 * a record owns. The writer and the reader walk the members in the same order, so a change to one
 * needs the same change in the other and in the size constants. Pointers take up four bytes in the
 * layout but carry nothing: they are written as zero and come back as null.
 */
#include "model/attr/field_attr_rec.h"

#include "model/attr/formula.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstring>

namespace {

// A fixed char[] member: its bytes as they are (the files keep whatever
// follows the terminator), with the last byte always 0.
void writeFixed(platform::ByteWriter &w, const char *s, size_t n) {
    w.bytes(s, n - 1);
    w.u8(0);
}

// Takes 60 bytes: five 32-bit values, eight single bytes and the 32-byte face name.
void writeLogFont(platform::ByteWriter &w, const LOGFONT &lf) {
    w.i32(lf.lfHeight);
    w.i32(lf.lfWidth);
    w.i32(lf.lfEscapement);
    w.i32(lf.lfOrientation);
    w.i32(lf.lfWeight);
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        w.u8(b);
    writeFixed(w, lf.lfFaceName, LF_FACESIZE);
}

void readLogFont(platform::ByteReader &r, LOGFONT &lf) {
    lf.lfHeight = r.i32();
    lf.lfWidth = r.i32();
    lf.lfEscapement = r.i32();
    lf.lfOrientation = r.i32();
    lf.lfWeight = r.i32();
    for (BYTE *b : {&lf.lfItalic, &lf.lfUnderline, &lf.lfStrikeOut, &lf.lfCharSet, &lf.lfOutPrecision,
                    &lf.lfClipPrecision, &lf.lfQuality, &lf.lfPitchAndFamily})
        *b = r.u8();
    r.fixedString(lf.lfFaceName, LF_FACESIZE);
}

} // namespace

void WriteFieldAttrRec(platform::ByteWriter &w, const FieldAttrRec &rec) {
    w.i32(rec.nFieldNo);
    w.nullPointer(); // pField
    w.nullPointer(); // pszText
    w.u16(rec.wNameFlags);
    writeFixed(w, rec.szName, kFieldNameSize);
    w.i32(rec.nSplitKind);
    w.i32(rec.nSplitGroup);
    w.i32(rec.nSplitCol);
    w.i32(rec.nSplitRow);
    w.i16(rec.nAlignH);
    w.i16(rec.nAlignV);
    w.u16(rec.wLayout);
    // Padding from offset 102 to 104, so that nDigits starts on a multiple of four.
    w.zeros(2);
    w.i32(rec.nDigits);
    w.i32(rec.nLines);
    w.i32(rec.nFontSize);
    w.u32(rec.crText);
    writeLogFont(w, rec.lfFont);
    w.u16(rec.wTrim);
    w.i16(rec.nYenMode);
    w.i16(rec.nCommaMode);
    w.i16(rec.nKanaMode);
    w.i16(rec.nNumeralMode);
    w.i16(rec.nWidthMode);
    w.i16(rec.wReserved);
    w.zeros(2);
    w.i32(rec.nReserved);
    w.nullPointer(); // pReserved
    w.i32(rec.nShape);
    w.i32(rec.nLineWidth);
    w.u32(rec.crShape);
    w.u16(rec.wImageFlags);
    writeFixed(w, rec.szImagePath, kImagePathSize);
    w.i32(rec.nDecimals);
    w.nullPointer(); // pFormula
}

bool ReadFieldAttrRec(platform::ByteReader &r, FieldAttrRec &rec, size_t recordSize) {
    // Both tests come before the first read, so a refused record leaves rec as it was.
    if (recordSize != kFieldAttrRecSize && recordSize != kFieldAttrRecSizeV256) {
        r.fail();
        return false;
    }
    if (!r.has(recordSize)) {
        r.fail();
        return false;
    }
    rec.nFieldNo = r.i32();
    r.skip(8); // pField, pszText
    rec.pField = nullptr;
    rec.pszText = nullptr;
    rec.wNameFlags = r.u16();
    r.fixedString(rec.szName, kFieldNameSize);
    rec.nSplitKind = r.i32();
    rec.nSplitGroup = r.i32();
    rec.nSplitCol = r.i32();
    rec.nSplitRow = r.i32();
    rec.nAlignH = r.i16();
    rec.nAlignV = r.i16();
    rec.wLayout = r.u16();
    r.skip(2);
    rec.nDigits = r.i32();
    rec.nLines = r.i32();
    rec.nFontSize = r.i32();
    rec.crText = r.u32();
    readLogFont(r, rec.lfFont);
    rec.wTrim = r.u16();
    rec.nYenMode = r.i16();
    rec.nCommaMode = r.i16();
    rec.nKanaMode = r.i16();
    rec.nNumeralMode = r.i16();
    rec.nWidthMode = r.i16();
    rec.wReserved = r.i16();
    r.skip(2);
    rec.nReserved = r.i32();
    r.skip(4); // pReserved
    rec.pReserved = nullptr;
    rec.nShape = r.i32();
    rec.nLineWidth = r.i32();
    rec.crShape = r.u32();
    rec.wImageFlags = r.u16();
    r.fixedString(rec.szImagePath, kImagePathSize);
    // In the shorter layout the pFormula slot follows the image path directly, so reading
    // nDecimals there would take the wrong bytes.
    rec.nDecimals = recordSize == kFieldAttrRecSize ? r.i32() : 0;
    r.skip(4); // pFormula
    rec.pFormula = nullptr;
    return r.ok();
}

// pField is left alone, as the record does not own it. Clearing the pointers makes a second call
// harmless.
void ReleaseFieldAttrBuffers(FieldAttrRec &rec) {
    delete[] rec.pszText;
    rec.pszText = nullptr;
    delete[] rec.pReserved;
    rec.pReserved = nullptr;
    delete rec.pFormula;
    rec.pFormula = nullptr;
}

void SetFieldAttrText(FieldAttrRec &rec, std::string_view text) {
    // The old buffer goes first, so text must not be a view into it.
    delete[] rec.pszText;
    rec.pszText = nullptr;
    if (text.empty())
        return;
    rec.pszText = new char[text.size() + 1];
    std::memcpy(rec.pszText, text.data(), text.size());
    rec.pszText[text.size()] = 0;
}

void CopyFixedName(char *dst, size_t size, std::string_view name) {
    if (size == 0)
        return;
    name = name.substr(0, std::min(name.find('\0'), name.size()));
    // Example with size 66: a name of 65 bytes fits whole, while one of 70 is cut to 65, or to 64
    // when the 65th byte starts a two-byte character.
    size_t n = name.size() < size ? name.size() : platform::SjisFitBytes(name, size - 1);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(dst, name.data(), n);
    // At least one zero is left as the terminator. The padding also matters because writeFixed
    // puts the bytes after the terminator into the file.
    std::memset(dst + n, 0, size - n);
}

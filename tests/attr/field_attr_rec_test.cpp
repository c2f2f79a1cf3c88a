/*
 * Checks the fixed binary form of a field attribute record, then the fixed-size name copy and the
 * source of default values. DistinctRecord fills a record, WriteFieldAttrRec turns it into bytes,
 * and the tests compare those bytes or pass them back through ReadFieldAttrRec. Pointer members
 * have a place in memory but carry no value through the file. The default source is shared by the
 * whole program, so the test that changes it also puts it back.
 */
#include "model/attr/default_field_attr.h"
#include "model/attr/field_attr_rec.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Neither helper checks the offset, so the caller has to know that the buffer is long enough.
uint32_t u32At(const std::vector<uint8_t> &b, size_t off) { return platform::LoadU32(b.data() + off); }
uint16_t u16At(const std::vector<uint8_t> &b, size_t off) { return platform::LoadU16(b.data() + off); }

// A record whose every member has a value of its own, so a member written at
// the wrong offset shows.
FieldAttrRec DistinctRecord() {
    FieldAttrRec r;
    r.nFieldNo = 0x01020304;
    r.pszText = reinterpret_cast<char *>(0x1); // slots must never reach the file
    r.wNameFlags = 0x0101;
    CopyFixedName(r.szName, kFieldNameSize, "name");
    r.nSplitKind = 0x11;
    r.nSplitGroup = 0x12;
    r.nSplitCol = 0x13;
    r.nSplitRow = 0x14;
    r.nAlignH = 0x15;
    r.nAlignV = 0x16;
    r.wLayout = 0x17;
    r.nDigits = 0x18;
    r.nLines = 0x19;
    r.nFontSize = 0x1A;
    r.crText = 0x1B1C1D;
    // The one negative value shows that the sign survives; it is compared as its unsigned 32-bit
    // pattern.
    r.lfFont.lfHeight = -0x20;
    r.lfFont.lfWidth = 0x21;
    r.lfFont.lfEscapement = 0x22;
    r.lfFont.lfOrientation = 0x23;
    r.lfFont.lfWeight = 0x24;
    // The eight one-byte font members take consecutive values from 0x25 to 0x2C, so that a loop
    // can check them as 0x25 + i.
    r.lfFont.lfItalic = 0x25;
    r.lfFont.lfUnderline = 0x26;
    r.lfFont.lfStrikeOut = 0x27;
    r.lfFont.lfCharSet = 0x28;
    r.lfFont.lfOutPrecision = 0x29;
    r.lfFont.lfClipPrecision = 0x2A;
    r.lfFont.lfQuality = 0x2B;
    r.lfFont.lfPitchAndFamily = 0x2C;
    CopyFixedName(r.lfFont.lfFaceName, LF_FACESIZE, "face");
    r.wTrim = 0x30;
    r.nYenMode = 0x31;
    r.nCommaMode = 0x32;
    r.nKanaMode = 0x33;
    r.nNumeralMode = 0x34;
    r.nWidthMode = 0x35;
    r.wReserved = 0x36;
    r.nReserved = 0x37;
    r.nShape = 0x38;
    r.nLineWidth = 0x39;
    r.crShape = 0x3A3B3C;
    r.wImageFlags = 0x3D;
    CopyFixedName(r.szImagePath, kImagePathSize, "path");
    r.nDecimals = 0x3E;
    return r;
}

TEST(FieldAttrRecTest, EveryMemberLandsAtItsFileOffset) {
    FieldAttrRec r = DistinctRecord();
    platform::ByteWriter w;
    WriteFieldAttrRec(w, r);
    const auto &b = w.data();
    // This has to stop the test on failure, because the last case below reads bytes 484 to 487
    // without a bounds check.
    ASSERT_EQ(b.size(), kFieldAttrRecSize);
    // The two-byte zeros at 102 and 194 are padding that brings the next four-byte member to a
    // multiple of four, here 104 and 196. No entry expects the 1 that DistinctRecord put into
    // pszText.
    struct { size_t off; uint32_t value; int width; } cases[] = {
        {0, 0x01020304, 4}, {4, 0, 4}, {8, 0, 4}, {12, 0x0101, 2}, {80, 0x11, 4}, {84, 0x12, 4},
        {88, 0x13, 4}, {92, 0x14, 4}, {96, 0x15, 2}, {98, 0x16, 2}, {100, 0x17, 2}, {102, 0, 2},
        {104, 0x18, 4}, {108, 0x19, 4}, {112, 0x1A, 4}, {116, 0x1B1C1D, 4}, {120, uint32_t(-0x20), 4},
        {124, 0x21, 4}, {128, 0x22, 4}, {132, 0x23, 4}, {136, 0x24, 4}, {180, 0x30, 2}, {182, 0x31, 2},
        {184, 0x32, 2}, {186, 0x33, 2}, {188, 0x34, 2}, {190, 0x35, 2}, {192, 0x36, 2}, {194, 0, 2},
        {196, 0x37, 4}, {200, 0, 4}, {204, 0x38, 4}, {208, 0x39, 4}, {212, 0x3A3B3C, 4}, {216, 0x3D, 2},
        {480, 0x3E, 4}, {484, 0, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.width == 4 ? u32At(b, c.off) : u16At(b, c.off), c.value) << "offset " << c.off;
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(b[140 + i], 0x25 + i) << "LOGFONT byte " << i;
    // Comparing five bytes takes in the terminating null after the four letters.
    EXPECT_EQ(std::memcmp(&b[14], "name", 5), 0);
    EXPECT_EQ(std::memcmp(&b[148], "face", 5), 0);
    EXPECT_EQ(std::memcmp(&b[218], "path", 5), 0);
}

TEST(FieldAttrRecTest, ReadsBackWhatWasWrittenWithNullSlots) {
    FieldAttrRec r = DistinctRecord();
    platform::ByteWriter w;
    WriteFieldAttrRec(w, r);
    FieldAttrRec back;
    // Starting from a pointer that is not null proves that reading clears it; a fresh record could
    // have been null all along.
    back.pszText = reinterpret_cast<char *>(0x2);
    platform::ByteReader reader(w.data());
    ASSERT_TRUE(ReadFieldAttrRec(reader, back));
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(back.pszText, nullptr);
    EXPECT_EQ(back.pField, nullptr);
    EXPECT_EQ(back.pFormula, nullptr);
    platform::ByteWriter again;
    WriteFieldAttrRec(again, back);
    // Writing the record again compares the members in one step, without a check for each.
    EXPECT_EQ(again.data(), w.data());
}

TEST(FieldAttrRecTest, OldRecordHasNoDecimals) {
    FieldAttrRec r = DistinctRecord();
    platform::ByteWriter w;
    WriteFieldAttrRec(w, r);
    // The older form is the start of the present one, cut off before nDecimals. The reader must be
    // told the shorter size, and then takes exactly that many bytes and leaves nDecimals at 0.
    std::vector<uint8_t> old(w.data().begin(), w.data().begin() + kFieldAttrRecSizeV256);
    FieldAttrRec back;
    platform::ByteReader reader(old);
    ASSERT_TRUE(ReadFieldAttrRec(reader, back, kFieldAttrRecSizeV256));
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(back.nDecimals, 0);
    EXPECT_EQ(std::string(back.szImagePath), "path");
}

TEST(FieldAttrRecTest, ShortRecordFailsAndUnterminatedTextsAreCut) {
    // Filling the record with letters leaves no null in the texts, so the reader has to end them
    // itself in the last place of each buffer. That gives lengths of size - 1.
    std::vector<uint8_t> bytes(kFieldAttrRecSize, 'A');
    FieldAttrRec back;
    // One byte less than a full record is enough to make the read fail.
    platform::ByteReader shortReader(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(ReadFieldAttrRec(shortReader, back));

    platform::ByteReader reader(bytes);
    ASSERT_TRUE(ReadFieldAttrRec(reader, back));
    EXPECT_EQ(strnlen(back.szName, kFieldNameSize), kFieldNameSize - 1);
    EXPECT_EQ(strnlen(back.lfFont.lfFaceName, LF_FACESIZE), size_t(LF_FACESIZE - 1));
    EXPECT_EQ(strnlen(back.szImagePath, kImagePathSize), kImagePathSize - 1);
    EXPECT_EQ(back.pszText, nullptr);
}

TEST(FieldAttrRecTest, CopyFixedNameNeverSplitsACharacter) {
    // There is room for four bytes and the terminator, so two of the three two-byte characters
    // fit.
    char buf[5];
    std::string kanji = platform::Sjis("漢字漢"); // 6 bytes
    CopyFixedName(buf, sizeof buf, kanji);
    EXPECT_EQ(std::string(buf), kanji.substr(0, 4));
    CopyFixedName(buf, sizeof buf, "ab");
    EXPECT_EQ(std::string(buf), "ab");
    EXPECT_EQ(buf[4], 0);
}

TEST(FieldAttrRecTest, FactoryDefaultUntilTheSettingsGiveOne) {
    const FieldAttrRec &factory = GetDefaultFieldAttr();
    EXPECT_EQ(factory.nAlignV, 1);
    EXPECT_EQ(factory.wLayout, ATTR_LAYOUT_LINECOUNT);
    EXPECT_EQ(factory.nFontSize, 11);
    EXPECT_EQ(factory.nLineWidth, 100);
    // 11 points at 96 dpi give 14.67, rounded to 15.
    EXPECT_EQ(factory.lfFont.lfHeight, -15);
    EXPECT_EQ(std::string(factory.lfFont.lfFaceName), platform::Sjis("ＭＳ ゴシック"));

    FieldAttrRec mine;
    mine.nAlignH = 2;
    SetDefaultFieldAttrSource(&mine);
    EXPECT_EQ(GetDefaultFieldAttr().nAlignH, 2);
    // Null brings the factory values back. Left set, the source would point to a local record that
    // is gone after this test.
    SetDefaultFieldAttrSource(nullptr);
    EXPECT_EQ(GetDefaultFieldAttr().nAlignH, 0);
}

} // namespace

// Line breaking, digit cells and line counts of field text, over a device
// whose characters have known sizes.
#include "model/attr/field_attr_rec.h"
#include "model/layout/text_layout.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Sjis;

namespace {

// One-byte characters are 10 units long, two-byte ones 20; every character
// is 16 thick. Draws are recorded.
class FixedDevice : public CTextDevice {
public:
    struct Draw {
        int x, y;
        bool clipped;
        RECT clip;
        std::string text;
    };
    SIZE GetTextExtent(std::string_view text) override {
        ++measures;
        int cx = 0;
        for (size_t i = 0; i < text.size(); i = platform::SjisNext(text, i))
            cx += platform::SjisCharLen(text, i) == 2 ? 20 : 10;
        return SIZE{cx, 16};
    }
    void ExtTextOut(int x, int y, const RECT *clip, std::string_view text) override {
        draws.push_back(Draw{x, y, clip != nullptr || clipDepth > 0, clip ? *clip : current, std::string(text)});
    }
    void SelectClipRect(const RECT *clip) override {
        if (clip) {
            current = *clip;
            ++clipDepth;
        } else {
            --clipDepth;
        }
    }
    std::vector<Draw> draws;
    int measures = 0;
    int clipDepth = 0;
    RECT current{};
};

FieldAttrRec Attr(WORD layout, int digits, int alignH = 0, int alignV = 0) {
    FieldAttrRec a{};
    a.wLayout = layout;
    a.nDigits = digits;
    a.nAlignH = static_cast<int16_t>(alignH);
    a.nAlignV = static_cast<int16_t>(alignV);
    return a;
}

std::vector<std::string> AllLines(const std::string &text, const FieldAttrRec &attr, int maxLength = 1000,
                                  int limit = 20) {
    FixedDevice dc;
    std::vector<std::string> lines;
    int pos = 0;
    for (int i = 0; i < limit && pos != -1; ++i) {
        std::string line;
        pos = GetNextLine(dc, pos, text, line, maxLength, attr);
        lines.push_back(line);
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(GetNextLine, DigitFieldsTakeDigitsAndPad) {
    const WORD digits = ATTR_LAYOUT_DIGITS;
    const WORD multi = ATTR_LAYOUT_DIGITS | ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT;
    struct Case {
        const char *name;
        std::string text;
        FieldAttrRec attr;
        Lines expected;
    } cases[] = {
        {"right keeps last digits", "1234567", Attr(digits, 5, 2), {"34567"}},
        {"right pads before", "12", Attr(digits, 5, 2), {"   12"}},
        {"centre pads before", "12", Attr(digits, 5, 1), {"   12"}},
        {"even pads before", "12", Attr(digits, 5, 3), {"   12"}},
        {"left pads after", "12", Attr(digits, 5, 0), {"12   "}},
        {"multi-line cuts by count", "ABCDEFG", Attr(multi, 3, 0), {"ABC", "DEF", "G  "}},
        {"break ends a line", "AB\r\nCDE", Attr(multi, 3, 0), {"AB ", "CDE"}},
        {"vertical uses nAlignV", "12", Attr(digits | ATTR_LAYOUT_VERTICAL, 4, 0, 2), {"  12"}},
        {"double-byte counts once", Sjis("あいう"), Attr(digits, 2, 2), {Sjis("いう")}},
        {"no digits gives nothing", "12", Attr(digits, 0, 0), {""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AllLines(c.text, c.attr), c.expected) << c.name;
}

TEST(GetNextLine, DamagedDigitCountDoesNotPadWithoutEnd) {
    // A damaged attribute file may hold any digit count; no template field
    // has more cells than a 16-bit count, so no line is padded beyond that.
    FixedDevice dc;
    std::string line;
    EXPECT_EQ(GetNextLine(dc, 0, "12", line, 0, Attr(ATTR_LAYOUT_DIGITS, INT32_MAX, 2)), -1);
    EXPECT_EQ(line.size(), 32767u);
    EXPECT_EQ(line.substr(line.size() - 2), "12");
    // Counts within that range pad as given.
    EXPECT_EQ(GetNextLine(dc, 0, "12", line, 0, Attr(ATTR_LAYOUT_DIGITS, 32767, 0)), -1);
    EXPECT_EQ(line.size(), 32767u);
    EXPECT_EQ(line.substr(0, 3), "12 ");
}

TEST(GetNextLine, MeasuredBreaksAndBreakPairs) {
    const FieldAttrRec multi = Attr(ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT, 0);
    // 10 units a character: the line ends before the extent reaches 35.
    EXPECT_EQ(AllLines("ABCDEFGH", multi, 35), (Lines{"ABC", "DEF", "GH"}));
    // Exactly reaching the available length does not fit.
    EXPECT_EQ(AllLines("ABCDEF", multi, 30), (Lines{"AB", "CD", "EF"}));
    EXPECT_EQ(AllLines("AB\r\nCD", multi), (Lines{"AB", "CD"}));
    EXPECT_EQ(AllLines("AB\n\rCD", multi), (Lines{"AB", "CD"}));
    EXPECT_EQ(AllLines("AB\r\n\r\nCD", multi), (Lines{"AB", "", "CD"}));
    EXPECT_EQ(AllLines("AB\r\n", multi), (Lines{"AB"}));
    // A character wider than the room gives an empty line at the same place:
    // the caller's bounded number of lines ends the drawing.
    FixedDevice dc;
    std::string line = "x";
    EXPECT_EQ(GetNextLine(dc, 0, Sjis("あい"), line, 15, multi), 0);
    EXPECT_EQ(line, "");
}

TEST(GetNextLine, SingleLineTakesEverythingAndEndsCleanly) {
    FixedDevice dc;
    std::string line;
    EXPECT_EQ(GetNextLine(dc, 0, "AB\r\nCD", line, 1, Attr(0, 0)), -1);
    EXPECT_EQ(line, "AB\r\nCD");
    EXPECT_EQ(GetNextLine(dc, 6, "AB\r\nCD", line, 1, Attr(0, 0)), -1);
    EXPECT_EQ(line, "");
    EXPECT_EQ(GetNextLine(dc, -3, "AB", line, 1, Attr(0, 0)), -1);
    EXPECT_EQ(GetNextLine(dc, 99, "AB", line, 1, Attr(0, 0)), -1);
}

TEST(DigitCells, HorizontalCellsCentreEachCharacter) {
    FixedDevice dc;
    // Five cells of 40 across 200, 30 tall; characters are 10 x 16.
    const RECT rc{100, 50, 300, 80};
    const RECT none{};
    DrawDigitCellsHorz(dc, "123", rc, none, Attr(ATTR_LAYOUT_DIGITS, 5, 0, 1), 1, 0);
    ASSERT_EQ(dc.draws.size(), 3u); // remaining cells stay empty
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(dc.draws[k].x, 100 + 40 * k + 15);
        EXPECT_EQ(dc.draws[k].y, 50 + (15 - 8) + 1);
        EXPECT_TRUE(dc.draws[k].clipped);
        EXPECT_EQ(dc.draws[k].clip, (RECT{100 + 40 * k, 50, 140 + 40 * k, 80}));
    }
    // Characters beyond the digit count are not drawn; twips negate y and
    // do not clip.
    FixedDevice tw;
    DrawDigitCellsHorz(tw, "1234567", rc, none, Attr(ATTR_LAYOUT_DIGITS, 5, 0, 2), -1, 0);
    ASSERT_EQ(tw.draws.size(), 5u);
    EXPECT_EQ(tw.draws[0].y, -(80 - 16 - 1));
    EXPECT_FALSE(tw.draws[0].clipped);
    EXPECT_EQ(tw.draws[4].text, "5");
}

TEST(DigitCells, VerticalCellsStackDownTheColumn) {
    FixedDevice dc;
    const RECT rc{0, 0, 30, 120};
    const RECT m{2, 3, 4, 5};
    DrawDigitCellsVert(dc, Sjis("あい"), rc, m, Attr(ATTR_LAYOUT_DIGITS | ATTR_LAYOUT_VERTICAL, 3, 2, 0), 1, 0);
    ASSERT_EQ(dc.draws.size(), 2u);
    // Cell k: top = 40k + 3, bottom = top + 40 - 5; a 20-long character centred.
    EXPECT_EQ(dc.draws[0].y, 3 + (35 / 2 - 10));
    EXPECT_EQ(dc.draws[1].y, 43 + (35 / 2 - 10));
    EXPECT_EQ(dc.draws[0].x, 30 - 4); // right alignment: the column's inner right edge
    EXPECT_TRUE(dc.draws[0].clipped);
    EXPECT_EQ(dc.clipDepth, 0);
    FixedDevice left;
    DrawDigitCellsVert(left, "1", rc, m, Attr(ATTR_LAYOUT_DIGITS | ATTR_LAYOUT_VERTICAL, 3, 0, 0), -1, 0);
    EXPECT_EQ(left.draws[0].x, 2 + 16);
    EXPECT_LT(left.draws[0].y, 0);
}

TEST(DigitCells, FitsNeedsRoomAndNoExtraCharacters) {
    FixedDevice dc;
    const RECT none{};
    const FieldAttrRec five = Attr(ATTR_LAYOUT_DIGITS, 5);
    EXPECT_TRUE(FitsDigitCellsHorz(dc, "", RECT{0, 0, 1, 1}, none, five, 0));
    EXPECT_TRUE(FitsDigitCellsHorz(dc, "12345", RECT{0, 0, 100, 20}, none, five, 0));
    EXPECT_FALSE(FitsDigitCellsHorz(dc, "123456", RECT{0, 0, 1000, 200}, none, five, 0));
    EXPECT_FALSE(FitsDigitCellsHorz(dc, "12", RECT{0, 0, 50, 20}, none, five, 0));   // 10 wide cells
    EXPECT_FALSE(FitsDigitCellsHorz(dc, "12", RECT{0, 0, 100, 16}, none, five, 0));  // 16 thick
    EXPECT_FALSE(FitsDigitCellsHorz(dc, "12", RECT{0, 0, 100, 20}, none, five, 10)); // overhang
    EXPECT_FALSE(FitsDigitCellsHorz(dc, "1", RECT{0, 0, 100, 20}, none, Attr(ATTR_LAYOUT_DIGITS, 0), 0));
    const FieldAttrRec vert = Attr(ATTR_LAYOUT_DIGITS | ATTR_LAYOUT_VERTICAL, 2);
    EXPECT_TRUE(FitsDigitCellsVert(dc, Sjis("あい"), RECT{0, 0, 20, 60}, none, vert, 0));
    EXPECT_FALSE(FitsDigitCellsVert(dc, Sjis("あい"), RECT{0, 0, 20, 40}, none, vert, 0));
    EXPECT_FALSE(FitsDigitCellsVert(dc, Sjis("あい"), RECT{0, 0, 16, 60}, none, vert, 0));
}

TEST(CountLines, CountsPiecesBetweenBreaks) {
    struct Case {
        std::string text;
        int perLine;
        int expected;
    } cases[] = {
        {"", 3, 1},
        {"ABCDEFG", 3, 3},
        {"AB\r\nCDE", 2, 3},
        {"AB\r\nCDE", 0, 2},
        {"AB\r\n\r\nCD", 0, 3},
        {"AB\r\n", 0, 1},
        // A lone LF is one break; the character after it is not lost.
        {"AB\nCD", 2, 2},
        {"A\nB\nC", 0, 3},
        {Sjis("あいうえ"), 2, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountLines(c.text, c.perLine), c.expected) << c.text << " / " << c.perLine;
}

} // namespace

// A field's output rules applied to its value, and the text helpers around
// them.
#include "model/attr/field_attr_rec.h"
#include "model/format/text_format.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>

using platform::Sjis;

namespace {

// The output rules of a record; the defaults are those of a new field (one
// line given, nothing converted).
struct Rules {
    WORD layout = ATTR_LAYOUT_LINECOUNT;
    int32_t lines = 1;
    WORD trim = 0;
    int16_t yen = 0, comma = 0, kana = 0, numeral = 0, width = 0;
};

FieldAttrRec Attr(const Rules &r) {
    FieldAttrRec attr{};
    attr.wLayout = r.layout;
    attr.nLines = r.lines;
    attr.wTrim = r.trim;
    attr.nYenMode = r.yen;
    attr.nCommaMode = r.comma;
    attr.nKanaMode = r.kana;
    attr.nNumeralMode = r.numeral;
    attr.nWidthMode = r.width;
    return attr;
}

struct FormatCase {
    const char *input; // UTF-8; "\\" is the 0x5C yen mark
    Rules rules;
    const char *expected;
};

constexpr WORD kMultiLine = ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT;

void ExpectFormats(std::initializer_list<FormatCase> cases) {
    for (const auto &c : cases) {
        std::string value = Sjis(c.input);
        ApplyOutputFormat(value, Attr(c.rules));
        EXPECT_EQ(value, Sjis(c.expected))
            << "\"" << c.input << "\" gave \"" << platform::SjisToUtf8(value) << "\"";
    }
}

} // namespace

TEST(ApplyOutputFormat, TrimsBlanks) {
    ExpectFormats({
        {"  ab  ", {.trim = ATTR_TRIM_LEADING}, "ab  "},
        {"  ab  ", {.trim = ATTR_TRIM_TRAILING}, "  ab"},
        {"  ab  ", {.trim = ATTR_TRIM_LEADING | ATTR_TRIM_TRAILING}, "ab"},
        {"　 a b　 ", {.trim = ATTR_TRIM_LEADING | ATTR_TRIM_TRAILING}, "a b"},
        {"   ", {.trim = ATTR_TRIM_LEADING}, "   "}, // blanks only: left as they are
        {"　 ", {.trim = ATTR_TRIM_LEADING}, "　 "},
        {"   ", {.trim = ATTR_TRIM_TRAILING}, ""},
        {"　 ", {.trim = ATTR_TRIM_LEADING | ATTR_TRIM_TRAILING}, ""},
        {"\t ab", {.trim = ATTR_TRIM_LEADING}, "ab"}, // the tab went with the control characters
        {"  ab  ", {}, "  ab  "},
    });
}

TEST(ApplyOutputFormat, YenMarksAndCommas) {
    ExpectFormats({
        {"12345", {.yen = 1, .comma = 1}, "\\12,345"},
        {"￥12345", {.yen = 1, .comma = 1}, "\\12,345"},
        {"\\12345", {.yen = 1}, "\\12345"},
        {"12345", {.yen = 1}, "\\12345"},
        {"１２３４５", {.comma = 1}, "12,345"},
        {"1234.5678", {.comma = 1}, "1,234.5678"},
        {"100", {.comma = 1}, "100"},
        {"-999999", {.comma = 1}, "-999,999"},
        {"12-34", {.comma = 1}, "-1,234"},
        {"1,000-", {.yen = 1, .comma = 1}, "\\1,000-"},
        {"1,2345", {.comma = 1}, "12,345"},
        {"abc", {.yen = 1}, "abc"},
        {"1 2", {.yen = 1}, "1 2"},
        {"+", {.yen = 1}, ""},
        {"\\", {.yen = 1}, ""},
        {"", {.yen = 1, .comma = 1}, ""},
        {"￥1,234", {.yen = 2}, "1,234"},
        {"\\1，234,567", {.yen = 2, .comma = 2}, "1234567"},
        {"￥1234", {.yen = 2, .comma = 1}, "1,234"},
        {"1,234", {.yen = 1, .comma = 2}, "\\1234"},
        {"￥1,234", {.yen = 3, .comma = -1}, "￥1,234"}, // unknown modes leave the step out
    });
}

TEST(ApplyOutputFormat, LineBreaks) {
    ExpectFormats({
        {"A\r\nB", {.layout = ATTR_LAYOUT_LINECOUNT, .lines = 1}, "AB"},
        {"A\r\nB", {.layout = kMultiLine, .lines = 1}, "AB"}, // one line given wins
        {"A\r\nB", {.layout = kMultiLine, .lines = 2}, "A\r\nB"},
        {"A\r\nB", {.layout = ATTR_LAYOUT_MULTILINE, .lines = 1}, "A\r\nB"},
        {"A\r\nB", {.layout = 0, .lines = 5}, "AB"},
        {"A\x01\tB\r\x7F", {.layout = kMultiLine, .lines = 2}, "AB\r\x7F"},
        {"  \r\n12345", {.layout = ATTR_LAYOUT_LINECOUNT, .lines = 1, .trim = 1, .comma = 1}, "12,345"},
    });
}

TEST(ApplyOutputFormat, KanaNumeralsAndWidth) {
    ExpectFormats({
        {"ｶﾞｷﾞｸﾞ", {.kana = 2}, "がぎぐ"},
        {"がっこう", {.kana = 1}, "ガッコウ"},
        {"ﾊﾟﾝ", {.width = 1}, "パン"},
        {"ガッコウ", {.width = 2}, "ｶﾞｯｺｳ"},
        {"がっこう", {.width = 2}, "がっこう"},
        {"がっこう", {.kana = 1, .width = 2}, "ｶﾞｯｺｳ"},
        {"ｶﾞｯｺｳ", {.kana = 2, .width = 1}, "がっこう"},
        {"三〇五", {.numeral = 1}, "３０５"},
        {"三〇五", {.numeral = 1, .width = 2}, "305"},
        {"305", {.numeral = 2}, "三〇五"},
        {"ｶﾞ三", {.kana = 3, .numeral = 3, .width = 3}, "ｶﾞ三"},
    });
}

// The steps run in their fixed order: the yen mark inserted by the number
// step becomes ￥ in the full-width step, the commas ，.
TEST(ApplyOutputFormat, StepsRunInOrder) {
    ExpectFormats({
        {"  ￥１２３４５  ", {.trim = 3, .yen = 1, .comma = 1, .width = 1}, "￥１２，３４５"},
        {"１２３４", {.yen = 1, .numeral = 2}, "\\一二三四"},
        {"一二三四", {.comma = 1, .numeral = 1}, "１２３４"}, // not a number when the comma step runs
        {"ｰ1000", {.comma = 1, .width = 1}, "ー１０００"},    // ｰ is no minus: not a number
    });
}

// A trail byte equal to 0x5C, a comma, a blank, a line break or a control
// byte is part of its character, never taken on its own.
TEST(ApplyOutputFormat, TrailBytesAreNeverTakenOnTheirOwn) {
    const std::string inputs[] = {
        "\x95\x5C\x94\x5C", // 表能: trail 0x5C
        "\x81,\x81\x30",    // a comma and a digit after a lead byte
        "\x81 \x88\x9F",    // a space after a lead byte
        "\x81\r\x81\n",     // line breaks after a lead byte
        "\x81\x01",         // a control byte after a lead byte
    };
    const Rules everything[] = {
        {.layout = 0, .trim = 3, .yen = 2, .comma = 2},
        {.layout = ATTR_LAYOUT_LINECOUNT, .lines = 1, .trim = 3, .yen = 1, .comma = 1},
        {.kana = 2, .numeral = 2, .width = 1},
        {.kana = 1, .numeral = 1, .width = 2},
    };
    for (const auto &input : inputs)
        for (const auto &rules : everything) {
            std::string value = input;
            ApplyOutputFormat(value, Attr(rules));
            EXPECT_EQ(value, input);
        }
    std::string value = "ab\x81"; // a lead byte at the end is kept
    ApplyOutputFormat(value, Attr({.trim = 3, .yen = 2, .width = 1}));
    EXPECT_EQ(value, Sjis("ａｂ") + "\x81");
}

TEST(TextHelpers, StripControlChars) {
    struct Case {
        std::string input, expected;
    } cases[] = {
        {"a\tb\x01\x1F\r\n\x7F\x80", "ab\r\n\x7F\x80"},
        {"\x81\x1F\x81\x09", "\x81\x1F\x81\x09"}, // bytes of double-byte characters stay
        {"\x01", ""},
        {"", ""},
    };
    for (auto &c : cases) {
        StripControlChars(c.input);
        EXPECT_EQ(c.input, c.expected);
    }
}

TEST(TextHelpers, TrimTrailingNewlines) {
    struct Case {
        std::string input, expected;
    } cases[] = {
        {"ab\r\n\r\n", "ab"}, {"a\rb\n", "a\rb"},       {"\r\n", ""}, {"ab", "ab"}, {"", ""},
        {"\x81\n", "\x81\n"}, {"\x81\n\r\n", "\x81\n"},
    };
    for (auto &c : cases) {
        TrimTrailingNewlines(c.input);
        EXPECT_EQ(c.input, c.expected);
    }
}

TEST(TextHelpers, CountChars) {
    EXPECT_EQ(CountChars(""), 0u);
    EXPECT_EQ(CountChars("ab"), 2u);
    EXPECT_EQ(CountChars(Sjis("あいう")), 3u);
    EXPECT_EQ(CountChars("a\r\nb"), 4u);
    EXPECT_EQ(CountChars(Sjis("ソ表\\")), 3u);
    EXPECT_EQ(CountChars("a\x81"), 2u); // a lead byte at the end counts once
}

// Kana, numeral and width conversion of Shift-JIS text.
#include "model/format/kana_convert.h"
#include "model/format/numeral_convert.h"
#include "model/format/width_convert.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

using platform::Sjis;

namespace {

using Convert = void (*)(std::string &);

struct ConvertCase {
    const char *input; // UTF-8; "\\" is the 0x5C yen mark
    const char *expected;
};

void ExpectConverts(Convert convert, const char *name, std::initializer_list<ConvertCase> cases) {
    for (const auto &c : cases) {
        std::string value = Sjis(c.input);
        convert(value);
        EXPECT_EQ(value, Sjis(c.expected))
            << name << "(" << c.input << ") gave " << platform::SjisToUtf8(value);
    }
}

std::string Code(unsigned code) {
    std::string s;
    if (code > 0xFF)
        s.push_back(static_cast<char>(code >> 8));
    s.push_back(static_cast<char>(code & 0xFF));
    return s;
}

std::string Converted(Convert convert, std::string value) {
    convert(value);
    return value;
}

// The compatibility decomposition of Unicode, as an independent source for
// the width tables: e.g. ｱ (U+FF71) and Ａ (U+FF21) decompose to ア and A.
std::string Nfkc(const std::string &sjis) {
    auto back =
        platform::QStringToSjis(platform::SjisToQString(sjis).normalized(QString::NormalizationForm_KC));
    return back ? *back : std::string("?");
}

bool IsHalfKana(unsigned char c) {
    return c >= 0xA1 && c <= 0xDF;
}

} // namespace

TEST(KanaConvert, ToHiraganaTable) {
    ExpectConverts(ToHiragana, "ToHiragana",
                   {
                       {"ｶﾞｷﾞｸﾞ", "がぎぐ"},
                       {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "ぱぴぷぺぽ"},
                       {"ﾊﾞﾀﾞﾄﾞ", "ばだど"},
                       {"ｳﾞ", "う゛"}, // no voiced hiragana of its own
                       {"ｱﾟ", "あ゜"},
                       {"ｶﾟ", "か゜"},
                       {"ﾜﾞ", "わﾞ"}, // ﾜ and the kana after ﾐ take no mark
                       {"ｬﾟ", "ゃﾟ"},
                       {"ｯｦﾝ", "っをん"},
                       {"ｶ", "か"},    // at the end, no mark to look at
                       {"ｰ｡ﾞ", "ｰ｡ﾞ"}, // signs stay half-width
                       {"カタカナ", "かたかな"},
                       {"ァミムン", "ぁみむん"},
                       {"ヴ", "う゛"},
                       {"ヵヶ漢字、", "ヵヶ漢字、"},
                       {"abc123", "abc123"},
                       {"", ""},
                   });
}

TEST(KanaConvert, ToKatakanaTable) {
    ExpectConverts(ToKatakana, "ToKatakana",
                   {
                       {"がっこう", "ガッコウ"},
                       {"ぁみむゐゑをん", "ァミムヰヱヲン"},
                       {"ｶﾞ", "ｶﾞ"}, // half-width kana are not touched
                       {"漢字カナ", "漢字カナ"},
                       {"", ""},
                   });
}

// Every hiragana has one katakana and back; every katakana in the two
// blocks has one hiragana and back; ヴ has none of its own.
TEST(KanaConvert, HiraganaAndKatakanaRoundTripExhaustively) {
    for (unsigned code = 0x829F; code <= 0x82F1; ++code) {
        std::string kata = Converted(ToKatakana, Code(code));
        unsigned k = (unsigned char)kata[0] * 256u + (unsigned char)kata[1];
        ASSERT_EQ(kata.size(), 2u);
        EXPECT_TRUE((k >= 0x8340 && k <= 0x837E) || (k >= 0x8380 && k <= 0x8393)) << std::hex << code;
        EXPECT_EQ(Converted(ToHiragana, kata), Code(code)) << std::hex << code;
        // Unicode keeps the two syllabaries 0x60 apart, an independent check.
        QString hira = platform::SjisToQString(Code(code));
        EXPECT_EQ(platform::SjisToQString(kata), QString(QChar(char16_t(hira.at(0).unicode() + 0x60))))
            << std::hex << code;
    }
    for (unsigned code = 0x8340; code <= 0x8393; ++code) {
        if (code == 0x837F)
            continue;
        EXPECT_EQ(Converted(ToKatakana, Converted(ToHiragana, Code(code))), Code(code)) << std::hex << code;
    }
}

TEST(NumeralConvert, Tables) {
    ExpectConverts(ToArabicDigits, "ToArabicDigits",
                   {
                       {"三〇五", "３０５"},
                       {"一二三四五六七八九〇", "１２３４５６７８９０"},
                       {"十百千", "十百千"},
                       {"123", "123"},
                       {"", ""},
                   });
    ExpectConverts(ToKanjiNumerals, "ToKanjiNumerals",
                   {
                       {"305", "三〇五"},
                       {"３０５", "三〇五"},
                       {"0123456789", "〇一二三四五六七八九"},
                       {"No.7号", "No.七号"},
                       {"", ""},
                   });
    std::string value = Sjis("三〇五");
    ToArabicDigits(value);
    ToHalfWidth(value);
    EXPECT_EQ(value, "305");
}

TEST(WidthConvert, ToFullWidthTable) {
    ExpectConverts(ToFullWidth, "ToFullWidth",
                   {
                       {"ﾊﾟﾝ", "パン"},
                       {"ｶﾞｷﾞｸﾞｹﾞｺﾞ", "ガギグゲゴ"},
                       {"ﾎﾞﾎﾟ", "ボポ"},
                       {"ｳﾞ", "ウ゛"},
                       {"ｶﾟ", "カ゜"},
                       {"ﾞﾟ", "゛゜"},
                       {"ｰ｢｣｡､･", "ー「」。、・"},
                       {"AZaz09 !?", "ＡＺａｚ０９　！？"},
                       {"\\\"'`~|", "￥”’‘￣｜"},
                       {"漢字がガ", "漢字がガ"},
                       {"", ""},
                   });
    const std::string untouched[] = {"\x01\x7F", "\x80", "\xA0", "\xFD\xFE\xFF", "\r\n"};
    for (const auto &bytes : untouched)
        EXPECT_EQ(Converted(ToFullWidth, bytes), bytes);
}

TEST(WidthConvert, ToHalfWidthTable) {
    ExpectConverts(ToHalfWidth, "ToHalfWidth",
                   {
                       {"ガッコウ", "ｶﾞｯｺｳ"},
                       {"がっこう", "がっこう"},
                       {"パピプペポ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
                       {"ヴ", "ｳﾞ"},
                       {"ヮヰヱヵヶ", "ﾜｲｴｶｹ"},
                       {"　￥－，．", " \\-,."},
                       {"”’‘￣", "\"'`~"},
                       {"「ー」。、・゛゜", "｢ｰ｣｡､･ﾞﾟ"},
                       {"ＡＢＣ１２３ａｂｃ", "ABC123abc"},
                       {"漢字※〒", "漢字※〒"},
                       {"", ""},
                   });
}

// The ASCII table against Unicode's compatibility forms: every full-width
// form decomposes to its ASCII character, except the five that code page
// 932 pairs with typographic forms.
TEST(WidthConvert, AsciiTableAgreesWithUnicode) {
    const std::string typographic = "\"'\\`~";
    for (unsigned c = 0x20; c <= 0x7E; ++c) {
        std::string full = Converted(ToFullWidth, Code(c));
        ASSERT_EQ(full.size(), 2u) << std::hex << c;
        if (typographic.find(char(c)) == std::string::npos) {
            EXPECT_EQ(Nfkc(full), Code(c)) << std::hex << c;
        }
        EXPECT_EQ(Converted(ToHalfWidth, full), Code(c)) << std::hex << c;
    }
}

// The half-width kana table and the voiced pairs against Unicode's
// compatibility forms (ｶﾞ decomposes to カ and the combining mark, which
// composes to ガ).
TEST(WidthConvert, HalfKanaTableAgreesWithUnicode) {
    for (unsigned c = 0xA1; c <= 0xDD; ++c)
        EXPECT_EQ(Converted(ToFullWidth, Code(c)), Nfkc(Code(c))) << std::hex << c;
    const std::string voiced = Sjis("ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ");
    for (char c : voiced)
        EXPECT_EQ(Converted(ToFullWidth, std::string{c, '\xDE'}), Nfkc(std::string{c, '\xDE'}))
            << std::hex << +c;
    for (char c : Sjis("ﾊﾋﾌﾍﾎ"))
        EXPECT_EQ(Converted(ToFullWidth, std::string{c, '\xDF'}), Nfkc(std::string{c, '\xDF'}))
            << std::hex << +c;
}

// Half-width to full-width and back is the identity for every ASCII and
// half-width kana character and for every pair of them, voicing marks
// included.
TEST(WidthConvert, HalfWidthRoundTripsExhaustively) {
    std::string singles;
    for (unsigned c = 0x20; c <= 0x7E; ++c)
        singles.push_back(char(c));
    for (unsigned c = 0xA1; c <= 0xDF; ++c)
        singles.push_back(char(c));
    for (char a : singles) {
        std::string one{a};
        EXPECT_EQ(Converted(ToHalfWidth, Converted(ToFullWidth, one)), one) << std::hex << +a;
        for (char b : singles) {
            std::string two{a, b};
            std::string full = Converted(ToFullWidth, two);
            ASSERT_EQ(Converted(ToHalfWidth, full), two) << std::hex << +a << " " << +b;
            // Only a kana with its own voiced form merges with the mark.
            bool merges = (b == '\xDE' && (Sjis("ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ").find(a) != std::string::npos)) ||
                          (b == '\xDF' && (Sjis("ﾊﾋﾌﾍﾎ").find(a) != std::string::npos));
            EXPECT_EQ(full.size(), merges ? 2u : 4u) << std::hex << +a << " " << +b;
        }
    }
}

// Full-width katakana to half-width and back is the identity except for
// the six that have no half-width form of their own.
TEST(WidthConvert, FullWidthKatakanaRoundTripsExhaustively) {
    const std::pair<const char *, const char *> lossy[] = {
        {"ヴ", "ウ゛"}, {"ヮ", "ワ"}, {"ヰ", "イ"}, {"ヱ", "エ"}, {"ヵ", "カ"}, {"ヶ", "ケ"},
    };
    for (unsigned code = 0x8340; code <= 0x8396; ++code) {
        if (code == 0x837F)
            continue;
        std::string kata = Code(code);
        std::string half = Converted(ToHalfWidth, kata);
        ASSERT_TRUE(half.size() == 1 || half.size() == 2) << std::hex << code;
        for (char b : half)
            EXPECT_TRUE(IsHalfKana(static_cast<unsigned char>(b))) << std::hex << code;
        std::string expected = kata;
        for (const auto &[from, to] : lossy)
            if (Sjis(from) == kata)
                expected = Sjis(to);
        EXPECT_EQ(Converted(ToFullWidth, half), expected) << std::hex << code;
    }
}

// Every double-byte character is one unit: ToFullWidth never changes one,
// and ToHalfWidth only ever replaces it by half-width bytes.
TEST(WidthConvert, DoubleByteCharactersStayWhole) {
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
            std::string ch = Code(lead * 256 + trail);
            ASSERT_EQ(Converted(ToFullWidth, ch), ch);
            std::string half = Converted(ToHalfWidth, ch);
            if (half == ch)
                continue;
            for (char b : half) {
                ASSERT_TRUE(static_cast<unsigned char>(b) < 0x80 || IsHalfKana(static_cast<unsigned char>(b)))
                    << std::hex << lead << " " << trail;
            }
        }
    }
}

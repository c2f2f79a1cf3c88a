// Number text: normalising typed amounts, yen marks and commas, reading
// decimal text and writing doubles.
#include "model/format/number_text.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using platform::Sjis;

namespace {

std::string Shown(const std::string &sjis) {
    return platform::SjisToUtf8(sjis);
}

struct NormalizeCase {
    const char *input; // UTF-8; "\\" is the 0x5C yen mark
    bool number;
    const char *expected;
};

const NormalizeCase kNormalizeCases[] = {
    {"￥１，２３４．５", true, "\\1,234.5"},
    {"-.5", true, "-0.5"},
    {"1000ー", true, "1000-"},
    {"1,000-", true, "1,000-"},
    {"-100-", true, "-100-"}, // a trailing minus is kept even after a sign
    {"12-34", true, "-1234"}, // a minus inside is the sign
    {"＋１", true, "+1"},
    {"－５", true, "-5"},
    {"ー5", true, "-5"},
    {" \t12\r\n", true, "12"},
    {"\\\\12", true, "\\12"}, // any number of yen marks gives one
    {"12\\", true, "\\12"},
    {"5.", true, "5."},
    {"-", true, "-"}, // a lone minus is the last character: kept
    {"1 2", false, "1 2"},
    {"abc", false, "abc"},
    {"1.2.3", false, "1.2.3"},
    {"+-1", false, "+-1"},
    {"-+1", false, "-+1"},
    {"--1", false, "--1"},
    {"　1", false, "　1"}, // the full-width space is not white space here
    {"+", false, ""},      // signs or yen marks alone: emptied
    {"\\", false, ""},
    {"￥ ", false, ""},
    {"   ", false, ""},
    {"", false, ""},
};

} // namespace

TEST(NormalizeNumber, RewritesTypedNumbersInNormalForm) {
    for (const auto &c : kNormalizeCases) {
        std::string value = Sjis(c.input);
        EXPECT_EQ(NormalizeNumber(value), c.number) << c.input;
        EXPECT_EQ(value, Sjis(c.expected)) << c.input << " gave " << Shown(value);
    }
}

TEST(NormalizeNumber, TrailBytesAreNeverTakenForMarks) {
    // ソ, 表 and 能 end in 0x5C; the pairs after them end in a comma, a digit
    // and a blank; none of them is a number.
    const std::string inputs[] = {"\x83\x5C", "1\x95\x5C", "1\x94\x5C", "\x81,1", "1\x81\x32", "1\x81 "};
    for (const auto &input : inputs) {
        std::string value = input;
        EXPECT_FALSE(NormalizeNumber(value));
        EXPECT_EQ(value, input);
    }
}

TEST(StripNumberMarks, RemovesOnlyInModeTwo) {
    struct Case {
        const char *input;
        int yen, comma;
        const char *expected;
    } cases[] = {
        {"\\1,234", 2, 2, "1234"},
        {"￥１，２３４", 2, 2, "１２３４"},
        {"\\￥1,，2", 2, 0, "1,，2"},
        {"\\￥1,，2", 0, 2, "\\￥12"},
        {"\\1,234", 1, 1, "\\1,234"},
        {"\\1,234", 3, -1, "\\1,234"},
        {"", 2, 2, ""},
    };
    for (const auto &c : cases) {
        std::string value = Sjis(c.input);
        StripNumberMarks(value, c.yen, c.comma);
        EXPECT_EQ(value, Sjis(c.expected)) << c.input << " " << c.yen << "/" << c.comma;
    }
}

TEST(StripNumberMarks, KeepsDoubleByteCharactersWhole) {
    const std::string inputs[] = {"\x83\x5C\x95\x5C", "\x81,", "A\x81"};
    for (const auto &input : inputs) {
        std::string value = input;
        StripNumberMarks(value, 2, 2);
        EXPECT_EQ(value, input);
    }
    std::string value = "1,\x81"; // a lead byte at the end is copied
    StripNumberMarks(value, 2, 2);
    EXPECT_EQ(value, "1\x81");
}

TEST(InsertThousandsSeparators, GroupsTheIntegerPart) {
    struct Case {
        const char *input, *expected;
    } cases[] = {
        {"-1234567.125", "-1,234,567.125"},
        {"123456-", "123,456-"},
        {"1234.5678", "1,234.5678"},
        {"100", "100"},
        {"123", "123"},
        {"1000", "1,000"},
        {"-999999", "-999,999"},
        {"+1000", "+1,000"},
        {"\\12345", "\\12,345"},
        {"\\-12345.5-", "\\-12,345.5-"},
        {"1,2,3,4", "1,234"},
        {"1234567890123", "1,234,567,890,123"},
        {"0.5", "0.5"},
        {"-", "-"},
        {"", ""},
        {"12３4", "12３4"}, // not in normal form: left alone, never split
    };
    for (const auto &c : cases) {
        std::string value = Sjis(c.input);
        InsertThousandsSeparators(value);
        EXPECT_EQ(value, Sjis(c.expected)) << c.input;
    }
}

TEST(FormatDecimal, RoundsHalfAwayFromZeroAndDropsTrailingZeros) {
    struct Case {
        double value;
        int n;
        const char *expected;
    } cases[] = {
        {2.345, 2, "2.35"},
        {2.995, 2, "3"},
        {1.5, 2, "1.5"},
        {-2.995, 2, "-3"},
        {-0.001, 2, "0"},
        {-0.25, 1, "-0.3"},
        {1234567.0, 4, "1234567"},
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {0.49, 0, "0"},
        {0.0, 4, "0"},
        {-0.0, 2, "0"},
        {0.1, 4, "0.1"},
        {2.5, 4, "2.5"},
        {123.456789, 3, "123.457"},
        {0.99996, 4, "1"},
        {-0.99996, 4, "-1"},
        {0.00005, 4, "0.0001"},
        {0.00004, 4, "0"},
        {1e15 + 0.5, 0, "1000000000000001"},
        {4503599627370495.5, 1, "4503599627370495.5"}, // 2^52 - 0.5
        // Halves held exactly by a double must round up, whatever the
        // integer part: the fraction alone is never rescaled and cut.
        {7.375, 2, "7.38"},
        {1024.75, 1, "1024.8"},
        {1999.75, 1, "1999.8"},
        {-1999.75, 1, "-1999.8"},
        // Typed halves round as written, as 2.345 does.
        {1.15, 1, "1.2"},
        {144.225, 2, "144.23"},
        {0.07145, 4, "0.0715"},
    };
    for (const auto &c : cases) {
        std::string text = "junk";
        FormatDecimal(c.value, text, c.n);
        EXPECT_EQ(text, c.expected) << c.value << " n=" << c.n;
    }
}

// Every amount with one decimal more than is kept rounds like the same
// amount counted in whole units of that last decimal.
TEST(FormatDecimal, AgreesWithIntegerRoundingOfEveryShortAmount) {
    for (int n = 0; n <= 4; ++n) {
        const int64_t unitsPerOne = static_cast<int64_t>(std::pow(10, n));
        for (int64_t k = -30000; k <= 30000; ++k) {
            const int64_t kept = (std::llabs(k) + 5) / 10; // half away from zero, in 10^-n
            std::string expected = (k < 0 && kept != 0 ? "-" : "") + std::to_string(kept / unitsPerOne);
            if (n > 0) {
                std::string fraction = std::to_string(kept % unitsPerOne);
                fraction.insert(0, static_cast<size_t>(n) - fraction.size(), '0');
                fraction.erase(fraction.find_last_not_of('0') + 1);
                if (!fraction.empty())
                    expected += "." + fraction;
            }
            std::string text;
            FormatDecimal(static_cast<double>(k) / std::pow(10, n + 1), text, n);
            ASSERT_EQ(text, expected) << k << "e-" << n + 1 << " n=" << n;
        }
    }
}

// Values beyond a 64-bit integer, NaN and infinity give defined text: the
// first are written with every digit (the screen then shows them as not
// fitting), the others as 0; nothing is cast out of range.
TEST(FormatDecimal, NeverOverflowsOrCastsNonFiniteValues) {
    struct Case {
        double value;
        int n;
        const char *expected;
    } cases[] = {
        {9223372036854774784.0, 0, "9223372036854774784"}, // largest double below 2^63
        {9223372036854775808.0, 2, "9223372036854775808"}, // 2^63
        {-9223372036854775808.0, 2, "-9223372036854775808"},
        {1e19, 4, "10000000000000000000"},
        {-1e19, 0, "-10000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0"},
        {std::numeric_limits<double>::infinity(), 2, "0"},
        {-std::numeric_limits<double>::infinity(), 0, "0"},
    };
    for (const auto &c : cases) {
        std::string text;
        FormatDecimal(c.value, text, c.n);
        EXPECT_EQ(text, c.expected) << c.value;
    }
    std::string text;
    FormatDecimal(std::numeric_limits<double>::max(), text, 4);
    EXPECT_EQ(text.size(), 309u);
    EXPECT_EQ(text.substr(0, 6), "179769");
    FormatDecimal(-std::numeric_limits<double>::max(), text, 4);
    EXPECT_EQ(text.size(), 310u);
    EXPECT_EQ(text[0], '-');
}

TEST(FormatDecimal, DecimalsOutsideTheRangeAreClamped) {
    std::string text;
    FormatDecimal(2.5, text, -3); // as 0 decimals
    EXPECT_EQ(text, "3");
    FormatDecimal(0.125, text, 99); // as 15 decimals
    EXPECT_EQ(text, "0.125");
    FormatDecimal(1.0 / 3.0, text, 99);
    EXPECT_EQ(text, "0.333333333333333");
}

TEST(ParseDouble, ReadsDigitsAndOnePoint) {
    struct Case {
        const char *text;
        double expected;
    } cases[] = {
        {"", 0.0},      {"3.", 3.0},
        {"3", 3.0},     {"1.25", 1.25},
        {".5", 0.5},    {"0.1", 0.1},
        {"1.2.3", 1.2}, {"12x", 12.0},
        {"1 2", 1.0},   {"-3", 0.0},
        {"+3", 0.0},    {"abc", 0.0},
        {"1e5", 1.0},   {"12345678.9", 12345678.9},
    };
    for (const auto &c : cases) {
        double result = -1;
        ParseDouble(c.text, result);
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

TEST(ParseDouble, HugeAndLongTextsGiveNoNaN) {
    double result = 0;
    ParseDouble(std::string(400, '9'), result);
    EXPECT_TRUE(std::isinf(result) && result > 0);
    ParseDouble("1" + std::string(400, '0') + "." + std::string(400, '5'), result);
    EXPECT_TRUE(std::isinf(result) && result > 0);
    ParseDouble("0." + std::string(400, '0') + "1", result);
    EXPECT_EQ(result, 0.0);
    // Long runs of decimals neither overflow nor turn the value into NaN.
    ParseDouble("1." + std::string(400, '0'), result);
    EXPECT_EQ(result, 1.0);
    ParseDouble("1" + std::string(300, '0') + "." + std::string(310, '0'), result);
    EXPECT_NEAR(result / 1e300, 1.0, 1e-12);
    ParseDouble("2.5" + std::string(400, '0'), result);
    EXPECT_EQ(result, 2.5);
    ParseDouble("0." + std::string(30, '0') + "5", result);
    EXPECT_DOUBLE_EQ(result, 5e-31);
}

TEST(ParseScaledInt, ReadsInUnitsOfTheDecimals) {
    struct Case {
        const char *text;
        int n;
        int32_t expected;
    } cases[] = {
        {"1.55", 1, 15},   {"2", 1, 20},       {"-3", 1, 0},     {"0.05", 1, 0},
        {".5", 1, 5},      {"", 1, 0},         {"30.0", 1, 300}, {"1.5x", 1, 15},
        {"1.2.3", 1, 12},  {"50.00", 2, 5000}, {"0.25", 2, 25},  {"1.5", 2, 150},
        {"3.999", 2, 399}, {"7", 2, 700},      {"12.7", 0, 12},  {"12.7", -1, 12},
    };
    for (const auto &c : cases) {
        int32_t result = -1;
        ParseScaledInt(c.text, result, c.n);
        EXPECT_EQ(result, c.expected) << c.text << " n=" << c.n;
    }
}

// Values beyond 32 bits, in the digits or in the scaling, stop at the
// largest int32 instead of overflowing.
TEST(ParseScaledInt, SaturatesInsteadOfOverflowing) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string text;
        int n;
        int32_t expected;
    } cases[] = {
        {"214748364.7", 1, kMax}, {"214748364.6", 1, kMax - 1},
        {"214748364.8", 1, kMax}, {"214748365", 1, kMax}, // the scaling overflows
        {"99999999999", 1, kMax}, {std::string(100, '9') + ".9", 1, kMax},
        {"1", 30, kMax},          {"0", 30, 0},
        {"0.0", 30, 0},
    };
    for (const auto &c : cases) {
        int32_t result = -1;
        ParseScaledInt(c.text, result, c.n);
        EXPECT_EQ(result, c.expected) << c.text << " n=" << c.n;
    }
}

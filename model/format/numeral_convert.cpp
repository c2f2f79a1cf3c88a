/*
 * Swaps single kanji numerals and digits one character at a time, using one table whose index is
 * the digit's value.
 */
#include "model/format/numeral_convert.h"

#include "model/format/char_rewrite.h"

namespace {

constexpr unsigned kKanjiNumerals[10] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,
                                         0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3}; // 〇一二三四五六七八九
constexpr unsigned kFullDigitZero = 0x824F;                                       // ０

int kanjiNumeralValue(unsigned code) {
    // The codes are not consecutive, so the table is searched: 三 (0x8E4F) is found at 3 and
    // becomes 0x824F + 3 = 0x8252.
    for (int d = 0; d < 10; ++d)
        if (kKanjiNumerals[d] == code)
            return d;
    return -1;
}

} // namespace

void ToArabicDigits(std::string &value) {
    chars::MapChars(value, [](unsigned code) {
        int d = kanjiNumeralValue(code);
        // 0 is a real result (〇), so the test must let it through.
        return d >= 0 ? kFullDigitZero + unsigned(d) : code;
    });
}

void ToKanjiNumerals(std::string &value) {
    chars::MapChars(value, [](unsigned code) {
        if (code >= '0' && code <= '9')
            return kKanjiNumerals[code - '0'];
        if (code >= kFullDigitZero && code <= kFullDigitZero + 9)
            return kKanjiNumerals[code - kFullDigitZero];
        return code;
    });
}

/*
 * Rewrites kana in Shift-JIS text mostly by arithmetic on character codes, since the hiragana and
 * katakana blocks run in parallel. Hiragana to katakana maps one code to one code. The reverse
 * also looks one byte ahead, because a half-width kana and its voicing mark are two characters
 * that can become one.
 */
#include "model/format/kana_convert.h"

#include "model/format/char_rewrite.h"
#include "model/format/kana_tables.h"

void ToKatakana(std::string &value) {
    chars::MapChars(
        value, [](unsigned code) { return kana::IsHiragana(code) ? kana::HiraganaToKatakana(code) : code; });
}

namespace {

// The half-width kana byte c (0xA6–0xDD) at text[pos]; returns the bytes used.
size_t halfKanaToHiragana(std::string_view text, size_t pos, unsigned char c, std::string &out) {
    unsigned full = kana::kHalfKanaFull[c - 0xA1];
    // A mark after one of these is left for the next step of the walk, which keeps it half-width.
    if (full >= 0x8380 && full <= 0x8393) { // these take no mark
        chars::AppendCode(out, kana::KatakanaToHiragana(full));
        return 1;
    }
    if (full < 0x8340 || full > 0x837E) { // ｰ and the like stay as they are
        out.push_back(static_cast<char>(c));
        return 1;
    }
    unsigned hira = kana::KatakanaToHiragana(full);
    unsigned char next = pos + 1 < text.size() ? static_cast<unsigned char>(text[pos + 1]) : 0;
    if (next != kana::kVoicedMark && next != kana::kSemiVoicedMark) {
        chars::AppendCode(out, hira);
        return 1;
    }
    const bool semi = next == kana::kSemiVoicedMark;
    // ｶﾞ gives 0x82A9 + 1 = 0x82AA (が), and ﾊﾟ gives 0x82CD + 2 = 0x82CF (ぱ).
    if (semi ? kana::TakesSemiVoicedMark(c) : kana::TakesVoicedMark(c)) {
        chars::AppendCode(out, hira + (semi ? 2 : 1));
    } else {
        chars::AppendCode(out, hira);
        chars::AppendCode(out, semi ? kana::kFullSemiVoicedMark : kana::kFullVoicedMark);
    }
    // Both branches above have dealt with the mark; returning 1 would write it a second time.
    return 2;
}

} // namespace

void ToHiragana(std::string &value) {
    chars::RewriteChars(value,
                        [](std::string_view text, size_t pos, unsigned code, std::string &out) -> size_t {
                            if (code >= 0xA6 && code <= 0xDD)
                                return halfKanaToHiragana(text, pos, static_cast<unsigned char>(code), out);
                            if (kana::IsConvertibleKatakana(code)) {
                                chars::AppendCode(out, kana::KatakanaToHiragana(code));
                            } else if (code == kana::kKatakanaVu) {
                                // The hiragana block ends at ん with no voiced う, so two characters
                                // replace the one.
                                chars::AppendCode(out, 0x82A4); // う
                                chars::AppendCode(out, kana::kFullVoicedMark);
                            } else {
                                chars::AppendCode(out, code);
                            }
                            return chars::CodeLength(code);
                        });
}

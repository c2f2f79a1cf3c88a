/*
 * Converts between single-byte and double-byte forms by table lookup. Going to full width can
 * merge a kana and its mark into one character, and going to half width can split one into two, so
 * the bytes consumed are counted apart from the bytes written.
 */
#include "model/format/width_convert.h"

#include "model/format/char_rewrite.h"
#include "model/format/kana_tables.h"

void ToFullWidth(std::string &value) {
    chars::RewriteChars(
        value, [](std::string_view text, size_t pos, unsigned code, std::string &out) -> size_t {
            unsigned full = code <= 0xFF ? kana::SingleToFull(static_cast<unsigned char>(code)) : 0;
            if (full == 0) { // double-byte, or a byte without a full-width form
                chars::AppendCode(out, code);
                return chars::CodeLength(code);
            }
            const unsigned char c = static_cast<unsigned char>(code);
            const unsigned char next = pos + 1 < text.size() ? static_cast<unsigned char>(text[pos + 1]) : 0;
            size_t used = 1;
            // ｶﾞ gives 0x834A + 1 = 0x834B (ガ). A mark that does not combine is left for the next
            // step, so ｳﾞ becomes ウ゛, not ヴ.
            if (next == kana::kVoicedMark && kana::TakesVoicedMark(c)) {
                full += 1;
                used = 2;
            } else if (next == kana::kSemiVoicedMark && kana::TakesSemiVoicedMark(c)) {
                full += 2;
                used = 2;
            }
            chars::AppendCode(out, full);
            return used;
        });
}

void ToHalfWidth(std::string &value) {
    chars::RewriteChars(value, [](std::string_view, size_t, unsigned code, std::string &out) -> size_t {
        kana::HalfForm half{0, 0};
        if (code > 0xFF && !kana::IsHiragana(code))
            half = kana::FullToHalf(code);
        if (half.base == 0) {
            chars::AppendCode(out, code);
        } else {
            // ガ (0x834B) is written as 0xB6 and then 0xDE.
            out.push_back(static_cast<char>(half.base));
            if (half.mark)
                out.push_back(static_cast<char>(half.mark));
        }
        return chars::CodeLength(code);
    });
}

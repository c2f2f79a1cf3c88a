/*
 * Applies a field's output rules to its value as a chain of in-place edits, each working on what
 * the one before left. The helpers walk whole characters from the first byte, because a trail byte
 * cannot be recognised without knowing where its character starts. The order of the steps is part
 * of the result, so moving one can change the output.
 */
#include "model/format/text_format.h"

#include "model/format/char_rewrite.h"
#include "model/attr/field_attr_rec.h"
#include "platform/sjis.h"

using chars::CodeAt;
using chars::CodeLength;

namespace {

constexpr unsigned kFullSpace = 0x8140; // 　

void removeLineBreaks(std::string &value) {
    chars::FilterChars(value, [](unsigned code) { return code != '\r' && code != '\n'; });
}

bool isBlank(unsigned code) {
    return code == ' ' || code == kFullSpace;
}

// A value of blanks only is left as it is.
void trimLeadingBlanks(std::string &value) {
    const size_t n = value.size();
    for (size_t i = 0; i < n;) {
        unsigned code = CodeAt(value, i);
        size_t len = CodeLength(code);
        if (!isBlank(code)) {
            value.erase(0, i);
            return;
        }
        i += len;
    }
}

// A value of blanks only becomes empty.
void trimTrailingBlanks(std::string &value) {
    const size_t n = value.size();
    size_t end = 0;
    for (size_t i = 0; i < n;) {
        unsigned code = CodeAt(value, i);
        size_t len = CodeLength(code);
        i += len;
        // The end moves past each non-blank character, so blanks between words survive.
        if (!isBlank(code))
            end = i;
    }
    value.resize(end);
}

} // namespace

void ApplyOutputFormat(std::string &value, const FieldAttrRec &attr) {
    // Goes first so that a tab cannot shield blanks from the trimming below.
    StripControlChars(value);
    // Done before trimming, since a line break is not a blank and would protect the spaces in
    // front of it.
    if ((attr.wLayout & ATTR_LAYOUT_LINECOUNT) && attr.nLines == 1)
        removeLineBreaks(value);
    if (attr.wTrim & ATTR_TRIM_LEADING)
        trimLeadingBlanks(value);
    if (attr.wTrim & ATTR_TRIM_TRAILING)
        trimTrailingBlanks(value);
    StripNumberMarks(value, attr.nYenMode, attr.nCommaMode);
    if (attr.nYenMode == 1 || attr.nCommaMode == 1) {
        // A text that is not a number keeps what NormalizeNumber left of it.
        if (NormalizeNumber(value) && !value.empty()) {
            if (attr.nCommaMode == 1)
                InsertThousandsSeparators(value);
            // NormalizeNumber puts a yen mark it met at the front, so this test prevents a second
            // one.
            if (attr.nYenMode == 1 && value.front() != '\\')
                value.insert(value.begin(), '\\');
        }
    }
    if (attr.nKanaMode == 1)
        ToKatakana(value);
    else if (attr.nKanaMode == 2)
        ToHiragana(value);
    // Follows the number step, which rejects kanji numerals: turning 1000 into 一〇〇〇 any earlier
    // would keep it from being grouped.
    if (attr.nNumeralMode == 1)
        ToArabicDigits(value);
    else if (attr.nNumeralMode == 2)
        ToKanjiNumerals(value);
    if (attr.nWidthMode == 1)
        ToFullWidth(value);
    else if (attr.nWidthMode == 2)
        ToHalfWidth(value);
    if (!(attr.wLayout & ATTR_LAYOUT_MULTILINE))
        removeLineBreaks(value);
}

void StripControlChars(std::string &value) {
    chars::FilterChars(value, [](unsigned code) { return code >= 0x20 || code == '\r' || code == '\n'; });
}

void TrimTrailingNewlines(std::string &value) {
    // Walked from the start, so a trail byte is never taken for a break.
    const size_t n = value.size();
    // Breaks inside the text survive: a, CR, LF, b, CR, LF is cut to its first 4 bytes.
    size_t end = 0;
    for (size_t i = 0; i < n;) {
        unsigned code = CodeAt(value, i);
        i += CodeLength(code);
        if (code != '\r' && code != '\n')
            end = i;
    }
    value.resize(end);
}

size_t CountChars(std::string_view value) {
    return platform::SjisCharCount(value);
}

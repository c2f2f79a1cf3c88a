#pragma once
// Kanji numerals and digits in Shift-JIS text, in place. Only the single
// numerals 〇 to 九 count; 十, 百 and the like are not numbers here.
#include <string>

// 〇 to 九 become the full-width digits ０ to ９ (a later half-width step
// makes them ASCII).
void ToArabicDigits(std::string &value);

// ASCII and full-width digits become 〇 to 九.
void ToKanjiNumerals(std::string &value);

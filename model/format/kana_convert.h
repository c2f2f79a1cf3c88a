#pragma once
// Katakana and hiragana conversion of Shift-JIS text, in place.
#include <string>

// Hiragana become katakana; everything else (half-width kana too) is kept.
void ToKatakana(std::string &value);

// Full-width and half-width katakana become hiragana. A half-width kana with
// a following voicing mark becomes the voiced hiragana where one exists,
// else the hiragana followed by the full-width mark (ｳﾞ gives う゛).
void ToHiragana(std::string &value);

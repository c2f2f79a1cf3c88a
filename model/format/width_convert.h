#pragma once
// Full-width and half-width conversion of Shift-JIS text, in place.
#include <string>

// ASCII and half-width kana and signs become their full-width forms; a
// half-width kana followed by its voicing mark becomes the one voiced
// katakana (ﾊﾟ gives パ). Double-byte characters are kept.
void ToFullWidth(std::string &value);

// Full-width characters with a half-width form become it (a voiced katakana
// becomes the base kana and ﾞ or ﾟ); hiragana, kanji and other symbols and
// all single bytes are kept.
void ToHalfWidth(std::string &value);

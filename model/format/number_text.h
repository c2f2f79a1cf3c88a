#pragma once
// Numbers in field text (Shift-JIS): normalising a typed amount, removing
// and inserting yen marks and thousands commas, reading decimal text and
// writing a double with a given number of decimals.
#include <cstdint>
#include <string>
#include <string_view>

// Rewrites a typed number (full-width digits, commas, a sign, a point, yen
// marks, a trailing minus as in 1,000-) in the normal form: optional 0x5C
// yen mark, optional sign, the digits and commas with ASCII '.' and ',',
// a leading "0" before a bare point. Returns false when the text is not a
// number (unchanged) or holds no digits at all (emptied).
bool NormalizeNumber(std::string &value);

// Mode 2 removes the yen marks (0x5C and ￥) or the commas (, and ，);
// any other mode removes nothing.
void StripNumberMarks(std::string &value, int yenMode, int commaMode);

// Groups the integer part of a normalised number in threes with ','.
// Text whose integer part is not all digits is left as it is.
void InsertThousandsSeparators(std::string &value);

// Writes value rounded half away from zero at the n-th decimal (of the
// shortest decimal text that reads back as the value, so 1.15 is a half), with
// trailing zeros (and a bare point) dropped and no '-' on a zero result.
// n is taken within 0..15. NaN and infinity are written as "0"; integer
// parts beyond 64 bits are written with all their digits.
void FormatDecimal(double value, std::string &text, int n);

// The decimals a formula field shows: its nDecimals 1..4 mean 0..3, 0 means
// unspecified (4); a value from a damaged file is held to that range.
inline int FormulaDecimals(int nDecimals) {
    const int d = nDecimals < 0 ? 0 : nDecimals > 4 ? 4 : nDecimals;
    return d == 0 ? 4 : d - 1;
}

// Reads digits with at most one point from the start of text (no sign, no
// exponent); anything else ends the number. Decimals past the precision of
// a double are ignored; an integer part beyond a double reads as infinity.
void ParseDouble(std::string_view text, double &result);

// Reads digits with at most one point and returns the value in units of
// 10^-n: further decimals are cut off, not rounded; anything else ends the
// number (a sign gives 0). Values beyond 2147483647 units give 2147483647.
void ParseScaledInt(std::string_view text, int32_t &result, int n);

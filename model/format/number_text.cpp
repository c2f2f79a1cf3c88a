#include "model/format/number_text.h"

#include "model/format/char_rewrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr unsigned kFullYen = 0x818F;       // ￥
constexpr unsigned kFullComma = 0x8143;     // ，
constexpr unsigned kFullPoint = 0x8144;     // ．
constexpr unsigned kFullPlus = 0x817B;      // ＋
constexpr unsigned kFullMinus = 0x817C;     // －
constexpr unsigned kLongVowel = 0x815B;     // ー, typed for a minus
constexpr unsigned kFullDigitZero = 0x824F; // ０

// Powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isWhiteSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The range of value without leading and trailing white space. The end is
// found by walking characters, so a trail byte is never taken for a blank.
void trimmedRange(const std::string &value, size_t &begin, size_t &end) {
    const size_t n = value.size();
    begin = 0;
    while (begin < n && isWhiteSpace(static_cast<unsigned char>(value[begin])))
        ++begin;
    end = begin;
    for (size_t i = begin; i < n;) {
        unsigned code = chars::CodeAt(value, i);
        size_t len = chars::CodeLength(code);
        bool white = len == 1 && isWhiteSpace(static_cast<unsigned char>(code));
        i += len;
        if (!white)
            end = i;
    }
}

// Walks the digits, with at most one point, at the start of text;
// digit(value, inFraction) returns false to end the number early.
template <typename Digit> void scanDecimal(std::string_view text, Digit digit) {
    bool point = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            if (!digit(ch - '0', point))
                return;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            return;
        }
    }
}

} // namespace

bool NormalizeNumber(std::string &value) {
    size_t begin, end;
    trimmedRange(value, begin, end);
    std::string digits;
    int sign = 0;
    bool point = false;
    bool yen = false;
    const std::string_view number(value.data(), end); // the walk ends with the copy
    for (size_t i = begin; i < end;) {
        unsigned code = chars::CodeAt(number, i);
        size_t len = chars::CodeLength(code);
        bool last = i + len >= end;
        i += len;
        if ((code >= '0' && code <= '9') || code == ',') {
            digits.push_back(static_cast<char>(code));
        } else if (code >= kFullDigitZero && code <= kFullDigitZero + 9) {
            digits.push_back(static_cast<char>('0' + (code - kFullDigitZero)));
        } else if (code == kFullComma) {
            digits.push_back(',');
        } else if (code == '-' || code == kFullMinus || code == kLongVowel) {
            if (last)
                digits.push_back('-'); // a trailing minus, as in 1,000-
            else if (sign != 0)
                return false;
            else
                sign = -1;
        } else if ((code == '+' || code == kFullPlus) && sign == 0) {
            sign = 1;
        } else if ((code == '.' || code == kFullPoint) && !point) {
            digits.push_back('.');
            point = true;
        } else if (code == 0x5C || code == kFullYen) {
            yen = true;
        } else {
            return false;
        }
    }
    value.clear();
    if (digits.empty())
        return false;
    if (yen)
        value.push_back('\\');
    if (sign < 0)
        value.push_back('-');
    else if (sign > 0)
        value.push_back('+');
    if (digits.front() == '.')
        value.push_back('0');
    value += digits;
    return true;
}

void StripNumberMarks(std::string &value, int yenMode, int commaMode) {
    const bool dropYen = yenMode == 2;
    const bool dropComma = commaMode == 2;
    if (!dropYen && !dropComma)
        return;
    chars::FilterChars(value, [&](unsigned code) {
        return !((dropYen && (code == 0x5C || code == kFullYen)) ||
                 (dropComma && (code == ',' || code == kFullComma)));
    });
}

void InsertThousandsSeparators(std::string &value) {
    std::string t = value;
    StripNumberMarks(t, 0, 2);
    size_t p = 0;
    while (p < t.size() && (t[p] == '\\' || t[p] == '-' || t[p] == '+'))
        ++p;
    size_t e = p;
    while (e < t.size() && t[e] != '.' && t[e] != '-')
        ++e;
    // Only a run of digits is grouped; anything else would split characters.
    for (size_t i = p; i < e; ++i)
        if (t[i] < '0' || t[i] > '9')
            return;
    const size_t len = e - p;
    const size_t head = len % 3;
    std::string out;
    out.reserve(t.size() + len / 3);
    out.append(t, 0, p + head);
    for (size_t j = head; j < len; j += 3) {
        if (j > 0)
            out.push_back(',');
        out.append(t, p + j, 3);
    }
    out.append(t, e, std::string::npos);
    value.swap(out);
}

void FormatDecimal(double value, std::string &text, int n) {
    text.clear();
    if (!std::isfinite(value)) {
        text.push_back('0');
        return;
    }
    n = std::clamp(n, 0, 15);
    const double magnitude = std::fabs(value);
    char buf[512];
    std::to_chars_result r;
    if (magnitude >= 9007199254740992.0) // 2^53: an integer already; write every digit
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 0);
    else // the shortest text that reads back as this double, as the amount was typed or computed
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
    // Round that decimal text half away from zero at the n-th decimal. Done on
    // the digits themselves: rescaling the binary value would turn an exact
    // half such as 7.375 into 7.3749... and cut it the wrong way.
    const std::string_view written(buf, static_cast<size_t>(r.ptr - buf));
    const size_t point = std::min(written.find('.'), written.size());
    const std::string_view decimals = point < written.size() ? written.substr(point + 1) : std::string_view();
    std::string digits(written.substr(0, point)); // integer digits, then n decimals
    digits.append(decimals.substr(0, static_cast<size_t>(n)));
    digits.append(static_cast<size_t>(n) - std::min(decimals.size(), static_cast<size_t>(n)), '0');
    if (decimals.size() > static_cast<size_t>(n) && decimals[static_cast<size_t>(n)] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    std::string fraction = digits.substr(digits.size() - static_cast<size_t>(n));
    digits.resize(digits.size() - static_cast<size_t>(n));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (value < 0 && (digits != "0" || !fraction.empty()))
        text.push_back('-');
    text += digits;
    if (!fraction.empty()) {
        text.push_back('.');
        text += fraction;
    }
}

void ParseDouble(std::string_view text, double &result) {
    double v = 0;
    int k = 0;
    scanDecimal(text, [&](int digit, bool fraction) {
        // Beyond 2^53 a further decimal no longer changes the value, but
        // accumulating it could overflow v and make v / 10^k a NaN.
        if (fraction && v >= 9007199254740992.0)
            return false;
        v = v * 10 + digit;
        if (fraction)
            ++k;
        return true;
    });
    if (std::isinf(v)) { // more integer digits than a double holds
        result = v;
        return;
    }
    if (k <= 22)
        result = v / kPow10[k];
    else if (k <= 308)
        result = v / std::pow(10.0, k);
    else // 10^k is beyond a double: divide in two steps (a finite v / inf is 0)
        result = v / 1e308 / std::pow(10.0, k - 308);
}

void ParseScaledInt(std::string_view text, int32_t &result, int n) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    n = std::max(n, 0);
    int64_t v = 0;
    int k = 0;
    scanDecimal(text, [&](int digit, bool fraction) {
        if (fraction && k >= n) // further decimals are cut off
            return false;
        v = std::min(v * 10 + digit, kMax);
        if (fraction)
            ++k;
        return true;
    });
    for (int i = k; i < n && v != 0 && v < kMax; ++i)
        v = std::min(v * 10, kMax);
    result = static_cast<int32_t>(v);
}

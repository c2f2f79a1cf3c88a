#pragma once
// Character-by-character rewriting of Shift-JIS text, shared by the value
// formatting functions. Each character is seen as its whole code (lead ×
// 256 + trail, or the single byte), so a trail byte is never taken on its own.
#include "platform/sjis.h"

#include <string>
#include <string_view>

namespace chars {

// Appends a character code (one byte below 0x100, else lead and trail).
inline void AppendCode(std::string &out, unsigned code) {
    if (code > 0xFF)
        out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

// Bytes a character code takes.
constexpr size_t CodeLength(unsigned code) {
    return code > 0xFF ? 2 : 1;
}

// The code of the character at pos (inline: it runs once per character).
inline unsigned CodeAt(std::string_view text, size_t pos) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (platform::IsSjisLead(c) && pos + 1 < text.size())
        return c * 256u + static_cast<unsigned char>(text[pos + 1]);
    return c;
}

// convert(text, pos, code, out) appends what the character at pos becomes
// and returns how many bytes it used (at least the character's own, more
// when it takes a following mark with it).
template <typename Convert> void RewriteChars(std::string &value, Convert convert) {
    std::string out;
    out.reserve(value.size() * 2);
    const std::string_view text(value);
    for (size_t i = 0; i < text.size();)
        i += convert(text, i, CodeAt(text, i), out);
    value.swap(out);
}

// Replaces every character by map(code).
template <typename Map> void MapChars(std::string &value, Map map) {
    RewriteChars(value, [&](std::string_view, size_t, unsigned code, std::string &out) {
        AppendCode(out, map(code));
        return CodeLength(code);
    });
}

// Keeps the characters for which keep(code) is true, in place.
template <typename Keep> void FilterChars(std::string &value, Keep keep) {
    const std::string_view text(value);
    size_t out = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned code = CodeAt(text, i);
        size_t len = CodeLength(code);
        if (keep(code))
            for (size_t k = 0; k < len; ++k)
                value[out++] = text[i + k];
        i += len;
    }
    value.resize(out);
}

} // namespace chars

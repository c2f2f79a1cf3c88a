#pragma once
// Shift-JIS (code page 932) text: every stored string of the program is CP932
// bytes in a std::string. These helpers walk such text by characters and are
// the one place where it meets QString.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class QString;

namespace platform {

// A lead byte starts a two-byte character together with the byte after it.
constexpr bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length in bytes (1 or 2) of the character starting at text[pos]. A lead byte
// at the very end counts as one byte so walks always terminate.
inline size_t SjisCharLen(std::string_view text, size_t pos) {
    if (pos >= text.size())
        return 0;
    return (IsSjisLead(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) ? 2 : 1;
}

// Position of the character after the one at pos.
inline size_t SjisNext(std::string_view text, size_t pos) { return pos + SjisCharLen(text, pos); }

// Number of characters (not bytes).
size_t SjisCharCount(std::string_view text);

// The longest prefix of at most maxBytes bytes that does not cut a character.
size_t SjisFitBytes(std::string_view text, size_t maxBytes);

// The code of a character as lead*256+trail (or the single byte).
unsigned SjisCodeAt(std::string_view text, size_t pos);

// True when pos is the start of a character (walking from the beginning).
bool SjisIsCharStart(std::string_view text, size_t pos);

// CP932 bytes to QString. With yenSign, byte 0x5C is shown as U+00A5, as
// field text is on Japanese printers and screens. Undecodable bytes become
// U+FFFD rather than failing.
QString SjisToQString(std::string_view sjis, bool yenSign = false);

// QString to CP932; nullopt when a character has no CP932 form (the caller
// refuses the input with a message instead of storing it mangled). With
// yenSign, U+00A5 becomes 0x5C.
std::optional<std::string> QStringToSjis(const QString &text, bool yenSign = false);

// The first character of text that has no CP932 form, for the message
// that names it; empty when the whole text converts.
QString FirstUnencodableChar(const QString &text, bool yenSign = false);

// UTF-8 source literal to CP932, for the program's fixed Japanese texts.
// The literal must be encodable; a failure is a programming error and yields
// "?" characters.
std::string Sjis(std::string_view utf8);

// CP932 to UTF-8 (used for file names and test output).
std::string SjisToUtf8(std::string_view sjis);

} // namespace platform

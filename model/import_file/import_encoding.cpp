/*
 * Decides whether the bytes of an import text are taken as they are or converted from UTF-8 to
 * Shift-JIS. DecideImportEncoding runs both validity checks over the whole text first, then
 * converts line by line and stops at the first line that has no Shift-JIS form.
 */
#include "model/import_file/import_encoding.h"

#include "platform/sjis.h"

#include <QString>
#include <QStringDecoder>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsSjisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

bool HasHighBytes(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

bool IsValidShiftJis(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (platform::IsSjisLead(c)) {
            // UTF-8 text tends to fail here: E3 81 82 2C pairs E3 with 81, then 82 with the comma
            // 2C, which is below 0x40 and no trail byte.
            if (i + 1 >= bytes.size() || !IsSjisTrail(static_cast<unsigned char>(bytes[i + 1])))
                return false;
            ++i;
        } else if (c == 0x80 || c == 0xA0 || c >= 0xFD) {
            return false;
        }
    }
    // Well-formed pairs may still name no character.
    return !platform::SjisToQString(bytes).contains(QChar::ReplacementCharacter);
}

bool IsValidUtf8(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    (void)text;
    return !decoder.hasError();
}

ImportEncoding DecideImportEncoding(std::string_view bytes) {
    ImportEncoding result;
    const bool bom = bytes.starts_with(kUtf8Bom);
    // A byte-order mark overrides only the Shift-JIS check; malformed UTF-8 behind a mark still
    // comes back as kShiftJis.
    if (!HasHighBytes(bytes) || !IsValidUtf8(bytes) || (!bom && IsValidShiftJis(bytes)))
        return result;
    if (bom)
        bytes.remove_prefix(kUtf8Bom.size());

    // Line by line, so that a character without a Shift-JIS form can be
    // reported with its line; CR LF, LF and CR end a line as in the reader.
    result.kind = ImportEncoding::kConverted;
    int line = 1;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view part = bytes.substr(start, end - start);
        std::optional<std::string> sjis =
            platform::QStringToSjis(QString::fromUtf8(part.data(), qsizetype(part.size())));
        if (!sjis) {
            result.kind = ImportEncoding::kUnconvertible;
            // Drops the lines already converted, so no partial text goes out with the failure.
            result.sjis.clear();
            result.line = line;
            return result;
        }
        result.sjis += *sjis;
        if (end >= bytes.size())
            break;
        size_t next = end + 1;
        if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        result.sjis.append(bytes.substr(end, next - end));
        ++line;
        start = next;
    }
    return result;
}

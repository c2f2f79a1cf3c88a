#include "platform/sjis.h"

#include <QString>

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace platform {

namespace {

// iconv descriptors are not thread-safe; the program is single-threaded, but
// tests and benchmarks may not be, so each conversion takes a lock.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
};

Converter &toUtf16() {
    static Converter c("UTF-16LE", "CP932");
    return c;
}
Converter &fromUtf16() {
    static Converter c("CP932", "UTF-16LE");
    return c;
}

// Converts as much as possible; on an invalid sequence calls onBad and skips
// badSkip(input) bytes. Returns false when the descriptor is unusable.
template <typename OnBad>
bool convert(Converter &conv, const char *in, size_t inLen, std::string &out, size_t unit, OnBad onBad) {
    if (conv.cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::lock_guard guard(conv.lock);
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char buf[1024];
    char *src = const_cast<char *>(in);
    size_t left = inLen;
    while (left > 0) {
        char *dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(conv.cd, &src, &left, &dst, &room);
        out.append(buf, size_t(dst - buf));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: one bad unit.
            if (!onBad(out))
                return false;
            size_t skip = std::min(left, unit);
            src += skip;
            left -= skip;
            iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

} // namespace

size_t SjisCharCount(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); i = SjisNext(text, i))
        ++n;
    return n;
}

size_t SjisFitBytes(std::string_view text, size_t maxBytes) {
    size_t i = 0;
    while (i < text.size()) {
        size_t next = SjisNext(text, i);
        if (next > maxBytes)
            break;
        i = next;
    }
    return i;
}

unsigned SjisCodeAt(std::string_view text, size_t pos) {
    if (pos >= text.size())
        return 0;
    unsigned c = static_cast<unsigned char>(text[pos]);
    if (SjisCharLen(text, pos) == 2)
        return c * 256 + static_cast<unsigned char>(text[pos + 1]);
    return c;
}

bool SjisIsCharStart(std::string_view text, size_t pos) {
    size_t i = 0;
    while (i < pos)
        i = SjisNext(text, i);
    return i == pos;
}

QString SjisToQString(std::string_view sjis, bool yenSign) {
    std::string utf16;
    // An undecodable byte is shown as U+FFFD; the walk then resumes one byte on.
    convert(toUtf16(), sjis.data(), sjis.size(), utf16, 1, [](std::string &out) {
        out.append("\xFD\xFF", 2);
        return true;
    });
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.data()), qsizetype(utf16.size() / 2));
    if (yenSign)
        s.replace(QChar(u'\\'), QChar(0x00A5));
    return s;
}

std::optional<std::string> QStringToSjis(const QString &text, bool yenSign) {
    QString src = text;
    if (yenSign)
        src.replace(QChar(0x00A5), QChar(u'\\'));
    std::string out;
    bool good = convert(fromUtf16(), reinterpret_cast<const char *>(src.utf16()), size_t(src.size()) * 2, out, 2,
                        [](std::string &) { return false; });
    if (!good)
        return std::nullopt;
    return out;
}

QString FirstUnencodableChar(const QString &text, bool yenSign) {
    if (QStringToSjis(text, yenSign))
        return {};
    // Whole characters: a surrogate pair is one character to the user.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, len);
        if (!QStringToSjis(one, yenSign))
            return one;
        i += len;
    }
    return {};
}

std::string Sjis(std::string_view utf8) {
    auto r = QStringToSjis(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return r ? *r : std::string(utf8.size(), '?');
}

std::string SjisToUtf8(std::string_view sjis) { return SjisToQString(sjis).toStdString(); }

} // namespace platform

/*
 * Turns a stored field font description into a QFont and keeps the result for reuse. MakeFieldFont
 * looks the description up by a text key; on a miss BuildFont decodes the face, maps it to a
 * family and sets size and style. The cache has no lock, so calls must come from one thread at a
 * time.
 */
#include "platform/paint/field_fonts.h"

#include "platform/sjis.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {

const QString kGothicFaces[] = {QStringLiteral(u"ゴシック"), QStringLiteral("Gothic")};
const QString kMinchoFaces[] = {QStringLiteral(u"明朝"), QStringLiteral("Mincho")};

bool ContainsAny(const QString &face, const QString (&names)[2]) {
    return face.contains(names[0], Qt::CaseInsensitive) || face.contains(names[1], Qt::CaseInsensitive);
}

// "ＭＳ Ｐゴシック", "MS PGothic", "ＭＳ Ｐ明朝": the proportional variants.
bool IsProportional(const QString &face) {
    // Asked only once the face is known to be Gothic or Mincho, so a loose test for a P cannot
    // misjudge other families.
    return face.contains(QChar(0xFF30)) || face.contains(QStringLiteral(" P")) || face.startsWith(QChar('P'));
}

QFont BuildFont(const FieldFontDesc &desc) {
    const QString face = platform::SjisToQString(PlainFaceName(desc.face));
    const QString family = MapFaceToFamily(face);
    QFont font;
    // A face that is not installed still draws Japanese text.
    font.setFamilies(QStringList{family, QStringLiteral("IPAGothic")});
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferOutline);
    // QFont takes weights from 1 to 1000: 0 becomes 400, and 1200 is held at 1000.
    const int weight = desc.weight <= 0 ? 400 : std::min(desc.weight, 1000);
    font.setWeight(static_cast<QFont::Weight>(std::max(1, weight)));
    font.setItalic(desc.italic);
    font.setUnderline(desc.underline);
    font.setStrikeOut(desc.strikeOut);
    // The program's character cell is one em, so a cell height and a
    // character height come out the same.
    const long long height = std::llabs(static_cast<long long>(desc.height));
    // The sign is dropped and the size kept positive, as setPixelSize requires: -40 gives 40, 0
    // gives 1 and 40000 gives 32767.
    font.setPixelSize(static_cast<int>(std::clamp<long long>(height, 1, kMaxFieldFontHeight)));
    return font;
}

} // namespace

std::string_view PlainFaceName(std::string_view face) {
    return (!face.empty() && face.front() == '@') ? face.substr(1) : face;
}

QString MapFaceToFamily(const QString &faceIn) {
    QString face = faceIn.startsWith(QChar('@')) ? faceIn.mid(1) : faceIn;
    if (ContainsAny(face, kGothicFaces))
        return IsProportional(face) ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic");
    if (ContainsAny(face, kMinchoFaces))
        return IsProportional(face) ? QStringLiteral("IPAPMincho") : QStringLiteral("IPAMincho");
    if (face.trimmed().isEmpty())
        return QStringLiteral("IPAGothic");
    return face;
}

QFont MakeFieldFont(const FieldFontDesc &desc) {
    static std::unordered_map<std::string, QFont> cache;
    // Without the "@", a vertical face and its plain form share one entry, as both build the same
    // font.
    std::string key(PlainFaceName(desc.face));
    // The NUL separates the face from the numbers, so a face ending in digits cannot run into the
    // height. Height -40, weight 400, italic and struck out append "-40,400,5" after it.
    key += '\0' + std::to_string(desc.height) + ',' + std::to_string(desc.weight) + ',' +
           std::to_string(int(desc.italic) | int(desc.underline) << 1 | int(desc.strikeOut) << 2);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // Bounds the cache by dropping everything at once; fonts already handed out are copies and
    // stay valid.
    if (cache.size() > 512)
        cache.clear();
    QFont font = BuildFont(desc);
    cache.emplace(std::move(key), font);
    return font;
}

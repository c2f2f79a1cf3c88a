/*
 * Finds a family's Japanese name by having fontconfig list the fonts that match the given name and
 * searching the names of each for one tagged "ja".
 */
#include "platform/desktop/font_names.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>

namespace platform {

QString JapaneseFamilyName(const QString &family) {
    const QByteArray name = family.toUtf8();
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, name.constData(), static_cast<char *>(nullptr)),
        FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, static_cast<char *>(nullptr)), FcObjectSetDestroy);
    if (!pattern || !objects)
        return {};
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(FcFontList(nullptr, pattern.get(), objects.get()),
                                                                  FcFontSetDestroy);
    if (!fonts)
        return {};
    for (int f = 0; f < fonts->nfont; ++f) {
        FcChar8 *value = nullptr;
        FcChar8 *lang = nullptr;
        // Names and language tags run in parallel: entry i of FC_FAMILYLANG is the language of
        // entry i of FC_FAMILY. With the tags "en" and "ja" the loop passes index 0 and returns
        // name 1.
        for (int i = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, i, &value) == FcResultMatch; ++i) {
            if (FcPatternGetString(fonts->fonts[f], FC_FAMILYLANG, i, &lang) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char *>(lang), "ja") == 0)
                return QString::fromUtf8(reinterpret_cast<const char *>(value));
        }
    }
    return {};
}

} // namespace platform

#pragma once
// The names the installed fonts carry in their own tables, asked of
// fontconfig: Qt lists a family under one name only, and under the foundry
// in brackets when two foundries ship it.
#include <QString>

namespace platform {

// The Japanese name of an installed family ("IPAゴシック" for "IPAGothic"),
// or an empty text when the family has none.
QString JapaneseFamilyName(const QString &family);

} // namespace platform

#pragma once
// Fonts for field text. Fields keep Windows face names ("ＭＳ ゴシック", in
// Shift-JIS); drawing maps them to the IPA fonts. Heights are given in the
// caller's logical units (image pixels, screen pixels or twips) and become
// pixel sizes of that unit system: the painter's transform does any further
// scaling, so no point size is ever converted a second time by a device dpi.
#include <QFont>
#include <QString>

#include <string>
#include <string_view>

// The largest character height a field font is made with, in any unit. A
// damaged attribute file may hold any font size; a height beyond this draws
// nothing useful, and held here it can neither overflow nor vary by device.
constexpr int kMaxFieldFontHeight = 32767;

struct FieldFontDesc {
    std::string face; // Shift-JIS as stored; a leading "@" asks for vertical writing
    int height = 0;   // logical units; negative (character height) or positive (cell height), both one em
    int weight = 400; // LOGFONT weight, 0 = normal
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// The installed family that draws a Windows face: ゴシック faces become
// IPAGothic (IPAPGothic for proportional "Ｐ" faces), 明朝 faces IPAMincho
// (IPAPMincho); other names are kept. A leading "@" is dropped.
QString MapFaceToFamily(const QString &face);

// Face name without the "@" of a vertical variant (Shift-JIS bytes).
std::string_view PlainFaceName(std::string_view face);

// A QFont as described. Made without hinting or kerning so that widths scale
// linearly and characters advance as the layout measured them; fonts are
// cached, so asking again for the same font is cheap.
QFont MakeFieldFont(const FieldFontDesc &desc);

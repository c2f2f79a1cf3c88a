#include "view/draw/vertical_text.h"

#include "view/draw/yen_sign.h"

#include <QPainter>

#include <algorithm>

namespace {

// The characters that Shift-JIS writes in one byte: ASCII (0x5C drawn as the
// yen sign) and the half-width katakana.
bool IsHalfWidth(char16_t c) { return c < 0x80 || c == 0x00A5 || c == 0x203E || (c >= 0xFF61 && c <= 0xFF9F); }

// Marks that lie along the line and therefore turn with a vertical line.
bool TurnsWithLine(char16_t c) {
    switch (c) {
    case 0x30FC: // ー
    case 0x2010: case 0x2013: case 0x2014: case 0x2015: // dashes
    case 0x2025: case 0x2026: // ‥ …
    case 0x301C: case 0xFF5E: // 〜 ～
    case 0xFF0D: case 0x2212: // － −
    case 0xFF1D: case 0xFF1A: case 0xFF1B: // ＝ ： ；
    case 0xFF08: case 0xFF09: // （ ）
    case 0x300C: case 0x300D: case 0x300E: case 0x300F: // 「」『』
    case 0x3010: case 0x3011: case 0x3014: case 0x3015: // 【】〔〕
    case 0xFF3B: case 0xFF3D: case 0xFF5B: case 0xFF5D: // ［］｛｝
    case 0x3008: case 0x3009: case 0x300A: case 0x300B: // 〈〉《》
    case 0xFF1C: case 0xFF1E: // ＜ ＞
        return true;
    default:
        return false;
    }
}

bool IsSmallKana(char16_t c) {
    switch (c) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: // ぁぃぅぇぉ
    case 0x3063: case 0x3083: case 0x3085: case 0x3087: case 0x308E: // っゃゅょゎ
    case 0x3095: case 0x3096:
    case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: // ァィゥェォ
    case 0x30C3: case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE: // ッャュョヮ
    case 0x30F5: case 0x30F6: // ヵヶ
        return true;
    default:
        return false;
    }
}

bool IsCommaOrStop(char16_t c) { return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E; }

} // namespace

VerticalForm VerticalFormOf(QChar ch) {
    const char16_t c = ch.unicode();
    if (IsCommaOrStop(c) || IsSmallKana(c))
        return VerticalForm::UpperRight;
    if (IsHalfWidth(c) || TurnsWithLine(c))
        return VerticalForm::Rotated;
    return VerticalForm::Upright;
}

CellMetrics CellMetricsOf(const QFont &font, const QFontMetricsF &fm) {
    CellMetrics cell;
    cell.em = font.pixelSize() > 0 ? font.pixelSize() : fm.ascent() + fm.descent();
    cell.ascent = std::min(fm.ascent(), cell.em);
    cell.yenScale = YenSignScale(fm);
    return cell;
}

double VerticalAdvance(const QFontMetricsF &fm, const CellMetrics &cell, QChar ch) {
    // An upright character takes a square cell as thick as the column; a
    // turned one takes its own width.
    return VerticalFormOf(ch) == VerticalForm::Rotated ? CharAdvance(fm, ch, cell.yenScale) : cell.em;
}

double VerticalExtent(const QFontMetricsF &fm, const CellMetrics &cell, const QString &text) {
    double length = 0;
    for (QChar ch : text)
        length += VerticalAdvance(fm, cell, ch);
    return length;
}

void DrawVerticalText(QPainter &painter, const QFontMetricsF &fm, const CellMetrics &cell, double rightX, double topY,
                      const QString &text) {
    const double thickness = cell.em;
    const double ascent = cell.ascent;
    double y = topY;
    for (QChar ch : text) {
        const QString s(ch);
        const VerticalForm form = VerticalFormOf(ch);
        const double advance = VerticalAdvance(fm, cell, ch);
        if (form == VerticalForm::Rotated) {
            // A quarter turn to the right: the character's top faces the
            // column's right edge.
            painter.save();
            painter.translate(rightX, y);
            painter.rotate(90);
            if (ch == QChar(kYenSign))
                painter.scale(cell.yenScale, 1.0);
            painter.drawText(QPointF(0, ascent), s);
            painter.restore();
        } else {
            double x = rightX - thickness + (thickness - fm.horizontalAdvance(ch)) / 2;
            double baseline = y + ascent;
            if (form == VerticalForm::UpperRight) {
                // Commas and full stops sit low left in horizontal writing;
                // small kana low in the middle. Vertical writing puts both at
                // the upper right: small kana go up as far as they sat low.
                const bool mark = IsCommaOrStop(ch.unicode());
                x += thickness * (mark ? 0.58 : 0.12);
                baseline -= thickness * (mark ? 0.58 : 0.22);
            }
            painter.drawText(QPointF(x, baseline), s);
        }
        y += advance;
    }
}

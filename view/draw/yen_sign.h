#pragma once
// Byte 0x5C of field text is the yen sign, and Japanese Windows fonts draw it
// half-width, in the cell of the digits it stands before. The IPA fonts map
// U+00A5 to their full-width yen glyph, so the sign is drawn narrowed to the
// width of a digit wherever the font's own glyph is wider; the full-width
// ￥ (0x818F) keeps its glyph.
#include <QFontMetricsF>
#include <QPointF>
#include <QString>

class QPainter;

constexpr char16_t kYenSign = 0x00A5;

// The horizontal scale that brings the font's yen glyph to the width of a
// digit; 1 where it is no wider.
double YenSignScale(const QFontMetricsF &fm);

// The advance of one character, the yen sign narrowed by yenScale.
double CharAdvance(const QFontMetricsF &fm, QChar ch, double yenScale);

// The advance of a line of text, yen signs narrowed by yenScale.
double LineAdvance(const QFontMetricsF &fm, const QString &text, double yenScale);

// Whether the line must be drawn through DrawNarrowedYenLine.
bool NeedsNarrowedYen(const QString &text, double yenScale);

// Draws a line from the baseline point with the painter's font and pen,
// each yen sign narrowed by yenScale.
void DrawNarrowedYenLine(QPainter &painter, const QFontMetricsF &fm, QPointF baseline, const QString &text,
                         double yenScale);

#pragma once
// Vertical writing, drawn one character at a time (there are no "@" vertical
// faces here): full-width characters stand upright, half-width characters and
// long-vowel marks, dashes and brackets are turned a quarter to the right, and
// small kana and the marks 、。 move to the upper right of their cell.
//
// A column is addressed as the rotated text of the original was: by its right
// edge x and the top y of its first character; its thickness is the font's
// height and each character advances by its length along the column.
#include <QFont>
#include <QFontMetricsF>
#include <QString>

class QPainter;

enum class VerticalForm { Upright, Rotated, UpperRight };

// The character cell of a font as the program measures it: one em high, the
// baseline at the font's ascent (so a full-width character's cell is a
// square and text centres on its em box, as with the original's fonts).
struct CellMetrics {
    double em = 0;
    double ascent = 0;
    double yenScale = 1; // the half-width yen sign's narrowing (see yen_sign.h)
};
CellMetrics CellMetricsOf(const QFont &font, const QFontMetricsF &fm);

VerticalForm VerticalFormOf(QChar ch);

// Length of one character along the column.
double VerticalAdvance(const QFontMetricsF &fm, const CellMetrics &cell, QChar ch);

// Length of text along the column (the sum of the advances).
double VerticalExtent(const QFontMetricsF &fm, const CellMetrics &cell, const QString &text);

// Draws text down the column whose right edge is rightX, starting at topY,
// with the painter's current font and pen.
void DrawVerticalText(QPainter &painter, const QFontMetricsF &fm, const CellMetrics &cell, double rightX, double topY,
                      const QString &text);

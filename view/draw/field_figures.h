#pragma once
// The figure marks a field can carry (circle, box, diagonals, cross, lines,
// ellipse, check mark), drawn for the screen in pixels and for paper in
// twips. Coordinates grow downward; the caller works out the pen width in its
// own units.
#include "platform/win_types.h"

#include <QColor>

class QPainter;

// Figure kinds (FieldAttrRec::nShape); values above FIGURE_CHECK draw nothing.
enum FigureShape : int {
    FIGURE_CIRCLE = 0,
    FIGURE_BOX = 1,
    FIGURE_DIAGONAL_DOWN = 2,
    FIGURE_DIAGONAL_UP = 3,
    FIGURE_CROSS = 4,
    FIGURE_HLINE = 5,
    FIGURE_VLINE = 6,
    FIGURE_DOUBLE_HLINE = 7,
    FIGURE_DOUBLE_VLINE = 8,
    FIGURE_ELLIPSE = 9,
    FIGURE_TRIPLE_HLINE = 10,
    FIGURE_TRIPLE_VLINE = 11,
    FIGURE_CHECK = 12,
};

// The area a figure is drawn in: the field's rectangle (shrunk by the inner
// margins) moved in by one unit at its left and top.
inline RECT FigureArea(const RECT &rc) { return RECT{rc.left + 1, rc.top + 1, rc.right, rc.bottom}; }

// The pen width of a figure: lineWidth in 1/100 point at unitsPerPoint
// logical units a point (20 for twips, dpi / 72 times the zoom on screen),
// at least 1.
inline int FigurePenWidth(int lineWidth, double unitsPerPoint) {
    const double w = lineWidth * unitsPerPoint / 100.0;
    return w >= 1 ? (w < 1e6 ? static_cast<int>(w) : 1000000) : 1;
}

// Draws figure `shape` inside r (the field rectangle already moved in by one
// unit at its left and top) with a solid pen of width penWidth (at least 1)
// in colour, clipped to r.
void DrawFigure(QPainter &painter, const RECT &r, int shape, int penWidth, const QColor &colour);

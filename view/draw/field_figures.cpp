/*
 * Paints one figure mark, saving the painter's state first and restoring it at the end. Stroked
 * shapes are inset by half the pen width to keep a thick stroke within r, and the clip cuts what
 * still reaches over. The box is filled as a path instead of stroked.
 */
#include "view/draw/field_figures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void Line(QPainter &p, int x1, int y1, int x2, int y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

} // namespace

void DrawFigure(QPainter &painter, const RECT &r, int shape, int penWidth, const QColor &colour) {
    // This return comes before save(); after it, each case must break so that restore() is
    // reached.
    if (shape < FIGURE_CIRCLE || shape > FIGURE_CHECK)
        return;
    const int w = std::max(1, penWidth);
    const int a = w / 2;
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    const int W = rt - l, H = b - t;

    painter.save();
    painter.setClipRect(QRectF(QPointF(l, t), QPointF(rt, b)), Qt::IntersectClip);
    QPen pen(colour, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    auto hlines = [&](int parts) {
        for (int k = 1; k < parts; ++k) {
            // Dividing before multiplying leaves the remainder to the last band: H = 100 in 3
            // parts gives lines at t + 33 and t + 66.
            const int y = t + (H / parts) * k;
            Line(painter, l + a, y, rt - a, y);
        }
    };
    auto vlines = [&](int parts) {
        for (int k = 1; k < parts; ++k) {
            const int x = l + (W / parts) * k;
            Line(painter, x, t + a, x, b - a);
        }
    };

    switch (shape) {
    case FIGURE_CIRCLE: {
        // The diameter is the shorter side less one pen width: W = 100, H = 40, w = 4 give d = 36
        // at l + 32, t + 2.
        const int d = (W > H ? H : W) - w;
        const int left = W > H ? l + W / 2 - d / 2 : l + a;
        const int top = W > H ? t + a : t + H / 2 - d / 2;
        if (d > 3) {
            painter.drawEllipse(QRectF(left, top, d, d));
        } else {
            // Too small for a ring: a filled dot.
            painter.setPen(QPen(colour, 1));
            painter.setBrush(colour);
            // d + w is the shorter side again, so the dot keeps its size even when a wide pen
            // makes d negative.
            painter.drawEllipse(QRectF(left - a, top - a, d + w, d + w));
        }
        break;
    }
    case FIGURE_BOX: {
        // A frame w thick, or a filled rectangle when the field is too small.
        const QRectF outer(QPointF(l, t), QPointF(rt - 1, b - 1));
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addRect(outer);
        // Odd-even filling leaves the inner rectangle open. With outer 9 wide, w = 3 leaves an
        // opening of 3, while w = 5 fails the test and fills solid.
        if (2 * w < outer.width() && 2 * w < outer.height())
            path.addRect(outer.adjusted(w, w, -w, -w));
        painter.fillPath(path, colour);
        break;
    }
    case FIGURE_DIAGONAL_DOWN:
        Line(painter, l + a, t + a, rt - a, b - a);
        break;
    case FIGURE_DIAGONAL_UP:
        Line(painter, l + a, b - a, rt - a, t + a);
        break;
    case FIGURE_CROSS:
        Line(painter, l + a, t + a, rt - a, b - a);
        Line(painter, l + a, b - a, rt - a, t + a);
        break;
    case FIGURE_HLINE:
        hlines(2);
        break;
    case FIGURE_VLINE:
        vlines(2);
        break;
    case FIGURE_DOUBLE_HLINE:
        hlines(3);
        break;
    case FIGURE_DOUBLE_VLINE:
        vlines(3);
        break;
    case FIGURE_ELLIPSE:
        painter.drawEllipse(QRectF(QPointF(l + a, t + a), QPointF(rt - a, b - a)));
        break;
    case FIGURE_TRIPLE_HLINE:
        hlines(4);
        break;
    case FIGURE_TRIPLE_VLINE:
        vlines(4);
        break;
    case FIGURE_CHECK: {
        // For a 30 x 30 field with w = 2 the stroke runs (1, 21), (16, 29), (29, 1) from the
        // corner.
        const QPointF pts[] = {QPointF(l + a, t + (H / 3) * 2 + a), QPointF(l + a + W / 2, b - a),
                               QPointF(rt - a, t + a)};
        painter.drawPolyline(pts, 3);
        break;
    }
    default:
        break;
    }
    painter.restore();
}

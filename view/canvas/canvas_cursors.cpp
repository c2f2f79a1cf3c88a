/*
 * Paints small mouse cursors with QPainter and hands them out by enum value. A lookup that misses
 * the static map draws the shape on a transparent square pixmap, pairs it with a hot spot in
 * pixmap pixels and stores the result; later lookups return the stored cursor. QPixmap needs a
 * running GUI application, so the first request must not come before that exists.
 */
#include "view/canvas/canvas_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {

constexpr int kSize = 32;

// The outline is built from offsets to the tip and reaches 11 right and 18 down, so a tip at (4,
// 11) ends at (15, 29), still inside the pixmap.
void Arrow(QPainter &p, QPointF tip) {
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip + QPointF(0, 16));
    path.lineTo(tip + QPointF(4, 12));
    path.lineTo(tip + QPointF(7, 18));
    path.lineTo(tip + QPointF(9, 17));
    path.lineTo(tip + QPointF(6, 11));
    path.lineTo(tip + QPointF(11, 11));
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// withLine takes effect only when vertical is false; it adds an upright bar between the two heads.
void DoubleArrow(QPainter &p, bool vertical, bool withLine) {
    p.setPen(QPen(Qt::black, 2));
    const QPointF c(15.5, 15.5);
    QPolygonF head1, head2;
    if (vertical) {
        p.drawLine(QPointF(c.x(), 6), QPointF(c.x(), 25));
        head1 << QPointF(c.x(), 3) << QPointF(c.x() - 5, 9) << QPointF(c.x() + 5, 9);
        head2 << QPointF(c.x(), 28) << QPointF(c.x() - 5, 22) << QPointF(c.x() + 5, 22);
    } else {
        p.drawLine(QPointF(6, c.y()), QPointF(25, c.y()));
        head1 << QPointF(3, c.y()) << QPointF(9, c.y() - 5) << QPointF(9, c.y() + 5);
        head2 << QPointF(28, c.y()) << QPointF(22, c.y() - 5) << QPointF(22, c.y() + 5);
        if (withLine)
            p.drawLine(QPointF(c.x(), 4), QPointF(c.x(), 27));
    }
    p.setBrush(Qt::black);
    p.drawPolygon(head1);
    p.drawPolygon(head2);
}

QCursor Make(CanvasCursor which) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Stays (0, 0) if no case matches, and the pixmap then stays transparent.
    QPoint hot;
    switch (which) {
    case CanvasCursor::Scroll: {
        // An open hand: palm and four fingers.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(6 + i * 5, 2 + (i == 0 || i == 3 ? 3 : 0), 4, 14), 2, 2);
        // Drawn after the fingers so that the palm covers their lower ends.
        p.drawRoundedRect(QRectF(5, 12, 21, 14), 5, 5);
        hot = {0, 1};
        break;
    }
    case CanvasCursor::Zoom:
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(11, 10), 7, 7);
        p.setPen(QPen(Qt::black, 4));
        p.drawLine(QPointF(16, 15), QPointF(26, 25));
        // The centre of the lens is the active point, not the handle.
        hot = {11, 10};
        break;
    case CanvasCursor::AddV:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawLine(1, 0, 1, 31);
        // The tip sits 3 pixels right of the dashed line, while the hot spot is on the line
        // itself, at x = 1.
        Arrow(p, QPointF(4, 11));
        hot = {1, 11};
        break;
    case CanvasCursor::AddH:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawLine(0, 1, 31, 1);
        Arrow(p, QPointF(12, 4));
        hot = {12, 1};
        break;
    case CanvasCursor::Remove:
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(9, 7), QPointF(23, 21));
        p.drawLine(QPointF(23, 7), QPointF(9, 21));
        // The point where both strokes cross, midway between (9, 7) and (23, 21).
        hot = {16, 14};
        break;
    case CanvasCursor::MoveH:
        // A horizontal divider travels up and down, hence the vertical arrow.
        DoubleArrow(p, true, false);
        hot = {16, 15};
        break;
    case CanvasCursor::MoveV:
        DoubleArrow(p, false, true);
        hot = {15, 15};
        break;
    }
    // Painting must end before the pixmap is handed to the cursor.
    p.end();
    return QCursor(pm, hot.x(), hot.y());
}

} // namespace

// The reference stays valid when other cursors are added, because std::map does not move its
// elements.
const QCursor &GetCanvasCursor(CanvasCursor which) {
    static std::map<CanvasCursor, QCursor> cursors;
    auto it = cursors.find(which);
    if (it == cursors.end())
        it = cursors.emplace(which, Make(which)).first;
    return it->second;
}

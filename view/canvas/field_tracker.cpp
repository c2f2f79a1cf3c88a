/*
 * Turns mouse positions into a new rectangle for the selected field. SetContext supplies the
 * geometry, Begin stores the starting rectangles, and Move and Finish work out the result from
 * those through Follow and SnapRect. SnapRect lets the owner correct it by a message that edits
 * the rectangle in place. Outside the client area a timer asks the owner to scroll and shifts the
 * stored coordinates along. m_nHandle tells whether a drag is running; Finish and Cancel clear it.
 */
#include "view/canvas/field_tracker.h"

#include "platform/message_target.h"
#include "platform/messages.h"
#include "view/canvas/pict_view.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace {

// Sorts the edges, since a resize can pull one past its opposite, and turns the exclusive right
// and bottom of a RECT into QRect's inclusive ones: left 10 and right 20, or the reverse, give
// pixels 10 to 19.
QRect Normal(const RECT &r) {
    return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                 QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
}

// The handle squares around a rectangle, in handle order.
QRect HandleRect(const QRect &r, int handle) {
    const int h = CFieldTracker::kHandleSize;
    // The squares lie outside the rectangle and touch it. For pixels 100 to 149 across, the left
    // ones start at 93, the right ones at 150 and the middle ones at 100 + 25 - 3 = 122.
    const int l = r.left() - h, t = r.top() - h, rr = r.right() + 1, b = r.bottom() + 1;
    const int cx = r.left() + r.width() / 2 - h / 2, cy = r.top() + r.height() / 2 - h / 2;
    switch (handle) {
    case CFieldTracker::hitTopLeft: return {l, t, h, h};
    case CFieldTracker::hitTopRight: return {rr, t, h, h};
    case CFieldTracker::hitBottomRight: return {rr, b, h, h};
    case CFieldTracker::hitBottomLeft: return {l, b, h, h};
    case CFieldTracker::hitTop: return {cx, t, h, h};
    case CFieldTracker::hitRight: return {rr, cy, h, h};
    case CFieldTracker::hitBottom: return {cx, b, h, h};
    case CFieldTracker::hitLeft: return {l, cy, h, h};
    default: return {};
    }
}

// The pixels the frame covers: its four 1-pixel edges.
QRegion FrameRegion(const RECT &rc) {
    const QRect r = Normal(rc);
    QRegion region;
    region += QRect(r.left(), r.top(), r.width(), 1);
    region += QRect(r.left(), r.bottom(), r.width(), 1);
    region += QRect(r.left(), r.top(), 1, r.height());
    region += QRect(r.right(), r.top(), 1, r.height());
    return region;
}

void Offset(RECT &r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

} // namespace

CFieldTracker::CFieldTracker(const RECT &rect) : m_rect(rect), m_rcLast(rect) {
    m_timer.setInterval(kScrollIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { AutoScrollStep(); });
}

CFieldTracker::~CFieldTracker() = default;

// Has to come before Begin, which copies its starting rectangles from m_rect and m_rcGroup.
void CFieldTracker::SetContext(CPictView *owner, const RECT &rect, QPoint imageCorner, const QRect &client,
                               QSize imageSize, const RECT &group) {
    m_pOwner = owner;
    m_rect = rect;
    m_rcLast = rect;
    m_ptImageCorner = imageCorner;
    m_rcClient = client;
    m_sizeImage = imageSize;
    m_rcGroup = group;
}

int CFieldTracker::HitTest(QPoint p) const {
    const QRect r = Normal(m_rect);
    // On a small field the squares overlap and the corners win, being tested first: with a left
    // edge at 100 and a width of 5, the top-left square covers 93 to 99 and the top one 99 to 105.
    for (int h = hitTopLeft; h <= hitLeft; ++h)
        if (HandleRect(r, h).contains(p))
            return h;
    return r.contains(p) ? hitMiddle : hitNothing;
}

bool CFieldTracker::Begin(QPoint p) {
    const int handle = HitTest(p);
    if (handle == hitNothing || !m_pOwner)
        return false;
    // A drag cannot start while another window holds the mouse.
    if (QWidget *grabber = QWidget::mouseGrabber(); grabber && grabber != m_pOwner)
        return false;
    m_nHandle = handle;
    // m_rcSaved is what Cancel restores and Finish compares with; m_rcStartRect is the base Follow
    // adds the mouse distance to.
    m_rcSaved = m_rect;
    m_rcStartRect = m_rect;
    m_rcStartGroup = m_rcGroup;
    m_ptStart = p;
    m_ptMouse = p;
    m_bMoved = false;
    return true;
}

// The coordinates the handle moves follow the mouse; a moved rectangle
// keeps its size and takes the group box along.
void CFieldTracker::Follow(QPoint p) {
    // Measured from the press and not from the previous move, so corrections made by snapping do
    // not add up during the drag.
    const int dx = p.x() - m_ptStart.x(), dy = p.y() - m_ptStart.y();
    RECT r = m_rcStartRect;
    switch (m_nHandle) {
    case hitMiddle: Offset(r, dx, dy); break;
    case hitTopLeft: r.left += dx; r.top += dy; break;
    case hitTopRight: r.right += dx; r.top += dy; break;
    case hitBottomRight: r.right += dx; r.bottom += dy; break;
    case hitBottomLeft: r.left += dx; r.bottom += dy; break;
    case hitTop: r.top += dy; break;
    case hitRight: r.right += dx; break;
    case hitBottom: r.bottom += dy; break;
    case hitLeft: r.left += dx; break;
    default: return;
    }
    const RECT old = m_rect;
    m_rcGroup = m_rcStartGroup;
    Offset(m_rcGroup, r.left - m_rcStartRect.left, r.top - m_rcStartRect.top);
    // Dragging a left or top edge would have shifted the group box above; a resize leaves it where
    // it was.
    if (m_nHandle != hitMiddle)
        m_rcGroup = m_rcStartGroup;
    SnapRect(m_nHandle, r, old);
    m_rect = r;
}

void CFieldTracker::SnapRect(int handle, RECT &rect, const RECT &) {
    if (!m_pOwner)
        return;
    // The owner corrects the box of the whole selection, and the rectangle takes the same shift:
    // if the box goes from left -8 to 0, the rectangle moves 8 to the right as well. Its distance
    // to the box stays the same.
    if (handle == hitMiddle) {
        RECT group = m_rcGroup;
        platform::SendMessage(m_pOwner, UM_SNAPTRACKRECT, 1, platform::ToLParam(&group));
        Offset(rect, group.left - m_rcGroup.left, group.top - m_rcGroup.top);
        m_rcGroup = group;
    } else {
        platform::SendMessage(m_pOwner, UM_SNAPTRACKRECT, 0, platform::ToLParam(&rect));
    }
    m_rcLast = rect;
}

void CFieldTracker::RepaintAround(const RECT &old) {
    if (!m_pOwner)
        return;
    // Only where the frame was and where it is now.
    m_pOwner->update(FrameRegion(old) + FrameRegion(m_rect));
}

void CFieldTracker::Move(QPoint p) {
    if (!IsTracking())
        return;
    m_ptMouse = p;
    const RECT old = m_rect;
    Follow(p);
    if (std::make_tuple(old.left, old.top, old.right, old.bottom) !=
        std::make_tuple(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom)) {
        m_bMoved = true;
        RepaintAround(old);
    }
    // A running timer is left alone, because starting it again at each move would keep putting off
    // the next step.
    if (m_rcClient.contains(p))
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

bool CFieldTracker::Finish(QPoint p) {
    if (!IsTracking())
        return false;
    m_timer.stop();
    const RECT old = m_rect;
    // The release may come at a point no Move has reported, so the rectangle is worked out once
    // more.
    Follow(p);
    // update only queues the painting; by the time it runs m_nHandle is cleared and DrawFrame
    // leaves the frame out.
    RepaintAround(old);
    if (!m_bMoved && std::tie(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom) ==
                         std::tie(m_rcSaved.left, m_rcSaved.top, m_rcSaved.right, m_rcSaved.bottom))
        m_rect = m_rcSaved;
    m_nHandle = hitNothing;
    // Scroll steps shift m_rcSaved too, so the comparison is between places on the image and
    // scrolling alone is no change.
    return std::tie(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom) !=
           std::tie(m_rcSaved.left, m_rcSaved.top, m_rcSaved.right, m_rcSaved.bottom);
}

void CFieldTracker::Cancel() {
    if (!IsTracking())
        return;
    m_timer.stop();
    const RECT old = m_rect;
    // Put back before RepaintAround, which takes the second frame from m_rect.
    m_rect = m_rcSaved;
    m_nHandle = hitNothing;
    RepaintAround(old);
}

void CFieldTracker::AutoScrollStep() {
    if (!IsTracking() || !m_pOwner) {
        m_timer.stop();
        return;
    }
    const QPoint p = m_ptMouse;
    const QRect c = m_rcClient;
    // d is how far the content should move, against the side the mouse is on: 12 pixels left of
    // the client area gives x = 12 and brings in what lies to the left. The farther out the mouse
    // is, the larger the step.
    POINT d{0, 0};
    if (p.x() < c.left())
        d.x = c.left() - p.x();
    else if (p.x() > c.right())
        d.x = c.right() - p.x();
    if (p.y() < c.top())
        d.y = c.top() - p.y();
    else if (p.y() > c.bottom())
        d.y = c.bottom() - p.y();
    if (d.x == 0 && d.y == 0) {
        m_timer.stop();
        return;
    }
    platform::SendMessage(m_pOwner, UM_TRACKSCROLL, 0, platform::ToLParam(&d));
    // The owner has replaced d by the distance it really scrolled.
    if (d.x == 0 && d.y == 0)
        return; // at the image's end: nothing more to scroll
    // The content moved by d: everything kept in canvas pixels moves with it.
    m_ptImageCorner += QPoint(d.x, d.y);
    Offset(m_rcStartRect, d.x, d.y);
    Offset(m_rcStartGroup, d.x, d.y);
    // Shifted so that Cancel returns the field to the same place on the image, not on the screen.
    Offset(m_rcSaved, d.x, d.y);
    Offset(m_rect, d.x, d.y);
    Offset(m_rcGroup, d.x, d.y);
    const RECT old = m_rect;
    Follow(p);
    m_bMoved = true;
    RepaintAround(old);
}

void CFieldTracker::DrawFrame(QPainter &painter) const {
    if (!IsTracking())
        return;
    painter.save();
    // A pen of width 0 is cosmetic: one pixel wide whatever scale the painter has.
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(Normal(m_rect));
    painter.restore();
}

void CFieldTracker::DrawHandles(QPainter &painter, const QRect &rect) {
    // Uses the same squares as HitTest, so what is drawn is what can be grabbed. The loop relies
    // on the enum running from hitTopLeft to hitLeft; hitMiddle has no square.
    for (int h = hitTopLeft; h <= hitLeft; ++h)
        painter.fillRect(HandleRect(rect, h), Qt::black);
}

Qt::CursorShape CFieldTracker::CursorOf(int handle) {
    switch (handle) {
    case hitTopLeft:
    case hitBottomRight: return Qt::SizeFDiagCursor;
    case hitTopRight:
    case hitBottomLeft: return Qt::SizeBDiagCursor;
    case hitTop:
    case hitBottom: return Qt::SizeVerCursor;
    case hitLeft:
    case hitRight: return Qt::SizeHorCursor;
    case hitMiddle: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

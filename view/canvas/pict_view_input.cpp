// Canvas input: what a click, a drag or a key means in each canvas mode.
// The canvas only finds out what was hit and asks the view for every change
// of form data, except the rectangles of a tracker drag, which it writes
// itself after recording their undo entry. Every drag is a state driven by
// the mouse events; auto-scroll runs on a timer, and a drag whose mouse grab
// is lost is cancelled, never committed.
#include "view/canvas/pict_view.h"

#include "model/clipboard/undo_record.h"
#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/messages.h"
#include "view/canvas/canvas_cursors.h"
#include "view/commands/command_ids.h"
#include "view/commands/command_state.h"
#include "view/form_view/view_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

using platform::SendMessage;
using platform::ToLParam;

namespace {

// The rectangle around all selected fields (the list is not empty).
RECT GroupRect(const std::vector<RECT> &rects) {
    // Starts from the first rectangle, not from zeros, which would pull the union to the image's
    // corner: {10,20,30,40} and {25,5,50,30} give {10,5,50,40}.
    RECT group = rects.front();
    for (const RECT &r : rects) {
        group.left = std::min(group.left, r.left);
        group.top = std::min(group.top, r.top);
        group.right = std::max(group.right, r.right);
        group.bottom = std::max(group.bottom, r.bottom);
    }
    return group;
}

// Bits of the view's answer to UM_GETTOOLSTATE. Where both are set, the zoom bit is tested first,
// for the press and for the cursor alike.
constexpr unsigned kToolZoom = 0x0001, kToolScroll = 0x0002;
// Used both as the WPARAM of UM_FIELDEDITOR and as the first argument of OnEditField, so the two
// paths must keep the same numbers.
constexpr int FE_COMMIT_CODE = 0, FE_OPEN_FIELD_CODE = 4;
// Compared with m_nDividerMode, which SetDividerMode stores as given; with another value a click
// in divider mode changes no divider.
constexpr int GUIDE_ADD_V = 0, GUIDE_ADD_H = 1, GUIDE_REMOVE_V = 2, GUIDE_REMOVE_H = 3, GUIDE_MOVE = 4;

// Puts two drag points in order, so a drag up or to the left still gives left <= right: (50,40)
// and (10,60) become {10,40,50,60}. A drag without movement gives a rectangle of zero size.
RECT NormalRect(QPoint a, QPoint b) {
    return RECT{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// RECT excludes its right and bottom edge, while a QRect built from two points includes both,
// hence the -1: left 10 and right 20 stay ten pixels wide.
QRect ToQRect(const RECT &r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Turns the arrow keys into the Windows virtual-key codes that UM_NUDGESELECTION carries. 0 means
// the key is no arrow, and keyPressEvent relies on that.
int VirtualKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    default: return 0;
    }
}

platform::MenuItem Item(UINT id, const char *text) { return platform::MenuItem{id, QString::fromUtf8(text), {}, true}; }
platform::MenuItem Separator() { return platform::MenuItem{}; }

} // namespace

// Where the image's top left pixel lies on the canvas. Drag points are stored relative to it, so
// they stay on the same spot of the image while the canvas scrolls under a drag.
QPoint CPictView::ImageCorner() const { return m_ptOrigin + PositiveCorrection(); }

// A point relative to the image corner, kept on the shown image.
QPoint CPictView::ClampToShown(QPoint relative) const {
    // The last valid pixel is one less than the size: on an image shown 300 wide, 350 becomes 299.
    // The inner max keeps the upper bound from dropping below 0 when nothing is shown, since
    // std::clamp needs ordered bounds.
    const QSize shown = ShownSize();
    return {std::clamp(relative.x(), 0, std::max(0, shown.width() - 1)),
            std::clamp(relative.y(), 0, std::max(0, shown.height() - 1))};
}

// Finds the field under a point in image pixels. The number is -1 on each path that finds nothing,
// so callers can test it without looking at the returned pointer.
CField *CPictView::FieldAtPoint(POINT image, int *number) const {
    if (number)
        *number = -1;
    CTmpl *tmpl = nullptr;
    SendMessage(m_hWndView, UM_GETTEMPLATE, 0, ToLParam(&tmpl));
    // The list is a ring whose head is no field: the walk begins after the head and ends on
    // reaching it again, or at a null link.
    if (!tmpl || !tmpl->pFields)
        return nullptr;
    // Creation order: of overlapping fields the earliest wins.
    for (CField *f = tmpl->pFields->pNext; f && f != tmpl->pFields; f = f->pNext) {
        const RECT &r = f->rcField;
        // Right and bottom are exclusive, so of two fields that share an edge only one is hit
        // there.
        if (image.x >= r.left && image.x < r.right && image.y >= r.top && image.y < r.bottom) {
            if (number)
                *number = f->attr.nFieldNo;
            return f;
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------ mouse

void CPictView::mousePressEvent(QMouseEvent *event) {
    // PressAt takes the keyboard focus for the canvas first. If the canvas still has it
    // afterwards, nothing in the press passed it on, and the open editor must get it back.
    PressAt(event);
    // A click that opened no other field leaves the typing where it was.
    if (hasFocus())
        FocusEditorIfInput();
}

// Gives the zoom and scroll tools the first say on a press and returns true when one used it.
// PressAt calls it for the canvas and eventFilter for presses over the editor; p is in canvas
// coordinates in both cases.
bool CPictView::ToolPress(Qt::MouseButton button, QPoint p) {
    const unsigned tools = unsigned(SendMessage(m_hWndView, UM_GETTOOLSTATE));
    if (button == Qt::LeftButton && (tools & kToolZoom)) {
        SendMessage(m_hWndView, UM_CLEARUNDO);
        ZoomInAt(p.x(), p.y());
        return true;
    }
    if (button == Qt::LeftButton && (tools & kToolScroll)) {
        // Panning works in steps: each move looks only at the distance from this point and then
        // advances it.
        m_ptPanLast = p;
        m_nDrag = DRAG_PAN;
        m_bDragging = TRUE;
        // The grab is part of the drag state: mouseMoveEvent cancels a drag as soon as the canvas
        // is not the mouse grabber.
        grabMouse();
        return true;
    }
    if (button == Qt::RightButton && (tools & kToolZoom)) {
        SendMessage(m_hWndView, UM_CLEARUNDO);
        ZoomOutAt(p.x(), p.y());
        return true;
    }
    return false;
}

void CPictView::PressAt(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    // Kept for BandAutoScrollStep, which runs from a timer and has no event to ask for the
    // pointer.
    m_ptMouse = p;
    // A right click during a drag cancels it.
    if (event->button() == Qt::RightButton && m_nDrag != DRAG_NONE) {
        CancelDrag();
        return;
    }
    // The tools come before the canvas mode, so with a tool active a click never edits fields. A
    // second button during a drag must not start a tool.
    if (m_nDrag == DRAG_NONE && ToolPress(event->button(), p))
        return;
    if (event->button() == Qt::RightButton) {
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !m_bImageShown || m_nDrag != DRAG_NONE)
        return;

    // A band kept from an earlier drag ends at the next left press, even one beside the image,
    // which is why this comes before the bounds test.
    if (m_bBandShown) {
        m_bBandShown = FALSE;
        update();
    }
    const CPictInfo *pi = Pict();
    if (!pi)
        return;
    // Two systems are used from here on: image counts image pixels, rel counts canvas pixels from
    // the image's corner. Field rectangles are in the first, drag points in the second.
    const QPoint image = CanvasToImage(p.x(), p.y());
    const QPoint rel = p - ImageCorner();
    // Outside the image (also left of or above it, where truncation gives 0).
    if (rel.x() < 0 || rel.y() < 0 || image.x() < 0 || image.y() < 0 || image.x() >= pi->nWidth ||
        image.y() >= pi->nHeight)
        return;

    switch (m_nMode) {
    case CANVAS_FIELD_EDIT:
    case CANVAS_FRAME_EDIT: FieldEditPress(p, image, event->modifiers()); break;
    case CANVAS_INPUT: {
        int number = -1;
        FieldAtPoint(POINT{image.x(), image.y()}, &number);
        const auto *rec = number > 0 ? platform::FromLParam<FieldAttrRec>(
                                           SendMessage(m_hWndView, UM_GETFIELDATTR, 0, LPARAM(number)))
                                     : nullptr;
        // A bitmap field or one with a formula opens no editor; the click then leaves the current
        // editor as it is.
        if (rec && !(rec->wImageFlags & ATTR_IMAGE_BITMAP) && !rec->pFormula) {
            // The commit goes before the open, so that what was typed in the previous field is
            // dealt with before the editor moves to the next one.
            platform::SendMessage(this, UM_FIELDEDITOR, FE_COMMIT_CODE);
            platform::SendMessage(this, UM_FIELDEDITOR, FE_OPEN_FIELD_CODE, LPARAM(number));
        }
        break;
    }
    case CANVAS_DIVIDER:
        DividerClick(image);
        update();
        break;
    case CANVAS_FIELD_ORDER: {
        int number = -1;
        if (FieldAtPoint(POINT{image.x(), image.y()}, &number)) {
            SendMessage(m_hWndView, UM_ASSIGNORDER, 0, LPARAM(number));
            update();
        }
        break;
    }
    case CANVAS_SKEW_LINE:
        // Both ends start on the press, so a repaint before the first move has a line of no length
        // to draw and not the ends of an earlier drag.
        m_ptDragStart = m_ptDragEnd = rel;
        m_nDrag = DRAG_SKEW;
        m_bDragging = TRUE;
        grabMouse();
        break;
    default: break;
    }
}

void CPictView::FieldEditPress(QPoint p, QPoint image, Qt::KeyboardModifiers mods) {
    // The field is looked up at the press and remembered: if the press turns out to be a click on
    // a selected field, mouseReleaseEvent selects by this number, not by what lies under the
    // release.
    FieldAtPoint(POINT{image.x(), image.y()}, &m_nPressField);
    const double s = Scale();
    const QPoint corner = ImageCorner();
    auto toCanvas = [&](const RECT &r) {
        // Scales first and then cuts to whole pixels, as UpdateCursor and PaintInputLayer do, so
        // the handles are hit where they are drawn. At scale 0.5 an edge at 101 lies 50 pixels
        // from the corner.
        return RECT{corner.x() + LONG(s * r.left), corner.y() + LONG(s * r.top), corner.x() + LONG(s * r.right),
                    corner.y() + LONG(s * r.bottom)};
    };
    if (!m_arrSelRects.empty()) {
        const RECT group = GroupRect(m_arrSelRects);
        const RECT groupCanvas = toCanvas(group);
        // Trackers in selection order; the first that is hit takes the drag.
        for (size_t i = 0; i < m_arrSelRects.size(); ++i) {
            // One tracker serves all selected fields and is set up anew for each. When the loop
            // leaves with a drag begun, it holds the context of the field that was hit, plus the
            // group's rectangle, which ApplyTrackerChange reads back for a move.
            m_tracker.SetContext(this, toCanvas(m_arrSelRects[i]), corner, rect(), ShownSize(), groupCanvas);
            if (m_tracker.HitTest(p) == CFieldTracker::hitNothing)
                continue;
            if (m_tracker.Begin(p)) {
                // Index into m_arrSelRects, and through it into the view's selection list, which
                // ApplyTrackerChange expects in the same order.
                m_nTrackIndex = int(i);
                m_nDrag = DRAG_TRACKER;
                m_bDragging = TRUE;
                grabMouse();
                return;
            }
            break; // another window holds the mouse: a click without a change
        }
    }
    AfterTrackerClick(mods);
    // Without Shift a band starts only on empty ground. With Shift it starts on a field as well,
    // since AfterTrackerClick leaves the selection alone then.
    if (!(mods & Qt::ShiftModifier) && m_nPressField > 0)
        return;
    // A rubber band from the press.
    m_ptDragStart = m_ptDragEnd = p - ImageCorner();
    m_rcBand = RECT{};
    m_nDrag = DRAG_BAND;
    m_bDragging = TRUE;
    grabMouse();
}

// What a click on a field means once no tracker changed anything.
void CPictView::AfterTrackerClick(Qt::KeyboardModifiers mods) {
    if ((mods & Qt::ShiftModifier) || m_nPressField <= 0)
        return;
    // Ctrl adds or removes the field through the toggle message; a plain click selects it.
    SendMessage(m_hWndView, (mods & Qt::ControlModifier) ? UM_TOGGLESELECT : UM_SELECTFIELD, 0,
                LPARAM(m_nPressField));
}

void CPictView::mouseMoveEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    m_ptMouse = p;
    if (m_nDrag == DRAG_NONE) {
        UpdateCursor(p);
        return;
    }
    // The release went elsewhere (the grab was taken away): nothing is kept.
    if (!(event->buttons() & Qt::LeftButton) || QWidget::mouseGrabber() != this) {
        CancelDrag();
        return;
    }
    switch (m_nDrag) {
    case DRAG_PAN: {
        // Only the movement since the last event counts, cut down so that the picture cannot be
        // pulled off the canvas edge.
        int dx = p.x() - m_ptPanLast.x(), dy = p.y() - m_ptPanLast.y();
        // Returns the part of d that may be scrolled. With a client of 800, an extent of 1000, an
        // origin of -150 and d = -80 the far edge would end at 770, so -50 is returned and it
        // stops at 800. The other way, an origin of -30 allows 30 of a d of 50.
        auto limit = [](int d, int origin, int client, int extent) {
            if (d < 0) {
                // The whole extent already fits, so there is nothing to bring in from the right or
                // from below.
                if (client >= extent)
                    return 0;
                return extent + origin + d < client ? client - extent - origin : d;
            }
            return d + origin > 0 ? -origin : d;
        };
        dx = limit(dx, m_ptOrigin.x(), width(), m_sizeExtent.cx);
        dy = limit(dy, m_ptOrigin.y(), height(), m_sizeExtent.cy);
        // Advances by the full mouse movement even when the scroll was cut short, so the picture
        // answers at once when the drag turns back.
        m_ptPanLast = p;
        ScrollBy(dx, dy);
        break;
    }
    case DRAG_TRACKER: m_tracker.Move(p); break;
    case DRAG_BAND: {
        // The band never leaves the shown image, however far outside the pointer goes.
        m_ptDragEnd = ClampToShown(p - ImageCorner());
        // Auto-scroll runs only while the pointer is outside the canvas. A running timer is left
        // alone, because restarting it at each move would keep putting off its next tick.
        if (rect().contains(p))
            m_bandTimer.stop();
        else if (!m_bandTimer.isActive()) {
            m_bandTimer.setInterval(CFieldTracker::kScrollIntervalMs);
            // Drops the connection made by an earlier band before making a new one; otherwise each
            // start would add one more scroll step per tick.
            QObject::disconnect(&m_bandTimer, nullptr, nullptr, nullptr);
            QObject::connect(&m_bandTimer, &QTimer::timeout, this, [this] { BandAutoScrollStep(); });
            m_bandTimer.start();
        }
        const QRect now = ToQRect(NormalRect(m_ptDragStart, m_ptDragEnd)).translated(ImageCorner());
        // Repaints only the old and the new outline: each rectangle grown by one pixel to the
        // right and below, where drawRect puts its far lines, minus its inside. The field layer
        // under a large band is not drawn again for each move.
        update(QRegion(m_rcBandShownLast.adjusted(0, 0, 1, 1)).subtracted(QRegion(m_rcBandShownLast.adjusted(1, 1, -1, -1))) +
               QRegion(now.adjusted(0, 0, 1, 1)).subtracted(QRegion(now.adjusted(1, 1, -1, -1))));
        m_rcBandShownLast = now;
        break;
    }
    case DRAG_SKEW: {
        const QSize shown = ShownSize();
        const QPoint rel = p - ImageCorner();
        // The line's end stays on the image: never below 0, never past the last pixel.
        m_ptDragEnd = {std::clamp(rel.x(), 0, std::max(0, shown.width() - 1)),
                       std::clamp(rel.y(), 0, std::max(0, shown.height() - 1))};
        update();
        break;
    }
    case DRAG_DIVIDER:
        // Not clamped here; mouseReleaseEvent decides whether the drop lies inside the field.
        m_ptDragEnd = p - ImageCorner();
        update();
        break;
    default: break;
    }
}

// Scrolls by the distance the band's free corner lies beyond the canvas edge, then lets that
// corner follow. It works from the last known pointer position, because a mouse held still outside
// sends no moves.
void CPictView::BandAutoScrollStep() {
    if (m_nDrag != DRAG_BAND) {
        m_bandTimer.stop();
        return;
    }
    // The corner was clamped to the image, so the distance shrinks to 0 when the image's edge is
    // reached at the canvas edge. With the image corner at x = -200 and the pointer at -30, the
    // end is at -30 and d.x is 30; with the corner at 0 the end is at 0 and no scroll follows.
    const QPoint end = m_ptDragEnd + ImageCorner();
    const QRect c = rect();
    POINT d{0, 0};
    if (m_ptMouse.x() < c.left())
        d.x = c.left() - end.x();
    else if (m_ptMouse.x() > c.right())
        d.x = c.right() - end.x();
    if (m_ptMouse.y() < c.top())
        d.y = c.top() - end.y();
    else if (m_ptMouse.y() > c.bottom())
        d.y = c.bottom() - end.y();
    d.x = d.x > 0 ? std::max<LONG>(d.x, 1) : d.x < 0 ? std::min<LONG>(d.x, -1) : 0;
    d.y = d.y > 0 ? std::max<LONG>(d.y, 1) : d.y < 0 ? std::min<LONG>(d.y, -1) : 0;
    if (d.x == 0 && d.y == 0)
        return;
    platform::SendMessage(this, UM_TRACKSCROLL, 0, ToLParam(&d));
    // The scroll moved the image corner, so the same pointer position now means another spot on
    // the image. The start is stored relative to the corner and needs no change: the band grows by
    // what was scrolled.
    m_ptDragEnd = ClampToShown(m_ptMouse - ImageCorner());
    update();
}

void CPictView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || m_nDrag == DRAG_NONE)
        return;
    const QPoint p = event->position().toPoint();
    // Copied because EndDrag resets m_nDrag before the result is worked out.
    const int drag = m_nDrag;
    const double s = Scale();
    if (drag == DRAG_TRACKER) {
        // Read while the tracker drag is still running; the code below needs it to tell a move
        // from a resize, and a click on the field from one on a handle.
        const int handle = m_tracker.Handle();
        const bool changed = m_tracker.Finish(p);
        EndDrag();
        if (changed)
            ApplyTrackerChange(handle);
        else if (handle == CFieldTracker::hitMiddle)
            AfterTrackerClick(event->modifiers()); // a click on a selected field
        return;
    }
    // The state and the grab are given up before messages go to the view, so whatever the view
    // does in answer finds no drag in progress. The drag's points survive this.
    EndDrag();
    switch (drag) {
    case DRAG_BAND: {
        m_ptDragEnd = ClampToShown(p - ImageCorner());
        update();
        // Ordered first, then divided by the scale into image pixels: at scale 0.5 a band from 40
        // to 120 covers 80 to 240 in the image.
        const RECT canvasBand = NormalRect(m_ptDragStart, m_ptDragEnd);
        RECT band{LONG(canvasBand.left / s), LONG(canvasBand.top / s), LONG(canvasBand.right / s),
                  LONG(canvasBand.bottom / s)};
        // Shift only keeps the band on show. Without it the view is asked to select what the band
        // covers, and an answer of 0 leads to a new field there. A plain click on empty ground
        // arrives here too, as a band of zero size.
        if (event->modifiers() & Qt::ShiftModifier) {
            m_bBandShown = TRUE;
            m_rcBand = band;
        } else if (!SendMessage(m_hWndView, UM_SELECTINRECT, 0, ToLParam(&band))) {
            SendMessage(m_hWndView, UM_CREATEFIELD, 0, ToLParam(&band));
        }
        break;
    }
    case DRAG_SKEW: {
        const QSize shown = ShownSize();
        const QPoint rel = p - ImageCorner();
        m_ptDragEnd = {std::clamp(rel.x(), 0, std::max(0, shown.width() - 1)),
                       std::clamp(rel.y(), 0, std::max(0, shown.height() - 1))};
        m_bBandShown = TRUE;
        // Not put in order, unlike a rubber band: left and top hold the start, right and bottom
        // the end. A line from (200,50) to (100,60) at scale 1 keeps left 200 and right 100, and
        // with them its direction.
        m_rcBand = RECT{LONG(m_ptDragStart.x() / s), LONG(m_ptDragStart.y() / s), LONG(m_ptDragEnd.x() / s),
                        LONG(m_ptDragEnd.y() / s)};
        update();
        break;
    }
    case DRAG_DIVIDER: {
        if (!m_arrSelRects.empty()) {
            const QPoint image = CanvasToImage(p.x(), p.y());
            const RECT &f = m_arrSelRects.front();
            // The old position is erased only after this test, so a divider dropped outside the
            // field stays where it was.
            if (image.x() >= f.left && image.x() < f.right && image.y() >= f.top && image.y() < f.bottom) {
                std::vector<int> &list = m_bDragHDivider ? m_arrHDividers : m_arrVDividers;
                auto it = std::find(list.begin(), list.end(), m_nDragDividerPos);
                if (it != list.end())
                    list.erase(it);
                const QPoint rel = p - ImageCorner();
                // Rounds to the nearest image pixel where the other conversions here cut off: at
                // scale 2 an offset of 101 gives 51.
                list.push_back(int((m_bDragHDivider ? rel.y() : rel.x()) / s + 0.5));
            }
        }
        update();
        break;
    }
    default: break;
    }
}

void CPictView::EndDrag() {
    // Cleared before the mouse is released: an UngrabMouse event that arrives during the release
    // then finds no drag, and CancelDrag returns without doing anything.
    m_nDrag = DRAG_NONE;
    m_bDragging = FALSE;
    m_bandTimer.stop();
    // The next band must not repaint the outline of this one.
    m_rcBandShownLast = QRect();
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

// Does nothing without a drag, so events and mode changes may call it freely. Form data needs no
// restoring, since a tracker drag writes fields only in ApplyTrackerChange, after the release.
void CPictView::CancelDrag() {
    if (m_nDrag == DRAG_NONE)
        return;
    if (m_nDrag == DRAG_TRACKER)
        m_tracker.Cancel();
    EndDrag();
    update();
}

bool CPictView::event(QEvent *event) {
    switch (event->type()) {
    // The window lost the input or the canvas went away: the drag is over,
    // and what it had not committed stays uncommitted.
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        CancelDrag();
        break;
    default: break;
    }
    return QWidget::event(event);
}

// Turns a finished tracker drag into new field rectangles. First the result is worked out in image
// pixels, leaving early if nothing changed; then the undo entry is made; only then are the
// canvas's copies and the template's fields written.
void CPictView::ApplyTrackerChange(int handle) {
    if (m_nTrackIndex < 0 || size_t(m_nTrackIndex) >= m_arrSelRects.size())
        return;
    const CPictInfo *pi = Pict();
    if (!pi)
        return;
    const LONG width = pi->nWidth, height = pi->nHeight;
    const double s = Scale();
    const QPoint corner = ImageCorner();
    const QSize shown = ShownSize();
    // Canvas pixels: where the tracker's rectangle is now and where it stood when the drag began.
    const RECT t = m_tracker.m_rect, saved = m_tracker.Saved();
    // The mouse's net movement is converted to image pixels once: a drag
    // that comes back leaves the field where it was, and the edges that
    // were not dragged stay exactly where they were.
    auto toImage = [s](LONG canvasDelta) { return LONG(std::lround(double(canvasDelta) / s)); };
    // An edge the tracker stopped at the picture's edge lands on the image's.
    auto stopped = [](LONG canvasEdge, LONG low, LONG high) { return canvasEdge <= low ? -1 : canvasEdge >= high ? 1 : 0; };
    // The shown image's edges on the canvas, with right and bottom exclusive. OnSnapTrackRect
    // holds the tracker to the same four values, so an edge can be compared with them directly.
    const LONG cl = corner.x(), ct = corner.y(), cr = corner.x() + shown.width(), cb = corner.y() + shown.height();
    const bool move = handle == CFieldTracker::hitMiddle;
    const RECT old = m_arrSelRects[size_t(m_nTrackIndex)];
    LONG dx = 0, dy = 0;
    RECT image = old;
    if (move) {
        // A move takes all selected fields along by one distance, so the limits are those of the
        // group and not of the field that was grabbed.
        const RECT group = GroupRect(m_arrSelRects);
        const RECT &cg = m_tracker.m_rcGroup;
        dx = toImage(t.left - saved.left);
        dy = toImage(t.top - saved.top);
        // Scaled distances can miss the edge. If an image 1001 wide is shown 500 wide at scale
        // 0.5, a right edge at 900 dragged 50 pixels to the border would reach 1000; snapping
        // gives 1001. Testing the sign of dx first keeps a purely vertical move from snapping
        // sideways.
        if (dx < 0 && stopped(cg.left, cl, cr) < 0)
            dx = -group.left;
        if (dx > 0 && stopped(cg.right, cl, cr) > 0)
            dx = width - group.right;
        if (dy < 0 && stopped(cg.top, ct, cb) < 0)
            dy = -group.top;
        if (dy > 0 && stopped(cg.bottom, ct, cb) > 0)
            dy = height - group.bottom;
        // Rounding never takes the group out of the image.
        dx = std::clamp(dx, std::min<LONG>(0, -group.left), std::max<LONG>(0, width - group.right));
        // The range contains 0 even for a group that already reaches past the image: with a bottom
        // of 1010 in a height of 1000 the upper bound is 0, not -10, so a move never forces a
        // jump.
        dy = std::clamp(dy, std::min<LONG>(0, -group.top), std::max<LONG>(0, height - group.bottom));
        // No undo entry and no modified mark for a drag that changed nothing.
        if (dx == 0 && dy == 0)
            return;
    } else {
        // An edge that did not move keeps its exact old value instead of going through the scale
        // and back. One that stopped at the border becomes 0 or the full size, and the rest shift
        // by the rounded distance.
        auto edge = [&](LONG oldEdge, LONG now, LONG was, LONG low, LONG high, LONG size) {
            if (now == was)
                return oldEdge;
            const int at = stopped(now, low, high);
            return at < 0 ? 0 : at > 0 ? size : std::clamp<LONG>(oldEdge + toImage(now - was), 0, size);
        };
        image.left = edge(old.left, t.left, saved.left, cl, cr, width);
        image.right = edge(old.right, t.right, saved.right, cl, cr, width);
        image.top = edge(old.top, t.top, saved.top, ct, cb, height);
        image.bottom = edge(old.bottom, t.bottom, saved.bottom, ct, cb, height);
        // Dragged through the opposite edge: the field turns the right way.
        if (image.left > image.right)
            std::swap(image.left, image.right);
        if (image.top > image.bottom)
            std::swap(image.top, image.bottom);
        // A field is at least one pixel each way: a zero-size field could
        // never be hit again, and fitting its text would divide by zero.
        image.right = std::max(image.right, image.left + 1);
        image.bottom = std::max(image.bottom, image.top + 1);
        if (image == old)
            return;
    }

    CTmpl *tmpl = nullptr;
    SendMessage(m_hWndView, UM_GETTEMPLATE, 0, ToLParam(&tmpl));
    std::vector<DWORD> *selection = nullptr;
    SendMessage(m_hWndView, UM_GETSELECTION, 0, ToLParam(&selection));
    // The two lists are parallel: entry i of the selection is the field number for
    // m_arrSelRects[i]. If their lengths differ, nothing is written, since rectangles could land
    // on the wrong fields.
    if (!tmpl || !tmpl->pFields || !selection || selection->size() != m_arrSelRects.size())
        return;
    // One pass over the ring gives a lookup by field number for the writes below. emplace keeps
    // the first field should a number occur twice.
    std::unordered_map<int, CField *> fields;
    for (CField *f = tmpl->pFields->pNext; f && f != tmpl->pFields; f = f->pNext)
        fields.emplace(f->attr.nFieldNo, f);

    // Must come before the writes: m_arrSelRects still holds the old rectangles here, and they are
    // what undo puts back. If the view has no undo record, the change is made all the same.
    if (auto *undo = platform::FromLParam<CUndoRecord>(SendMessage(m_hWndView, UM_GETUNDO)))
        undo->SetRectsAction(UNDO_RECTS, std::vector<int32_t>(selection->begin(), selection->end()), m_arrSelRects);

    if (move) {
        for (size_t i = 0; i < selection->size(); ++i) {
            // Both copies change together: the canvas draws its handles from m_arrSelRects, while
            // hit testing and the view use the template's rectangles.
            RECT &copy = m_arrSelRects[i];
            copy = RECT{copy.left + dx, copy.top + dy, copy.right + dx, copy.bottom + dy};
            if (auto it = fields.find(int((*selection)[i])); it != fields.end())
                it->second->rcField = copy;
        }
    } else {
        m_arrSelRects[size_t(m_nTrackIndex)] = image;
        if (auto it = fields.find(int((*selection)[size_t(m_nTrackIndex)])); it != fields.end())
            it->second->rcField = image;
    }
    if (CViewHost *app = GetViewHost())
        app->m_bModified = TRUE;
    update();
}

// Keeps a tracker rectangle, in canvas pixels, on the shown image and changes it in place. Returns
// 1 when it did its work and 0 for a null rectangle.
LRESULT CPictView::OnSnapTrackRect(WPARAM moving, LPARAM rect) {
    auto *r = platform::FromLParam<RECT>(rect);
    if (!r)
        return 0;
    const QPoint c = ImageCorner();
    const QSize shown = ShownSize();
    const LONG left = c.x(), top = c.y(), right = c.x() + shown.width(), bottom = c.y() + shown.height();
    // A move keeps the size and shifts the rectangle back: with the image's left edge at 10, a
    // span from -15 to 85 becomes 10 to 110. The right and bottom tests run last and win for a
    // rectangle larger than the image.
    if (moving) {
        const LONG w = r->right - r->left, h = r->bottom - r->top;
        if (r->left < left)
            r->left = left, r->right = left + w;
        if (r->right > right)
            r->right = right, r->left = right - w;
        if (r->top < top)
            r->top = top, r->bottom = top + h;
        if (r->bottom > bottom)
            r->bottom = bottom, r->top = bottom - h;
    } else {
        // When resizing, each edge is held by itself, so the size changes. Edges that have crossed
        // are left crossed; ApplyTrackerChange puts them in order.
        r->left = std::clamp(r->left, left, right);
        r->right = std::clamp(r->right, left, right);
        r->top = std::clamp(r->top, top, bottom);
        r->bottom = std::clamp(r->bottom, top, bottom);
    }
    return 1;
}

// Replaces a canvas rectangle by the room it has on each side within the shown image. With the
// image from 10 to 310, a rectangle from 30 to 110 gets 20 on the left and 300 - 100 - 1 = 199 on
// the right.
LRESULT CPictView::OnGetTrackRoom(LPARAM rect) {
    auto *r = platform::FromLParam<RECT>(rect);
    if (!r)
        return 0;
    const QPoint c = ImageCorner();
    const QSize shown = ShownSize();
    const RECT in = *r;
    *r = RECT{in.left - c.x(), in.top - c.y(), shown.width() - (in.right - c.x()) - 1,
              shown.height() - (in.bottom - c.y()) - 1};
    return 1;
}

// ------------------------------------------------------------------ keys

void CPictView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && m_nDrag != DRAG_NONE) {
        CancelDrag();
        event->accept();
        return;
    }
    if (m_nDrag != DRAG_NONE) {
        event->accept(); // other keys wait until the drag ends
        return;
    }
    const int vk = VirtualKey(event->key());
    // Arrows move the selection only while no field is open for typing. If the view answers 0, the
    // key goes on to the base class like any other.
    if (vk && m_nEditField < 0 && SendMessage(m_hWndView, UM_NUDGESELECTION, WPARAM(vk))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPictView::wheelEvent(QWheelEvent *event) {
    if (!m_bImageShown) {
        event->ignore();
        return;
    }
    WheelAt(event->position().toPoint(), event->angleDelta(), event->modifiers());
    event->accept();
}

void CPictView::WheelAt(QPoint p, QPoint angle, Qt::KeyboardModifiers mods) {
    // Tested here too, because eventFilter calls this without going through wheelEvent. A drag
    // keeps its scale and is not scrolled by the wheel.
    if (!m_bImageShown || m_nDrag != DRAG_NONE)
        return;
    // Shift turns a vertical wheel sideways; a sideways wheel stays sideways.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Without this, a wheel event that carries no movement would fall into the zoom-out branch
    // when Ctrl is held.
    if (delta == 0)
        return;
    if (mods & Qt::ControlModifier) {
        // One zoom step per notch about the pointer, as the zoom tool does.
        SendMessage(m_hWndView, UM_CLEARUNDO);
        if (delta > 0)
            ZoomInAt(p.x(), p.y());
        else
            ZoomOutAt(p.x(), p.y());
        return;
    }
    // The desktop's lines per notch, each as far as a scroll-bar arrow goes.
    const bool sideways = (mods & Qt::ShiftModifier) || angle.y() == 0;
    // A notch is 120 units. Multiplying before dividing keeps fine wheels working: with 3 lines
    // per notch a delta of 40 still gives one line step, where dividing first would give 0.
    const int step = kScrollLineStep * QApplication::wheelScrollLines() * delta / 120;
    if (sideways)
        ScrollBy(step, 0);
    else
        ScrollBy(0, step);
}

bool CPictView::eventFilter(QObject *watched, QEvent *event) {
    QWidget *editor = m_pEditor.data();
    auto *w = qobject_cast<QWidget *>(watched);
    // Only the field editor and the widgets inside it are of interest; events of other objects
    // pass through unchanged.
    if (!editor || !w || (w != editor && !editor->isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The tools work over the open editor as they do beside it, and returning true keeps the
        // click from moving the caret. Double clicks count as well, since Qt reports the second of
        // two quick clicks that way.
        if (m_nDrag == DRAG_NONE && ToolPress(me->button(), mapFromGlobal(me->globalPosition().toPoint())))
            return true;
        break;
    }
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        // Only the zoom is taken from the editor; a plain wheel stays its own. With Ctrl the event
        // is used up even when WheelAt had nothing to do.
        if (we->modifiers() & Qt::ControlModifier) {
            WheelAt(mapFromGlobal(we->globalPosition().toPoint()), we->angleDelta(), we->modifiers());
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void CPictView::FocusEditorIfInput() {
    if (m_nMode != CANVAS_INPUT)
        return;
    if (QWidget *editor = m_pEditor.data(); editor && editor->isVisible())
        editor->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------ dividers

void CPictView::DividerClick(QPoint image) {
    // Set before a move can begin, so the first repaint already shows the dragged line under the
    // press.
    m_ptDragEnd = ImageToCanvas(image.x(), image.y()) - ImageCorner();
    if (m_arrSelRects.empty())
        return;
    const RECT &f = m_arrSelRects.front();
    if (image.x() < f.left || image.x() >= f.right || image.y() < f.top || image.y() >= f.bottom)
        return;
    const double s = Scale();
    // One canvas pixel expressed in image pixels: 4 at scale 0.25 and 1 at scale 1. Above scale 1
    // it is 0 and the position must match exactly.
    const int t = int(1 / s);
    // Takes the first divider within reach in the order they were added, which need not be the
    // closest.
    auto near = [t](const std::vector<int> &list, int v) {
        return std::find_if(list.begin(), list.end(), [&](int d) { return d >= v - t && d <= v + t; });
    };
    switch (m_nDividerMode) {
    case GUIDE_ADD_V:
        // The same position is not added twice, as it would give a cell of zero width in
        // GetDividerCells.
        if (std::find(m_arrVDividers.begin(), m_arrVDividers.end(), image.x()) == m_arrVDividers.end())
            m_arrVDividers.push_back(image.x());
        break;
    case GUIDE_ADD_H:
        if (std::find(m_arrHDividers.begin(), m_arrHDividers.end(), image.y()) == m_arrHDividers.end())
            m_arrHDividers.push_back(image.y());
        break;
    case GUIDE_REMOVE_V:
        if (auto it = near(m_arrVDividers, image.x()); it != m_arrVDividers.end())
            m_arrVDividers.erase(it);
        break;
    case GUIDE_REMOVE_H:
        if (auto it = near(m_arrHDividers, image.y()); it != m_arrHDividers.end())
            m_arrHDividers.erase(it);
        break;
    case GUIDE_MOVE: {
        auto v = near(m_arrVDividers, image.x());
        auto h = near(m_arrHDividers, image.y());
        // Where two dividers cross, the vertical one is moved; UpdateCursor tests in the same
        // order. The list itself stays unchanged until the drop, and the divider is found again by
        // its position.
        if (v != m_arrVDividers.end()) {
            m_bDragHDivider = FALSE;
            m_nDragDividerPos = *v;
        } else if (h != m_arrHDividers.end()) {
            m_bDragHDivider = TRUE;
            m_nDragDividerPos = *h;
        } else {
            return;
        }
        // The move holds the mouse, so the drop always reaches the canvas.
        m_nDrag = DRAG_DIVIDER;
        m_bDragging = TRUE;
        grabMouse();
        break;
    }
    default: break;
    }
}

void CPictView::SetMode(int canvasMode) {
    // A drag belongs to the mode it began in, so it ends before the mode changes.
    CancelDrag();
    // The dividers belong to one split: any other mode leaves them behind.
    if (m_nMode == CANVAS_DIVIDER && canvasMode != CANVAS_DIVIDER) {
        m_arrVDividers.clear();
        m_arrHDividers.clear();
    }
    m_nMode = canvasMode;
    // A band or skew line kept for one mode's command means nothing in the next.
    m_bBandShown = FALSE;
    update();
    // Modes that do not type into fields commit the open editor, and the input mode opens the
    // first selected field. Modes without a case leave the editor alone.
    switch (canvasMode) {
    case CANVAS_FIELD_EDIT:
    case CANVAS_FRAME_EDIT:
    case CANVAS_IMPORT_PREVIEW:
    case CANVAS_SKEW_LINE: OnEditField(FE_COMMIT_CODE, -1); break;
    case CANVAS_INPUT: {
        std::vector<DWORD> *selection = nullptr;
        SendMessage(m_hWndView, UM_GETSELECTION, 0, ToLParam(&selection));
        // Also over a read-only editor left from a search: typing resumes.
        if (selection && !selection->empty())
            OnEditField(FE_OPEN_FIELD_CODE, int(selection->front()));
        break;
    }
    default: break;
    }
}

void CPictView::SetDividerMode(BOOL on, int subMode) {
    if (on) {
        // Only the first switch into divider mode saves the mode to return to. Saving again on a
        // mere change of sub-mode would store divider mode itself, and there would be no way back.
        if (m_nMode != CANVAS_DIVIDER) {
            CancelDrag();
            m_nSavedMode = m_nMode;
            m_bBandShown = FALSE;
        }
        m_nMode = CANVAS_DIVIDER;
        m_nDividerMode = subMode;
        update();
        return;
    }
    // Goes through SetMode so that the mode returned to also gets its editor step. If another mode
    // has been set in the meantime, it stays.
    if (m_nMode == CANVAS_DIVIDER)
        SetMode(m_nSavedMode);
    m_arrVDividers.clear();
    m_arrHDividers.clear();
    update();
}

// Cuts the first selected field along the dividers and lists the cells row by row, left to right.
// For a null list or no selection it returns 0 and leaves the outputs untouched.
int CPictView::GetDividerCells(std::vector<RECT> *cells, int *columns, int *rows) const {
    if (!cells || m_arrSelRects.empty())
        return 0;
    cells->clear();
    const RECT R = m_arrSelRects.front();
    // Works on copies, since the members keep the order in which the dividers were added. The
    // field's own right and bottom close the last column and row. A field of 100 by 40 with
    // vertical dividers at 60 and 30 and a horizontal one at 20 gives 3 columns, 2 rows and 6
    // cells, the first being {0,0,30,20}.
    std::vector<int> rights = m_arrVDividers, bottoms = m_arrHDividers;
    rights.push_back(R.right);
    bottoms.push_back(R.bottom);
    std::sort(rights.begin(), rights.end());
    std::sort(bottoms.begin(), bottoms.end());
    LONG top = R.top;
    for (int b : bottoms) {
        LONG left = R.left;
        for (int r : rights) {
            cells->push_back(RECT{left, top, r, b});
            left = r;
        }
        top = b;
    }
    if (columns)
        *columns = int(m_arrVDividers.size()) + 1;
    if (rows)
        *rows = int(m_arrHDividers.size()) + 1;
    return int(cells->size());
}

// ------------------------------------------------------------------ menus and cursors

platform::ContextMenuRequest CPictView::BuildContextMenu(int menuId) {
    platform::ContextMenuRequest req;
    req.menuId = menuId;
    // The two numbers are the ones ShowContextMenu picks for field editing and for input; another
    // number gives a request without entries.
    if (menuId == 173) {
        req.title = QStringLiteral("フィールド作成");
        req.items = {Item(ID_MODE_INPUT, "文字入力"), Separator(), Item(ID_EDIT_UNDO, "元に戻す"), Separator(),
                     Item(ID_EDIT_CUT, "切り取り"), Item(ID_EDIT_COPY, "コピー"), Item(ID_EDIT_PASTE, "貼り付け"),
                     Item(ID_EDIT_CLEAR, "削除"), Separator(), Item(ID_SELECT_ALL, "すべて選択"), Separator(),
                     Item(ID_EDIT_COPY_ATTR, "属性設定のコピー"), Item(ID_EDIT_PASTE_ATTR, "属性設定の貼り付け"),
                     Separator(), Item(ID_FIELD_ENLARGE, "拡大"), Item(ID_FIELD_SHRINK, "縮小"), Separator()};
        // The submenu's own entry has id 0, which ShowContextMenu reads as nothing chosen.
        platform::MenuItem align{0, QStringLiteral("整列"), {}, true};
        align.submenu = {Item(ID_FIELD_ALIGN_TOP, "上端に合わせる"), Item(ID_FIELD_ALIGN_BOTTOM, "下端に合わせる"),
                         Item(ID_FIELD_ALIGN_RIGHT, "右端に合わせる"), Item(ID_FIELD_ALIGN_LEFT, "左端に合わせる"),
                         Item(ID_FIELD_SAME_HEIGHT, "高さを合わせる"), Item(ID_FIELD_SAME_WIDTH, "幅を合わせる")};
        req.items.push_back(align);
    } else if (menuId == 174) {
        req.title = QStringLiteral("データ入力");
        req.items = {Item(ID_MODE_FIELD, "フィールドの作成"), Separator(), Item(ID_EDIT_UNDO, "元に戻す"), Separator(),
                     Item(ID_EDIT_CUT, "切り取り"), Item(ID_EDIT_COPY, "コピー"), Item(ID_EDIT_PASTE, "貼り付け"),
                     Item(ID_EDIT_CLEAR, "削除"), Separator(), Item(ID_SELECT_ALL, "すべて選択"), Separator(),
                     Item(ID_FONT_GROW, "フォントの拡大"), Item(ID_FONT_SHRINK, "フォントの縮小"),
                     Item(ID_FONT_AUTOFIT, "フォントの自動調整")};
    }
    return req;
}

void CPictView::ShowContextMenu(QPoint global, int menuId) {
    // A number passed in wins over the mode. Without one, modes other than input and field editing
    // have no menu.
    const int id = menuId ? menuId : m_nMode == CANVAS_INPUT ? 174 : m_nMode == CANVAS_FIELD_EDIT ? 173 : 0;
    if (!id)
        return;
    platform::ContextMenuRequest req = BuildContextMenu(id);
    req.globalPos = global;
    const UINT chosen = platform::TrackPopupMenu(req);
    if (!chosen)
        return;
    // The command takes the main window's path, as a menu item would.
    auto *top = dynamic_cast<platform::MessageTarget *>(window());
    // With the canvas as its own top-level window, or a top-level window that takes no messages,
    // the command goes straight to the view instead.
    if (top && top != this && window() != this)
        SendMessage(top, WM_COMMAND, chosen);
    else if (auto *view = dynamic_cast<ICommandView *>(m_hWndView))
        view->ExecuteCommand(chosen);
}

// Tests in the order a press does, tools first and then the mode, so the cursor announces what a
// click would start.
void CPictView::UpdateCursor(QPoint p) {
    if (!m_bImageShown) {
        unsetCursor();
        return;
    }
    const unsigned tools = unsigned(SendMessage(m_hWndView, UM_GETTOOLSTATE));
    if (tools & kToolZoom) {
        setCursor(GetCanvasCursor(CanvasCursor::Zoom));
        return;
    }
    if (tools & kToolScroll) {
        setCursor(GetCanvasCursor(CanvasCursor::Scroll));
        return;
    }
    if (m_nMode == CANVAS_FIELD_EDIT && !m_arrSelRects.empty()) {
        const double s = Scale();
        const QPoint c = ImageCorner();
        // A separate tracker for the test, so that hovering leaves m_tracker's context alone. It
        // needs no group, because nothing is dragged with it.
        CFieldTracker probe;
        for (const RECT &r : m_arrSelRects) {
            probe.SetContext(this,
                             RECT{c.x() + LONG(s * r.left), c.y() + LONG(s * r.top), c.x() + LONG(s * r.right),
                                  c.y() + LONG(s * r.bottom)},
                             c, rect(), ShownSize(), RECT{});
            const int h = probe.HitTest(p);
            // The inside of a field keeps the normal cursor, and the search goes on, since a
            // handle of another selected field may lie there.
            if (h != CFieldTracker::hitNothing && h != CFieldTracker::hitMiddle) {
                setCursor(CFieldTracker::CursorOf(h));
                return;
            }
        }
    }
    if (m_nMode == CANVAS_DIVIDER) {
        const QPoint image = CanvasToImage(p.x(), p.y());
        // The same reach as in DividerClick, so the cursor changes at the distance where a click
        // would find the divider.
        const int t = int(1 / Scale());
        auto near = [t](const std::vector<int> &list, int v) {
            return std::any_of(list.begin(), list.end(), [&](int d) { return d >= v - t && d <= v + t; });
        };
        switch (m_nDividerMode) {
        case GUIDE_ADD_V: setCursor(GetCanvasCursor(CanvasCursor::AddV)); return;
        case GUIDE_ADD_H: setCursor(GetCanvasCursor(CanvasCursor::AddH)); return;
        case GUIDE_REMOVE_V:
            if (near(m_arrVDividers, image.x())) {
                setCursor(GetCanvasCursor(CanvasCursor::Remove));
                return;
            }
            break;
        case GUIDE_REMOVE_H:
            if (near(m_arrHDividers, image.y())) {
                setCursor(GetCanvasCursor(CanvasCursor::Remove));
                return;
            }
            break;
        case GUIDE_MOVE:
            if (near(m_arrVDividers, image.x())) {
                setCursor(GetCanvasCursor(CanvasCursor::MoveV));
                return;
            }
            if (near(m_arrHDividers, image.y())) {
                setCursor(GetCanvasCursor(CanvasCursor::MoveH));
                return;
            }
            break;
        default: break;
        }
    }
    unsetCursor();
}

// ------------------------------------------------------------------ painting

void CPictView::PaintInputLayer(QPainter &p, const QRect &dirty) {
    const double s = Scale();
    const QPoint c = ImageCorner();
    // The handles say where the keys go: only while the canvas has them.
    if (m_nMode == CANVAS_FIELD_EDIT && m_bHasFocus && m_nDrag != DRAG_TRACKER) {
        for (const RECT &r : m_arrSelRects) {
            const QRect q(QPoint(c.x() + int(s * r.left), c.y() + int(s * r.top)),
                          QPoint(c.x() + int(s * r.right) - 1, c.y() + int(s * r.bottom) - 1));
            // Handles stick out of the field, so the field is grown by their size for this test;
            // otherwise a repaint that touches only a handle would leave it out.
            if (q.adjusted(-CFieldTracker::kHandleSize, -CFieldTracker::kHandleSize, CFieldTracker::kHandleSize,
                           CFieldTracker::kHandleSize)
                    .intersects(dirty))
                CFieldTracker::DrawHandles(p, q);
        }
    }
    if (m_nDrag == DRAG_TRACKER)
        m_tracker.DrawFrame(p);
    p.save();
    if (m_nDrag == DRAG_BAND) {
        // A pen of width 0 stays one pixel wide under any painter transform.
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToQRect(NormalRect(m_ptDragStart, m_ptDragEnd)).translated(c));
    } else if (m_nDrag == DRAG_SKEW) {
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(m_ptDragStart + c, m_ptDragEnd + c);
    }
    if (m_nMode == CANVAS_DIVIDER && !m_arrSelRects.empty()) {
        // Dividers belong to the first selected field alone, and their lines run only between its
        // edges.
        const RECT &f = m_arrSelRects.front();
        const QPoint a = ImageToCanvas(f.left, f.top), b = ImageToCanvas(f.right, f.bottom);
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        // A divider being dragged is left out at its old place and drawn at the pointer further
        // down, so it never shows twice.
        for (int v : m_arrVDividers)
            if (!(m_nDrag == DRAG_DIVIDER && !m_bDragHDivider && v == m_nDragDividerPos))
                p.drawLine(ImageToCanvas(v, 0).x(), a.y(), ImageToCanvas(v, 0).x(), b.y());
        for (int h : m_arrHDividers)
            if (!(m_nDrag == DRAG_DIVIDER && m_bDragHDivider && h == m_nDragDividerPos))
                p.drawLine(a.x(), ImageToCanvas(0, h).y(), b.x(), ImageToCanvas(0, h).y());
        if (m_nDrag == DRAG_DIVIDER) {
            if (m_bDragHDivider)
                p.drawLine(a.x(), m_ptDragEnd.y() + c.y(), b.x(), m_ptDragEnd.y() + c.y());
            else
                p.drawLine(m_ptDragEnd.x() + c.x(), a.y(), m_ptDragEnd.x() + c.x(), b.y());
        }
    }
    p.restore();
}

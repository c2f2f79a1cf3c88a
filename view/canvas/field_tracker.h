#pragma once
// The tracker that moves and resizes a selected field on the canvas. It is a
// state object driven by the canvas's mouse events: Begin at the press, Move
// at each move, Finish at the release, Cancel on Esc, a right click or a lost
// mouse grab. While the mouse is outside the canvas a timer scrolls it, so
// no loop ever waits for input. The frame is repainted by updating its old
// and its new place; nothing is drawn by inverting the screen.
#include "platform/win_types.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <Qt>

class CPictView;
class QPainter;

class CFieldTracker : public QObject {
public:
    // Handles: the four corners, the four edge middles, then the middle.
    enum { hitNothing = -1, hitTopLeft = 0, hitTopRight, hitBottomRight, hitBottomLeft,
           hitTop, hitRight, hitBottom, hitLeft, hitMiddle };
    static constexpr int kHandleSize = 7;
    static constexpr int kScrollIntervalMs = 30;

    explicit CFieldTracker(const RECT &rect = {});
    ~CFieldTracker() override;

    // The drag's surroundings, in canvas pixels: the tracked rectangle, the
    // image's top-left corner, the client area, the shown image's size and
    // the bounding box of every selected field.
    void SetContext(CPictView *owner, const RECT &rect, QPoint imageCorner, const QRect &client, QSize imageSize,
                    const RECT &group);

    int HitTest(QPoint p) const;
    // Starts a drag at p: false when nothing is hit or another window holds
    // the mouse.
    bool Begin(QPoint p);
    void Move(QPoint p);
    // The button went up at p: true when the rectangle changed.
    bool Finish(QPoint p);
    // Back to the rectangle the drag started with.
    void Cancel();
    bool IsTracking() const { return m_nHandle != hitNothing; }
    int Handle() const { return m_nHandle; }
    const RECT &Saved() const { return m_rcSaved; }

    // Keeps the rectangle inside the image: a moved group as a whole, a
    // resized rectangle edge by edge.
    virtual void SnapRect(int handle, RECT &rect, const RECT &previous);
    // One step of scrolling while the mouse is outside the client area.
    void AutoScrollStep();

    // The frame while dragging, and a selected field's handles.
    void DrawFrame(QPainter &painter) const;
    static void DrawHandles(QPainter &painter, const QRect &rect);
    static Qt::CursorShape CursorOf(int handle);

    RECT m_rect{};        // the tracked rectangle, canvas pixels (may be inverted)
    RECT m_rcLast{};      // as last snapped
    QPoint m_ptImageCorner;
    QRect m_rcClient;
    QSize m_sizeImage;
    RECT m_rcGroup{};     // moves along with a moved rectangle

private:
    void Follow(QPoint p);
    void RepaintAround(const RECT &old);

    CPictView *m_pOwner = nullptr;
    int m_nHandle = hitNothing;
    RECT m_rcSaved{};
    QPoint m_ptStart;
    RECT m_rcStartRect{};
    RECT m_rcStartGroup{};
    QPoint m_ptMouse;
    bool m_bMoved = false;
    QTimer m_timer;
};

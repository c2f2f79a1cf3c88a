/*
 * Shows the form image at a zoom level or fitted to the window, with paper lines, fields and the
 * rubber band above it. Image data, template and paper values are requested from the view by
 * message, while the canvas keeps the zoom, the origin and a picture made for the current scale. A
 * change of scale closes the open editor, rebuilds the picture and extent, and then tells the
 * frame, which resizes the canvas and its bars. The origin is negative or 0 and is added to every
 * drawn position. Selection and band are kept in image pixels and converted when used.
 */
#include "view/canvas/pict_view.h"

#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/global_memory.h"
#include "platform/messages.h"
#include "view/canvas/field_editor.h"
#include "view/form_view/view_host.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using platform::SendMessage;
using platform::ToLParam;

namespace {

// Falls back to default settings while no view host is registered, so painting and opening work
// without one.
const EnvSettings &Env() {
    static const EnvSettings defaults;
    const CViewHost *app = GetViewHost();
    return app ? app->m_env : defaults;
}

bool Usable(const CPictInfo *pi) { return pi && pi->pBits && pi->nWidth > 0 && pi->nHeight > 0; }

// The room a scroll origin has in one direction: 0 down to client - extent.
int ClampAxis(int origin, int client, int extent) {
    // For a client of 600 and an extent of 1000 the origin stays between -400 and 0, so -500
    // becomes -400. An extent smaller than the client allows only 0.
    return std::min(0, std::max(origin, std::min(0, client - extent)));
}

} // namespace

CPictView::CPictView(QWidget *parent, platform::MessageTarget *view, platform::MessageTarget *frame)
    : QWidget(parent), m_hWndView(view), m_pFrame(frame) {
    setObjectName(QStringLiteral("PictView"));
    setFocusPolicy(Qt::StrongFocus);
    // The paint handler covers every pixel it is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPictView::~CPictView() = default;

// Without an explicit target the parent widget is used if it accepts messages; otherwise the
// result is null.
platform::MessageTarget *CPictView::FrameTarget() const {
    return m_pFrame ? m_pFrame : dynamic_cast<platform::MessageTarget *>(parentWidget());
}

// Asks the view at each call instead of keeping the pointer, so a replaced image is noticed. Null
// means there are no bits or no valid size.
const CPictInfo *CPictView::Pict() const {
    auto *pi = reinterpret_cast<const CPictInfo *>(SendMessage(m_hWndView, UM_GETPICTINFO));
    return Usable(pi) ? pi : nullptr;
}

// The working image's resolution, or the descriptor's while none is set.
static int ImageDpi(const CPictInfo *pi) { return g_wImageDpi ? g_wImageDpi : (pi && pi->nDpi > 0 ? pi->nDpi : 0); }

// Canvas pixels per image pixel: divisor 4 gives 0.25. At divisor 1 the result is exactly 1.0,
// even in fit mode.
double CPictView::Scale() const {
    if (m_nZoomDivisor <= 1)
        return 1.0;
    return m_bFitScale ? m_dFitScale : 1.0 / m_nZoomDivisor;
}

// The image's offset against the paper in canvas pixels, sign kept. The stored unit is 1/254 inch:
// an offset of 127 at 200 dpi and scale 0.5 gives 200 * 127 * 0.5 / 254 = 50. With no known
// resolution it is 0.
QPoint CPictView::SignedCorrection(double scale) const {
    int off[2] = {0, 0};
    SendMessage(m_hWndView, UM_GETPAPEROFFSET, 0, ToLParam(off));
    const double dpi = ImageDpi(Pict());
    return {int(dpi * off[0] * scale / 254.0), int(dpi * off[1] * scale / 254.0)};
}

// Only a positive offset moves the image. A negative one moves the paper instead, in PaintPaper,
// so neither of them starts before the origin.
QPoint CPictView::PositiveCorrection() const {
    const QPoint d = SignedCorrection(Scale());
    return {std::max(d.x(), 0), std::max(d.y(), 0)};
}

// Paper sizes come in thousandths of an inch: 8500 at 200 dpi and scale 0.25 gives 425 pixels.
QSize CPictView::PaperSize() const {
    int size[2] = {0, 0};
    SendMessage(m_hWndView, UM_GETPAPERSIZE, 0, ToLParam(size));
    const double dpi = ImageDpi(Pict()), s = Scale();
    return {std::max(0, int(dpi * size[0] * s / 1000.0)), std::max(0, int(dpi * size[1] * s / 1000.0))};
}

// The finished picture's own size comes first, so borders and limits match what is painted; the
// computed size serves only while there is no picture.
QSize CPictView::ShownSize() const {
    if (m_pShown)
        return m_pShown->size();
    const CPictInfo *pi = Pict();
    if (!pi)
        return {0, 0};
    const double s = Scale();
    return {int(pi->nWidth * s), int(pi->nHeight * s)};
}

QPoint CPictView::ImageToCanvas(int x, int y) const {
    const double s = Scale();
    const QPoint o = PositiveCorrection();
    return {m_ptOrigin.x() + int(s * x) + o.x(), m_ptOrigin.y() + int(s * y) + o.y()};
}

// Reverses ImageToCanvas, but both truncate, so a round trip can lose pixels: at scale 0.25 and
// origin 0, image x 103 becomes 25 and comes back as 100. The result is not limited to the image.
QPoint CPictView::CanvasToImage(int cx, int cy) const {
    const double s = Scale();
    const QPoint o = PositiveCorrection();
    return {int((cx - m_ptOrigin.x() - o.x()) / s), int((cy - m_ptOrigin.y() - o.y()) / s)};
}

// The path is not used; the image is whatever the view currently holds. A reset of 0 keeps zoom
// and origin and only rebuilds the picture, any other value starts at the configured scale.
int CPictView::OpenImage(const std::string &, int reset) {
    const CPictInfo *pi = Pict();
    if (!pi)
        return -1; // nothing to show: the old display stays
    m_bImageShown = TRUE;
    const int screenDpi = m_nScreenDpiOverride > 0 ? m_nScreenDpiOverride : logicalDpiY();
    const int imageDpi = ImageDpi(pi);
    m_dScreenRatio = imageDpi > 0 ? double(screenDpi) / imageDpi : 1.0;
    // The image is new or changed: no picture made so far shows it.
    m_zoom.Clear();
    // The pointer refers to a picture obtained from m_zoom, so it has to go when m_zoom is
    // cleared.
    m_pShown = nullptr;
    if (!reset) {
        RebuildZoomImage();
        return 0;
    }
    m_ptOrigin = {0, 0};
    m_nZoomLevel = 0;
    // Settings 1 to 7 map to levels 6 to 0, and any other value means fit to window.
    const int n = Env().nDisplayScale;
    if (n >= 1 && n <= 7)
        SetZoomLevel(7 - n);
    else
        FitToWindow();
    return 0;
}

void CPictView::CloseImage() {
    m_bImageShown = FALSE;
    m_zoom.Clear();
    m_pShown = nullptr;
    update();
}

// Without erase this does nothing.
void CPictView::Redraw(BOOL erase) {
    if (erase)
        update();
}

void CPictView::SetZoomLevel(int level) {
    // The editor would stay at the old scale's place over another field.
    if (IFieldEditor *editor = Editor(); editor && !CloseEditor(!editor->IsReadOnly()))
        return;
    m_bFitScale = FALSE;
    m_nZoomLevel = std::clamp(level, 0, kZoomLevels - 1);
    m_nZoomDivisor = kZoomDivisors[m_nZoomLevel];
    m_ptOrigin = {0, 0};
    // The extent must be rebuilt before the frame is told, because its layout compares the extent
    // with the window to choose the bars.
    RebuildZoomImage();
    SendMessage(FrameTarget(), UM_RELAYOUT);
}

// Picks the scale at which the whole image fits and the nearest zoom level, from which the next
// zoom step starts. It gives up without changes if the open editor cannot be closed.
void CPictView::FitToWindow() {
    const CPictInfo *pi = Pict();
    const QWidget *frame = parentWidget();
    // Minimised or not laid out yet: a fit to nothing would be meaningless.
    if (!m_bImageShown || !pi || width() <= 0 || height() <= 0 || (frame && frame->size().isEmpty()))
        return;
    EditorSpot spot;
    if (!CloseEditorForRescale(spot))
        return;
    // 0x30 hides both bars. The frame may enlarge the canvas while handling this, so width and
    // height are read only afterwards.
    SendMessage(FrameTarget(), UM_SHOWSCROLLBARS, 0x30);
    const int cw = width(), ch = height();
    if (cw <= 0 || ch <= 0) {
        ReopenEditorAfterRescale(spot);
        return;
    }
    const int W = pi->nWidth, H = pi->nHeight;
    // The larger of the two ratios, rounded up. An image of 2550 x 3300 in a canvas of 1000 x 800
    // gives max(5, 3) = 5, and the loop stops at the first level whose divisor is at most 5, or at
    // the last level.
    const int r = std::max((H + ch - 1) / ch, (W + cw - 1) / cw);
    int level = 0;
    while (level < kZoomLevels - 1 && kZoomDivisors[level] > r)
        ++level;
    m_nZoomLevel = level;
    m_nZoomDivisor = kZoomDivisors[level];
    m_ptOrigin = {0, 0};
    m_bFitScale = TRUE;
    // The same image gets min(0.392, 0.242) = 0.242. The cap of 1.0 keeps a small image from being
    // enlarged.
    m_dFitScale = std::min(1.0, std::min(double(cw) / W, double(ch) / H));
    RebuildZoomImage();
    ReopenEditorAfterRescale(spot);
    update();
}

void CPictView::RebuildZoomImage() {
    m_pShown = nullptr;
    const CPictInfo *pi = Pict();
    if (pi) {
        const double s = Scale();
        // The bitmap is locked only while the colours are read, and unlocked only if the lock
        // succeeded.
        auto hDib = reinterpret_cast<HGLOBAL>(SendMessage(m_hWndView, UM_GETDIB));
        const void *header = hDib ? GlobalLock(hDib) : nullptr;
        const QList<QRgb> colours = DisplayColours(*pi, header);
        if (header)
            GlobalUnlock(hDib);
        // The last argument is true when the scale is exactly one over the divisor, and false for
        // a free fit scale.
        const QImage &img = m_zoom.At(*pi, colours, s, !m_bFitScale || m_nZoomDivisor == 1);
        m_pShown = img.isNull() ? nullptr : &img;
    }
    const QSize shown = ShownSize();
    const QSize paper = PaperSize();
    const QPoint d = SignedCorrection(Scale());
    // The extent covers both image and paper with their offset. An image 850 wide and paper 800
    // wide with an offset of -60 give max(850, 860) = 860.
    m_sizeExtent.cx = std::max(shown.width() + std::max(d.x(), 0), paper.width() + std::max(-d.x(), 0));
    m_sizeExtent.cy = std::max(shown.height() + std::max(d.y(), 0), paper.height() + std::max(-d.y(), 0));
    update();
}

void CPictView::ZoomInAt(int x, int y) { Step(m_nZoomLevel + 1, x, y, true); }
void CPictView::ZoomOutAt(int x, int y) { Step(m_nZoomLevel - 1, x, y, false); }

// Changes the zoom by one level and brings the image point at (x, y) towards the centre. Past the
// first or last level it only repaints.
void CPictView::Step(int level, int x, int y, bool in) {
    if (!m_bImageShown)
        return;
    if (level < 0 || level >= kZoomLevels) {
        update();
        return;
    }
    EditorSpot spot;
    if (!CloseEditorForRescale(spot))
        return;
    // The image point under (x, y) at the old scale.
    const double D = 1.0 / Scale();
    const QPoint o = PositiveCorrection();
    const int ix = int((x - m_ptOrigin.x() - o.x()) * D);
    const int iy = int((y - m_ptOrigin.y() - o.y()) * D);

    m_nZoomLevel = level;
    m_nZoomDivisor = kZoomDivisors[level];
    m_bFitScale = FALSE;
    RebuildZoomImage();

    const QWidget *frame = parentWidget();
    const QSize fs = frame ? frame->size() : size();
    WPARAM flags = 0;
    // Zooming in can only make bars necessary and zooming out can only make them superfluous, so
    // each direction tests one case. The frame's size is compared because the canvas may already
    // be narrowed by bars.
    if (in) {
        if (fs.height() < m_sizeExtent.cy)
            flags |= 0x21;
        if (fs.width() < m_sizeExtent.cx)
            flags |= 0x11;
    } else {
        if (fs.height() >= m_sizeExtent.cy)
            flags |= 0x20;
        if (fs.width() >= m_sizeExtent.cx)
            flags |= 0x10;
    }
    // When no bar changes, the ranges still have to follow the new extent. Showing or hiding a bar
    // can resize the canvas, so the origin is computed after this message.
    SendMessage(FrameTarget(), flags ? UM_SHOWSCROLLBARS : UM_SETSCROLLRANGES, flags);

    // The point comes to the centre of the canvas as far as the image allows.
    const int d = m_nZoomDivisor;
    auto place = [d](int client, int imagePos, int extent) {
        if (client >= extent)
            return 0;
        // With a client of 600, divisor 2 and extent 1650, image position 1000 gives 300 - 500 =
        // -200. Position 3000 gives -1200, which would leave a gap at the end, so the origin
        // becomes 600 - 1650 = -1050.
        const int origin = client / 2 - imagePos / d;
        if (origin > 0)
            return 0;
        return origin + extent < client ? client - extent : origin;
    };
    m_ptOrigin = {place(width(), ix, m_sizeExtent.cx), place(height(), iy, m_sizeExtent.cy)};
    SendMessage(FrameTarget(), UM_SYNCSCROLLPOS);
    ReopenEditorAfterRescale(spot);
    update();
}

void CPictView::ClampOrigin() {
    m_ptOrigin = {ClampAxis(m_ptOrigin.x(), width(), m_sizeExtent.cx),
                  ClampAxis(m_ptOrigin.y(), height(), m_sizeExtent.cy)};
}

void CPictView::ResetOrigin(bool x, bool y) {
    if (x)
        m_ptOrigin.setX(0);
    if (y)
        m_ptOrigin.setY(0);
}

// Positive distances move the form right and down, revealing what lies before the visible part.
void CPictView::ScrollBy(int dx, int dy) {
    const QPoint before = m_ptOrigin;
    m_ptOrigin += QPoint(dx, dy);
    // Never past the start of the extent, never beyond its end.
    ClampOrigin();
    // The clamp may have shortened the move, so the pixels are shifted by the real difference and
    // not by the requested distance.
    const QPoint moved = m_ptOrigin - before;
    if (!moved.isNull())
        scroll(moved.x(), moved.y()); // children (an open editor) move with the form
    SendMessage(FrameTarget(), UM_SYNCSCROLLPOS);
}

// Brings the first selected rectangle into view with a small margin; further selected rectangles
// are ignored.
void CPictView::EnsureSelectionVisible() {
    if (m_arrSelRects.empty())
        return;
    const RECT &f = m_arrSelRects.front();
    const QPoint tl = ImageToCanvas(f.left, f.top), br = ImageToCanvas(f.right, f.bottom);
    constexpr int kMargin = 6;
    auto need = [](int lo, int hi, int clientEnd) {
        // The start edge is tested first, so it wins when a field is larger than the canvas. In a
        // client of 600, a start at -20 needs a shift of 26 and an end at 620 one of -26.
        if (lo - kMargin < 0)
            return kMargin - lo;
        if (clientEnd < hi + kMargin)
            return clientEnd - (hi + kMargin);
        return 0;
    };
    const int dx = need(tl.x(), br.x(), width()), dy = need(tl.y(), br.y(), height());
    ScrollBy(m_ptOrigin.x() + dx <= 0 ? dx : -m_ptOrigin.x(), m_ptOrigin.y() + dy <= 0 ? dy : -m_ptOrigin.y());
}

// In hundredths of a percent: 10000 is full size and a scale of 0.25 gives 2500. The small addend
// rounds to the nearest value instead of cutting off.
int CPictView::GetZoomPercent() const {
    if (!m_bFitScale && m_nZoomDivisor == 1)
        return 10000;
    return int((Scale() + 0.00005) * 10000);
}

void CPictView::GetVisibleImageRect(RECT *out) const {
    if (!out)
        return;
    *out = RECT{};
    const CPictInfo *pi = Pict();
    if (!pi)
        return;
    const double s = Scale();
    const QPoint o = PositiveCorrection();
    // The edges are image pixels, with right and bottom limited to the last valid index. At scale
    // 0.5, origin -200, no offset and a canvas 600 wide, left is 400 and right at most 1600.
    out->left = std::max(0, int((-o.x() - m_ptOrigin.x()) / s));
    out->top = std::max(0, int((-o.y() - m_ptOrigin.y()) / s));
    out->right = std::min(pi->nWidth - 1, int((width() - m_ptOrigin.x() - o.x()) / s));
    out->bottom = std::min(pi->nHeight - 1, int((height() - m_ptOrigin.y() - o.y()) / s));
}

// Keeps copies of the field rectangles in the order given; numbers without a field are skipped.
void CPictView::SetSelection(const std::vector<DWORD> &fieldNumbers) {
    ClearSelection();
    CTmpl *tmpl = nullptr;
    SendMessage(m_hWndView, UM_GETTEMPLATE, 0, ToLParam(&tmpl));
    for (DWORD n : fieldNumbers)
        if (const CField *f = FindFieldByNumber(int(n), tmpl))
            m_arrSelRects.push_back(f->rcField);
    update();
}

void CPictView::ClearSelection() {
    m_arrSelRects.clear();
    update();
}

LRESULT CPictView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_FIELDEDITOR:
        return OnEditField(int(wParam), int(lParam));
    case UM_TRACKSCROLL: {
        auto *d = platform::FromLParam<POINT>(lParam);
        if (!d)
            return 0;
        const QSize shown = ShownSize();
        const QPoint o = PositiveCorrection();
        // Limits the scroll to the image, which can be smaller than the extent. Size 1000, origin
        // -380, no offset and client 600 leave room for 20, so -50 becomes -20. The result is
        // written back for the sender before scrolling.
        auto limit = [](int delta, int origin, int offset, int size, int client) {
            if (delta <= 0) {
                const int room = size + origin + offset - client;
                return -delta > room ? std::min(0, -room) : delta;
            }
            return delta + origin + offset > 0 ? std::max(0, -offset - origin) : delta;
        };
        d->x = limit(d->x, m_ptOrigin.x(), o.x(), shown.width(), width());
        d->y = limit(d->y, m_ptOrigin.y(), o.y(), shown.height(), height());
        ScrollBy(d->x, d->y);
        return 0;
    }
    case UM_SNAPTRACKRECT:
        return OnSnapTrackRect(wParam, lParam);
    case UM_GETTRACKROOM:
        return OnGetTrackRoom(lParam);
    default:
        return 0;
    }
}

void CPictView::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    p.setClipRect(dirty);
    p.fillRect(dirty, Qt::white);
    if (!m_bImageShown)
        return;
    // Later layers cover earlier ones, and the band comes last because it inverts whatever is
    // already painted.
    PaintImage(p, dirty);
    if (Env().bShowPrintArea)
        PaintPaper(p);
    DrawFieldLayer(p, dirty);
    PaintInputLayer(p, dirty);
    if (m_bBandShown)
        PaintBand(p);
}

void CPictView::PaintImage(QPainter &p, const QRect &dirty) {
    // Only a finished picture for this scale is ever drawn.
    if (!m_pShown || m_pShown->isNull())
        return;
    // The picture is already scaled, so one of its pixels is one canvas pixel, and subtracting pos
    // turns a canvas position into a picture position.
    const QPoint pos = m_ptOrigin + PositiveCorrection();
    const QRect image(pos, m_pShown->size());
    const QRect part = image & dirty;
    if (!part.isEmpty()) {
        // A full-size black-and-white page is expanded part by part; the
        // paint engine's own conversion of it costs more than the paint.
        if (ExpandMonoPart(*m_pShown, part.translated(-pos), m_paintBuffer))
            p.drawImage(part.topLeft(), m_paintBuffer);
        else
            p.drawImage(part.topLeft(), *m_pShown, part.translated(-pos));
    }

    p.setPen(QPen(QColor(0x7F, 0x7F, 0x7F), 0));
    const int l = image.left(), t = image.top(), r = image.right(), b = image.bottom();
    // Border lines outside the canvas are skipped one by one.
    auto inX = [this](int x) { return x >= 0 && x < width(); };
    auto inY = [this](int y) { return y >= 0 && y < height(); };
    if (inX(l))
        p.drawLine(l, t, l, b);
    if (inY(t))
        p.drawLine(l, t, r, t);
    if (inX(r))
        p.drawLine(r, t, r, b);
    if (inY(b))
        p.drawLine(l, b, r, b);
}

void CPictView::PaintPaper(QPainter &p) {
    const QSize paper = PaperSize();
    const int pw = paper.width(), ph = paper.height();
    if (pw <= 0 || ph <= 0)
        return;
    RECT m{};
    SendMessage(m_hWndView, UM_GETPRINTMARGINS, 0, ToLParam(&m));
    int size[2] = {0, 0};
    SendMessage(m_hWndView, UM_GETPAPERSIZE, 0, ToLParam(size));
    // Canvas pixels per thousandth of an inch: at 200 dpi and scale 0.5 this is 0.1, so a margin
    // of 500 lies 50 pixels in.
    const double k = Scale() * ImageDpi(Pict()) / 1000.0;
    const int left = int(k * m.left), top = int(k * m.top);
    const int right = int(k * (size[0] - m.right)), bottom = int(k * (size[1] - m.bottom));
    const QPoint d = SignedCorrection(Scale());
    // The counterpart of PositiveCorrection: a negative offset moves the paper right or down.
    const QPoint P = m_ptOrigin + QPoint(std::max(-d.x(), 0), std::max(-d.y(), 0));
    p.setPen(QPen(QColor(255, 0, 0), 0));
    auto vline = [&](int x) { p.drawLine(P.x() + x, P.y(), P.x() + x, P.y() + ph - 1); };
    auto hline = [&](int y) { p.drawLine(P.x(), P.y() + y, P.x() + pw - 1, P.y() + y); };
    if (left < pw)
        vline(left);
    if (top < ph)
        hline(top);
    if (right < pw)
        vline(right);
    if (bottom < ph)
        hline(bottom);
    // The paper's border.
    vline(0);
    vline(pw - 1);
    hline(0);
    hline(ph - 1);
}

void CPictView::PaintBand(QPainter &p) {
    p.save();
    // With a black pen this mode inverts the pixels below, so the band shows on any background.
    // The save and restore around it keep the mode from other drawing.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    const QPoint a = ImageToCanvas(m_rcBand.left, m_rcBand.top);
    const QPoint b = ImageToCanvas(m_rcBand.right, m_rcBand.bottom);
    if (m_nMode == CANVAS_SKEW_LINE) {
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(a, b);
    } else {
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        const QRect r = QRect(a, b).normalized();
        // drawRect's outline reaches one pixel beyond the rectangle's size, so one is taken off to
        // let the last line fall on the corner itself: from 10 to 30 the line is at 30.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.restore();
}

void CPictView::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    m_bHasFocus = TRUE;
    if (m_bImageShown)
        update();
    // In text input the keys belong to the open editor; a command that took
    // the focus to the canvas and left the editor open hands it back once
    // it has run.
    if (m_nMode == CANVAS_INPUT && m_pEditor)
        QTimer::singleShot(0, this, [this] {
            // The focus may have moved on before the timer fires, so it is checked again. Passing
            // this as context drops the call if the canvas is destroyed first.
            if (hasFocus())
                FocusEditorIfInput();
        });
}

void CPictView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    m_bHasFocus = FALSE;
    if (m_bImageShown)
        update();
}

// DrawFieldLayer: pict_view_fields.cpp.

/*
 * Places a canvas and two scroll bars inside one widget and keeps the bars in agreement with the
 * canvas. The canvas owns the scroll origin and the extent; the frame reads both to decide which
 * bars show, what ranges they have and where the thumbs sit. A bar action travels the other way:
 * it becomes a distance, the canvas scrolls and clamps, and the thumb is set from the resulting
 * origin. CreateChildren has to run first, because the canvas pointer is null until then and work
 * that needs it is skipped.
 */
#include "view/canvas/pict_frame.h"

#include "model/attr/field_attr_rec.h"
#include "model/template/template_access.h"
#include "platform/logfont.h"
#include "platform/messages.h"

#include <QAbstractSlider>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr WPARAM kVertical = 0x20;
constexpr WPARAM kHorizontal = 0x10;
constexpr WPARAM kShow = 0x01;
constexpr int kLineStep = CPictView::kScrollLineStep;
} // namespace

CPictFrame::CPictFrame(QWidget *parent, platform::MessageTarget *view) : QWidget(parent), m_pView(view) {}

CPictFrame::~CPictFrame() = default;

void CPictFrame::CreateChildren() {
    if (m_wndPictView)
        return;
    const QRect client = rect();
    m_wndHScroll = new QScrollBar(Qt::Horizontal, this);
    m_wndVScroll = new QScrollBar(Qt::Vertical, this);
    m_wndHScroll->hide();
    m_wndVScroll->hide();
    // The bar thicknesses are measured once here; every later layout subtracts them from the
    // client size.
    m_nHScrollHeight = m_wndHScroll->sizeHint().height();
    m_nVScrollWidth = m_wndVScroll->sizeHint().width();
    m_wndHScroll->setGeometry(client.left(), client.bottom() + 1 - m_nHScrollHeight,
                              std::max(0, client.width() - m_nVScrollWidth), m_nHScrollHeight);
    m_wndVScroll->setGeometry(client.right() + 1 - m_nVScrollWidth, client.top(), m_nVScrollWidth,
                              std::max(0, client.height() - m_nHScrollHeight));
    m_wndVScroll->setSingleStep(kLineStep);
    m_wndHScroll->setSingleStep(kLineStep);
    // actionTriggered reports user actions only. OnSetScrollPos moves the thumb with setValue,
    // which does not emit it, so setting a thumb cannot start another scroll.
    QObject::connect(m_wndVScroll, &QAbstractSlider::actionTriggered, this,
                     [this](int action) { OnBarAction(true, action); });
    QObject::connect(m_wndHScroll, &QAbstractSlider::actionTriggered, this,
                     [this](int action) { OnBarAction(false, action); });
    // The frame is passed twice: as the parent widget and as the target that receives the canvas's
    // layout and scroll messages.
    m_wndPictView = new CPictView(this, m_pView, this);
    m_wndPictView->setGeometry(client);
    m_wndPictView->show();
}

// Decides anew which bars are needed. One bar takes room from the other direction and can make the
// second necessary: with a client of 800 x 600, bars 16 thick and an extent of 790 x 900, the
// vertical bar leaves 784 columns, fewer than 790, so the horizontal bar appears too and the
// canvas becomes 784 x 584.
void CPictFrame::RecalcLayout() {
    if (!m_wndPictView)
        return;
    const int w = width(), h = height();
    const int W = m_wndPictView->m_sizeExtent.cx, H = m_wndPictView->m_sizeExtent.cy;
    bool needV = false, needH = false;
    int uw = w, uh = h;
    if (h < H) {
        needV = true;
        uw = w - m_nVScrollWidth;
        if (uw < W) {
            needH = true;
            uh = h - m_nHScrollHeight;
        }
    } else if (w < W) {
        needH = true;
        uh = h - m_nHScrollHeight;
        if (uh < H) {
            needV = true;
            uw -= m_nVScrollWidth;
        }
    }
    uw = std::max(0, uw);
    uh = std::max(0, uh);
    m_wndVScroll->setGeometry(w - m_nVScrollWidth, 0, m_nVScrollWidth, uh);
    m_wndHScroll->setGeometry(0, h - m_nHScrollHeight, uw, m_nHScrollHeight);
    m_wndVScroll->setVisible(needV);
    m_wndHScroll->setVisible(needH);
    m_bVScrollShown = needV;
    m_bHScrollShown = needH;
    // A direction without a bar has nothing to scroll, so its origin must return to 0 or part of
    // the form would be out of reach.
    m_wndPictView->ResetOrigin(!needH, !needV);
    m_wndPictView->resize(uw, uh);
    // The order matters: the ranges are computed from the canvas size set just before, and
    // setValue clamps a thumb to the range in force.
    OnSetScrollRanges();
    OnSetScrollPos();
    update();
    m_wndPictView->update();
}

// Shows or hides the bars named in flags without deciding whether they are needed. 0x21 shows the
// vertical bar, 0x11 the horizontal one and 0x30 hides both. The thumbs are not moved here; a
// caller that changes the origin sends UM_SYNCSCROLLPOS afterwards.
LRESULT CPictFrame::OnShowScrollBars(WPARAM flags) {
    if (!m_wndPictView)
        return 0;
    bool layout = false;
    auto apply = [&](WPARAM which, QScrollBar *bar, BOOL &shown, bool vertical) {
        if (!(flags & which))
            return;
        if (flags & kShow) {
            if (!shown) {
                bar->show();
                bar->setEnabled(true);
                shown = TRUE;
            }
            // Set even when the bar was already visible, because the extent may have changed and
            // the ranges must be computed again.
            layout = true;
        } else if (shown) {
            bar->hide();
            shown = FALSE;
            m_wndPictView->ResetOrigin(!vertical, vertical);
            layout = true;
        }
    };
    apply(kVertical, m_wndVScroll, m_bVScrollShown, true);
    apply(kHorizontal, m_wndHScroll, m_bHScrollShown, false);
    if (!layout)
        return 0;
    int uw = width(), uh = height();
    if (m_bVScrollShown) {
        const int vh = std::max(0, uh - (m_bHScrollShown ? m_nHScrollHeight : 0));
        m_wndVScroll->setGeometry(width() - m_nVScrollWidth, 0, m_nVScrollWidth, vh);
        uw -= m_nVScrollWidth;
    }
    if (m_bHScrollShown) {
        m_wndHScroll->setGeometry(0, height() - m_nHScrollHeight, std::max(0, uw), m_nHScrollHeight);
        uh -= m_nHScrollHeight;
    }
    m_wndPictView->resize(std::max(0, uw), std::max(0, uh));
    OnSetScrollRanges();
    update();
    return 0;
}

// Qt's ranges are int, wide enough for any extent: no limit to warn about.
// A thumb sits at h/2 - origin - 1, so the range starts one below h/2: its
// ends are the first row shown at the top and the last at the bottom.
void CPictFrame::OnSetScrollRanges() {
    // With a canvas 600 high and an extent of 2000 the range is 299 to 1699. Origin 0 puts the
    // thumb at 299, and the lowest origin, -1400, at 300 + 1400 - 1 = 1699.
    if (!m_wndPictView)
        return;
    const int w = m_wndPictView->width(), h = m_wndPictView->height();
    const SIZE ext = m_wndPictView->m_sizeExtent;
    if (m_bVScrollShown) {
        m_wndVScroll->setRange(h / 2 - 1, ext.cy - h / 2 - 1);
        m_wndVScroll->setPageStep(std::max(1, h));
    }
    if (m_bHScrollShown) {
        m_wndHScroll->setRange(w / 2 - 1, ext.cx - w / 2 - 1);
        m_wndHScroll->setPageStep(std::max(1, w));
    }
}

void CPictFrame::OnSetScrollPos() {
    if (!m_wndPictView)
        return;
    const QPoint o = m_wndPictView->GetScrollOrigin();
    if (m_bVScrollShown)
        m_wndVScroll->setValue(m_wndPictView->height() / 2 - o.y() - 1);
    if (m_bHScrollShown)
        m_wndHScroll->setValue(m_wndPictView->width() / 2 - o.x() - 1);
}

LRESULT CPictFrame::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case UM_SHOWSCROLLBARS:
        return OnShowScrollBars(wParam);
    case UM_SYNCSCROLLPOS:
        OnSetScrollPos();
        return 0;
    case UM_SETSCROLLRANGES:
        OnSetScrollRanges();
        return 0;
    case UM_RELAYOUT:
        RecalcLayout();
        return 0;
    default:
        return 0;
    }
}

// Returns how far the origin has to move: positive towards the start of the form, negative towards
// its end. Near an end a line or page step shrinks to what is left, and at the end it is 0. A
// thumb dragged from 299 to 499 gives -200, which is the origin's change.
int CPictFrame::ScrollAmount(QScrollBar *bar, int code, int pos, int page) const {
    const int b = bar->value(), mn = bar->minimum(), mx = bar->maximum();
    switch (code) {
    case SB_LINEUP:
        return b - kLineStep > mn ? kLineStep : b - mn;
    case SB_LINEDOWN:
        return b + kLineStep < mx ? -kLineStep : b - mx;
    case SB_PAGEUP:
        return b - page >= mn ? page : b - mn;
    case SB_PAGEDOWN:
        return b + page < mx ? -page : b - mx;
    case SB_TOP:
        return b - mn;
    case SB_BOTTOM:
        return b - mx;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return b - pos;
    default:
        return 0;
    }
}

// A page is the visible height of the canvas, so paging down continues where the last view ended.
void CPictFrame::OnVScroll(int code, int pos) {
    if (!m_wndPictView)
        return;
    const int d = ScrollAmount(m_wndVScroll, code, pos, m_wndPictView->height());
    if (d != 0)
        m_wndPictView->ScrollBy(0, d);
}

void CPictFrame::OnHScroll(int code, int pos) {
    if (!m_wndPictView)
        return;
    const int d = ScrollAmount(m_wndHScroll, code, pos, m_wndPictView->width());
    if (d != 0)
        m_wndPictView->ScrollBy(d, 0);
}

void CPictFrame::OnBarAction(bool vertical, int action) {
    QScrollBar *bar = vertical ? m_wndVScroll : m_wndHScroll;
    // An action that is not mapped below keeps this code, for which ScrollAmount returns 0.
    int code = SB_ENDSCROLL;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: break;
    }
    // The bar has moved its slider already; the canvas decides, the thumb follows.
    const int pos = bar->sliderPosition();
    if (vertical)
        OnVScroll(code, pos);
    else
        OnHScroll(code, pos);
    // Needed even when nothing scrolled: Qt has already moved the slider, and this puts it back to
    // match the origin.
    OnSetScrollPos();
}

void CPictFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // With both bars visible, neither the bars nor the canvas cover the bottom right corner, so it
    // is filled in grey.
    if (m_bVScrollShown && m_bHScrollShown)
        p.fillRect(width() - m_nVScrollWidth, height() - m_nHScrollHeight, m_nVScrollWidth, m_nHScrollHeight,
                   QColor(0xC0, 0xC0, 0xC0));
}

void CPictFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CPictFrame::Redraw() {
    if (m_wndPictView)
        m_wndPictView->Redraw(TRUE);
}

// Returns the canvas's result, 0 when an image is shown and -1 when there is none, or -1 before
// the canvas exists.
int CPictFrame::OpenImage(const std::string &path, int reset) {
    if (!m_wndPictView)
        return -1;
    const int rc = m_wndPictView->OpenImage(path, reset);
    m_wndPictView->setEnabled(true);
    update();
    return rc;
}

void CPictFrame::CloseImage() {
    if (m_wndPictView)
        m_wndPictView->CloseImage();
    update();
}

// The zoom buttons have no mouse position, so the centre of the canvas serves as the fixed point.
void CPictFrame::ZoomIn() {
    if (m_wndPictView)
        m_wndPictView->ZoomInAt(m_wndPictView->width() / 2, m_wndPictView->height() / 2);
    update();
}

void CPictFrame::ZoomOut() {
    if (m_wndPictView)
        m_wndPictView->ZoomOutAt(m_wndPictView->width() / 2, m_wndPictView->height() / 2);
    update();
}

void CPictFrame::FitToWindow() {
    if (m_wndPictView)
        m_wndPictView->FitToWindow();
    update();
}

void CPictFrame::SetCanvasMode(int mode) {
    if (m_wndPictView)
        m_wndPictView->SetMode(mode);
}

BOOL CPictFrame::HasImage() const { return m_wndPictView ? m_wndPictView->m_bImageShown : FALSE; }

void CPictFrame::SetSelection(const std::vector<DWORD> &fieldNumbers) {
    if (m_wndPictView)
        m_wndPictView->SetSelection(fieldNumbers);
}

void CPictFrame::ClearSelection() {
    if (m_wndPictView)
        m_wndPictView->ClearSelection();
}

void CPictFrame::ClearBand() {
    if (m_wndPictView)
        m_wndPictView->m_bBandShown = FALSE;
}

BOOL CPictFrame::IsBandShown() const { return m_wndPictView ? m_wndPictView->m_bBandShown : FALSE; }

// Points at the canvas's own rectangle, in image coordinates, so writing through it changes the
// band directly. Null before CreateChildren.
RECT *CPictFrame::GetBand() { return m_wndPictView ? &m_wndPictView->m_rcBand : nullptr; }

namespace {

// The field's rectangle and record, as the view holds them.
const CField *FieldOf(platform::MessageTarget *view, int number) {
    // The view writes its template pointer through the message's address argument. If it writes
    // nothing, tmpl stays null and no field is found.
    CTmpl *tmpl = nullptr;
    platform::SendMessage(view, UM_GETTEMPLATE, 0, platform::ToLParam(&tmpl));
    return tmpl ? FindFieldByNumber(number, *tmpl) : nullptr;
}

FieldAttrRec *RecordOf(platform::MessageTarget *view, int number) {
    return reinterpret_cast<FieldAttrRec *>(platform::SendMessage(view, UM_GETFIELDATTR, 0, LPARAM(number)));
}

} // namespace

int CPictFrame::InitialFontSize(int fieldNumber) {
    const CField *field = m_wndPictView ? FieldOf(m_pView, fieldNumber) : nullptr;
    if (!field)
        return 0;
    // A new field has no record yet: the size of the default face.
    int size = 0;
    m_wndPictView->InitialFontSize(field->rcField, size, nullptr, FW_NORMAL, false);
    return size;
}

void CPictFrame::AutoFitFontSize(int fieldNumber) {
    const CField *field = m_wndPictView ? FieldOf(m_pView, fieldNumber) : nullptr;
    FieldAttrRec *rec = field ? RecordOf(m_pView, fieldNumber) : nullptr;
    if (!rec)
        return;
    // The canvas works on a copy, so the record keeps its size when the fit reports failure.
    int size = rec->nFontSize;
    if (m_wndPictView->AutoFitFontSize(*rec, field->rcField, size, false, nullptr, -1))
        rec->nFontSize = size;
}
void CPictFrame::SetDividerMode(BOOL on, int subMode) {
    if (m_wndPictView)
        m_wndPictView->SetDividerMode(on, subMode);
}

int CPictFrame::GetDividerCells(std::vector<RECT> *cells) {
    // Without a canvas the result is 0 and the caller's vector is left as it was.
    return m_wndPictView ? m_wndPictView->GetDividerCells(cells, nullptr, nullptr) : 0;
}

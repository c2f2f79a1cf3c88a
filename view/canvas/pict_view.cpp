#include "view/canvas/pict_view.h"

#include <QPainter>

CPictView::CPictView(QWidget *parent, platform::MessageTarget *view, platform::MessageTarget *frame)
    : QWidget(parent), m_hWndView(view), m_pFrame(frame) {
    setObjectName(QStringLiteral("PictView"));
}
CPictView::~CPictView() = default;
int CPictView::OpenImage(const std::string &, int) { return 0; }
void CPictView::CloseImage() {}
void CPictView::Redraw(BOOL) {}
void CPictView::ZoomInAt(int, int) {}
void CPictView::ZoomOutAt(int, int) {}
void CPictView::SetZoomLevel(int) {}
void CPictView::FitToWindow() {}
void CPictView::RebuildZoomImage() {}
void CPictView::ScrollBy(int, int) {}
void CPictView::EnsureSelectionVisible() {}
int CPictView::GetZoomPercent() const { return 10000; }
void CPictView::GetVisibleImageRect(RECT *) const {}
void CPictView::SetSelection(const std::vector<DWORD> &) {}
void CPictView::ClearSelection() {}
double CPictView::Scale() const { return 1.0; }
LRESULT CPictView::OnMessage(UINT, WPARAM, LPARAM) { return 0; }
void CPictView::paintEvent(QPaintEvent *) {}
void CPictView::focusInEvent(QFocusEvent *) {}
void CPictView::focusOutEvent(QFocusEvent *) {}
void CPictView::DrawFieldLayer(QPainter &, const QRect &) {}
platform::MessageTarget *CPictView::FrameTarget() const { return m_pFrame; }

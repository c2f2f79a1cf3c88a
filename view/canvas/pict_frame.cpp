#include "view/canvas/pict_frame.h"

#include <QScrollBar>

CPictFrame::CPictFrame(QWidget *parent, platform::MessageTarget *view) : QWidget(parent), m_pView(view) {}
CPictFrame::~CPictFrame() = default;
void CPictFrame::CreateChildren() {
    if (!m_wndPictView)
        m_wndPictView = new CPictView(this, m_pView, this);
}
void CPictFrame::RecalcLayout() {}
void CPictFrame::Redraw() {}
int CPictFrame::OpenImage(const std::string &, int) { return 0; }
void CPictFrame::CloseImage() {}
void CPictFrame::ZoomIn() {}
void CPictFrame::ZoomOut() {}
void CPictFrame::FitToWindow() {}
void CPictFrame::SetCanvasMode(int) {}
BOOL CPictFrame::HasImage() const { return 0; }
void CPictFrame::SetSelection(const std::vector<DWORD> &) {}
void CPictFrame::ClearSelection() {}
void CPictFrame::ClearBand() {}
BOOL CPictFrame::IsBandShown() const { return 0; }
RECT *CPictFrame::GetBand() { return m_wndPictView ? &m_wndPictView->m_rcBand : nullptr; }
int CPictFrame::InitialFontSize(int) { return 0; }
void CPictFrame::AutoFitFontSize(int) {}
void CPictFrame::SetDividerMode(BOOL, int) {}
int CPictFrame::GetDividerCells(std::vector<RECT> *) { return 0; }
LRESULT CPictFrame::OnMessage(UINT, WPARAM, LPARAM) { return 0; }
void CPictFrame::OnVScroll(int, int) {}
void CPictFrame::OnHScroll(int, int) {}
void CPictFrame::paintEvent(QPaintEvent *) {}
void CPictFrame::resizeEvent(QResizeEvent *) {}
LRESULT CPictFrame::OnShowScrollBars(WPARAM) { return 0; }
void CPictFrame::OnSetScrollPos() {}
void CPictFrame::OnSetScrollRanges() {}
void CPictFrame::OnBarAction(bool, int) {}
int CPictFrame::ScrollAmount(QScrollBar *, int, int, int) const { return 0; }

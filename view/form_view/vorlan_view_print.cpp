// Printing: the print commands, the printer's metrics and the paper
// questions the canvas asks.
#include "view/form_view/vorlan_view.h"

#include "shell/vorlan_app.h"

void CVorlanView::OnFilePrint() {}
void CVorlanView::OnFilePrintPreview() {}
void CVorlanView::OnFilePrintDirect() {}
void CVorlanView::OnTestPrint() {}
void CVorlanView::ReadPrinterMetrics() {}

LRESULT CVorlanView::OnGetPrintMargins(LPARAM rect) {
    if (RECT *out = platform::FromLParam<RECT>(rect))
        *out = RECT{m_ptPrinterOffset.x, m_ptPrinterOffset.y, m_sizeUnprintable.cx, m_sizeUnprintable.cy};
    return 0;
}

LRESULT CVorlanView::OnGetPaperSize(LPARAM size) {
    if (int *out = platform::FromLParam<int>(size)) {
        out[0] = m_sizePaper.cx;
        out[1] = m_sizePaper.cy;
    }
    return 0;
}

LRESULT CVorlanView::OnGetPaperOffset(LPARAM offset) {
    if (int *out = platform::FromLParam<int>(offset)) {
        out[0] = m_nPaperOffsetX;
        out[1] = m_nPaperOffsetY;
    }
    return 0;
}

LRESULT CVorlanView::OnSetPaperOffset(WPARAM markModified, LPARAM offset) {
    if (const int *in = platform::FromLParam<const int>(offset)) {
        m_nPaperOffsetX = in[0];
        m_nPaperOffsetY = in[1];
    }
    if (markModified)
        if (CVorlanApp *app = AfxGetApp())
            app->m_bModified = TRUE;
    return 0;
}

// Field fonts, colours and field commands, and the display toggles of the
// canvas (zoom, fit, tools, sample text, printable area, attribute pane).
#include "view/form_view/vorlan_view.h"

#include "shell/vorlan_app.h"
#include "view/canvas/canvas_modes.h"
#include "view/record_printer.h"

void CVorlanView::OnFontGrow() {}
void CVorlanView::OnFontShrink() {}
void CVorlanView::OnFontAutoFit() {}
// Colours 32900..32915; 32916 (another colour) has none and does nothing.
void CVorlanView::OnTextColor(UINT) {}
void CVorlanView::OnFormatBold() {}
void CVorlanView::OnFormatItalic() {}
void CVorlanView::OnFieldMerge() {}
void CVorlanView::OnFieldOrder() {}
void CVorlanView::OnSelectAll() {}
void CVorlanView::OnResetFieldNames() {}
void CVorlanView::OnFixErrorFields() {}

void CVorlanView::OnZoomIn() {
    m_undo.Reset();
    m_wndPictFrame.ZoomIn();
}

void CVorlanView::OnZoomOut() {
    m_undo.Reset();
    m_wndPictFrame.ZoomOut();
}

void CVorlanView::OnFitWindow() {
    m_undo.Reset();
    m_wndPictFrame.FitToWindow();
}

void CVorlanView::OnZoomTool() {
    m_wToolFlags = WORD((m_wToolFlags ^ TOOL_ZOOM) & ~TOOL_SCROLL);
    if (!(m_wToolFlags & TOOL_ZOOM))
        ReopenEditor();
}

void CVorlanView::OnScrollTool() {
    if (CPictView *canvas = m_wndPictFrame.Canvas())
        canvas->setFocus(Qt::OtherFocusReason);
    m_wToolFlags = WORD((m_wToolFlags ^ TOOL_SCROLL) & ~TOOL_ZOOM);
    if (!(m_wToolFlags & TOOL_SCROLL))
        ReopenEditor();
}

void CVorlanView::OnCanvasFieldEdit() { m_wndPictFrame.SetCanvasMode(CANVAS_FRAME_EDIT); }

void CVorlanView::OnSampleText() {
    g_bSampleText = 1;
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnCheckToggle() { m_bCheckToggle = !m_bCheckToggle; }

void CVorlanView::OnViewPrintableArea() {
    if (CVorlanApp *app = AfxGetApp())
        app->m_env.bShowPrintArea = !app->m_env.bShowPrintArea;
    if (m_wndPictFrame.HasImage())
        m_wndPictFrame.OpenImage(m_strImageFile, 0);
}

void CVorlanView::OnViewAttrPanel() {
    CVorlanApp *app = AfxGetApp();
    SetMode(m_nMode, app && app->m_env.bAttrPanel ? 0 : 1);
}

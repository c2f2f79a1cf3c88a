#pragma once
// The scrolling container of the canvas: the canvas and its two scroll bars
// in a manual layout, the bars' ranges and thumbs kept in step with the
// canvas's scroll origin, and the view's display calls forwarded to it.
//
// Bar model: each bar's position is the canvas coordinate of the centre of
// the visible area; with canvas client size (w, h) and extent (W, H) the
// thumb is h/2 - origin.y - 1 over the range h/2 - 1 .. H - h/2 - 1.
#include "platform/message_target.h"
#include "platform/win_types.h"
#include "view/canvas/pict_view.h"

#include <QWidget>

#include <string>
#include <vector>

class QScrollBar;

class CPictFrame : public QWidget, public platform::MessageTarget {
public:
    CPictFrame(QWidget *parent, platform::MessageTarget *view);
    ~CPictFrame() override;

    // Creates the bars and the canvas; called once by the view's first update.
    void CreateChildren();
    void RecalcLayout();
    void Redraw();
    int OpenImage(const std::string &path, int reset);
    void CloseImage();
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();
    void SetCanvasMode(int mode);
    BOOL HasImage() const;
    void SetSelection(const std::vector<DWORD> &fieldNumbers);
    void ClearSelection();
    void ClearBand();
    BOOL IsBandShown() const;
    RECT *GetBand();
    CPictView *Canvas() { return m_wndPictView; }
    const CPictView *Canvas() const { return m_wndPictView; }

    // Font sizing belongs to later work; these two do nothing yet.
    int InitialFontSize(int fieldNumber);
    void AutoFitFontSize(int fieldNumber);
    // The canvas's divider state for splitting a field; leaving it drops
    // the dividers.
    void SetDividerMode(BOOL on, int subMode);
    // The cells the dividers cut the first selected field into, row by row.
    int GetDividerCells(std::vector<RECT> *cells);

    QScrollBar *VScrollBar() const { return m_wndVScroll; }
    QScrollBar *HScrollBar() const { return m_wndHScroll; }
    BOOL IsVScrollShown() const { return m_bVScrollShown; }
    BOOL IsHScrollShown() const { return m_bHScrollShown; }
    int VScrollWidth() const { return m_nVScrollWidth; }
    int HScrollHeight() const { return m_nHScrollHeight; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Scroll-bar actions, as the bars report them.
    enum ScrollCode { SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION,
                      SB_THUMBTRACK, SB_TOP, SB_BOTTOM, SB_ENDSCROLL };
    void OnVScroll(int code, int pos);
    void OnHScroll(int code, int pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    LRESULT OnShowScrollBars(WPARAM flags);
    void OnSetScrollPos();
    void OnSetScrollRanges();
    void OnBarAction(bool vertical, int action);
    int ScrollAmount(QScrollBar *bar, int code, int pos, int page) const;

    platform::MessageTarget *m_pView = nullptr;
    CPictView *m_wndPictView = nullptr;
    QScrollBar *m_wndVScroll = nullptr;
    BOOL m_bVScrollShown = 0;
    QScrollBar *m_wndHScroll = nullptr;
    BOOL m_bHScrollShown = 0;
    int m_nVScrollWidth = 0;
    int m_nHScrollHeight = 0;
};

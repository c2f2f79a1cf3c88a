/*
 * Keeps the wanted width of the right pane in m_cxRight and gives the left pane whatever remains.
 * The first layout, showing, hiding and dragging change m_cxRight; layoutPanes applies it, and a
 * resize applies it again once both panes are ready. SetPanes must come before the second ready
 * report, because that report sends a message to the view's target.
 */
#include "shell/frame/main_splitter.h"

#include "platform/messages.h"

#include <QResizeEvent>

#include <algorithm>

CMainSplitter::CMainSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("MainSplitter"));
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this](int, int) { onBarMoved(); });
}

void CMainSplitter::SetPanes(QWidget *view, platform::MessageTarget *viewTarget, QWidget *panel,
                             platform::MessageTarget *panelTarget) {
    // The order of adding fixes the indexes: view 0, panel 1. The stretch factors, setSizes and
    // handle(1) all rely on it.
    addWidget(view);
    addWidget(panel);
    m_viewTarget = viewTarget;
    m_panelTarget = panelTarget;
    setStretchFactor(0, 1);
    setStretchFactor(1, 0);
    panel->setMinimumWidth(0);
}

void CMainSplitter::SetPaneReady(int bit) {
    // Comparing the state before and after lets the start-up steps run once: bits 1 and 2 make 3,
    // and a repeated report returns early. The panel is sized before the view gets its mode
    // message.
    bool wasReady = bothReady();
    m_nReadyBits |= bit;
    if (wasReady || !bothReady())
        return;
    m_cxRight = count() > 1 ? kAttrPanelIdealWidth : 0;
    layoutPanes();
    platform::SendMessage(m_viewTarget, UM_SETMODE, 0, 0);
    if (m_onBothReady)
        m_onBothReady();
}

void CMainSplitter::HideAttrPane(BOOL allowDragging, BOOL remember) {
    setLocked(!allowDragging);
    // An already hidden panel stops here, so a second hide cannot overwrite the remembered width
    // with 0. The lock above still takes effect.
    if (m_cxRight == 0)
        return;
    if (remember)
        m_cxRemembered = m_cxRight;
    m_cxRight = 0;
    layoutPanes();
}

void CMainSplitter::ShowAttrPane(BOOL allowDragging, BOOL restore) {
    setLocked(!allowDragging);
    if (restore)
        m_cxRight = m_cxRemembered;
    else
        m_cxRight = m_cxRemembered = kAttrPanelIdealWidth;
    layoutPanes();
}

void CMainSplitter::setLocked(BOOL locked) {
    m_bLocked = locked;
    if (count() < 2)
        return;
    // A disabled handle gets no mouse presses, so the bar cannot be dragged;
    // it shows no split cursor either.
    QSplitterHandle *bar = QSplitter::handle(1);
    bar->setEnabled(!locked);
    bar->setCursor(locked ? Qt::ArrowCursor : Qt::SplitHCursor);
}

void CMainSplitter::layoutPanes() {
    if (count() < 2)
        return;
    int client = std::max(0, width() - gap());
    // With 995 pixels to share, a wanted 375 leaves 620 for the view; with only 295, the panel
    // gets 295 and the view 0. m_cxRight itself stays 375, so a wider window brings the full width
    // back.
    int right = std::clamp(m_cxRight, 0, client);
    // While this is set, onBarMoved ignores moves, so a layout is not mistaken for a drag.
    m_inLayout = true;
    setSizes({client - right, right});
    m_inLayout = false;
}

void CMainSplitter::DragBarTo(int leftWidth) {
    // moveSplitter emits splitterMoved, so this takes the same path through onBarMoved as the
    // mouse.
    moveSplitter(leftWidth, 1);
}

void CMainSplitter::onBarMoved() {
    if (m_inLayout || count() < 2)
        return;
    int client = std::max(0, width() - gap());
    int left = sizes().value(0);
    // The panel may be dragged narrower, down to nothing, never wider than its
    // ideal width.
    int right = std::clamp(client - left, 0, kAttrPanelIdealWidth);
    // With 995 to share, a bar at 700 stores 295 and stays put; a bar at 500 would give 495, so
    // 375 is stored and the bar goes back to 620.
    m_cxRight = right;
    if (client - left != right)
        layoutPanes();
}

void CMainSplitter::resizeEvent(QResizeEvent *event) {
    QSplitter::resizeEvent(event);
    if (event->size().width() > 0 && event->size().height() > 0 && bothReady() && count() > 1)
        layoutPanes(); // the panel keeps its width; the view takes the change
}

LRESULT CMainSplitter::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_SETATTRSELECTION:
    case UM_SETFIELDNAME:
    case UM_SETATTRLIST:
        return platform::SendMessage(m_panelTarget, msg, wParam, lParam);
    case UM_ATTRCHANGED:
    case UM_RESETATTRGROUP:
    case UM_GETATTRLIST:
    case UM_CHECKFORMULAREF:
    case UM_RESETTOOLS:
        return platform::SendMessage(m_viewTarget, msg, wParam, lParam);
    default:
        return 0;
    }
}

#include "shell/frame/stand_in_panes.h"

#include "platform/messages.h"
#include "shell/frame/main_splitter.h"
#include "view/commands/command_ids.h"

#include <QPalette>

CStandInFormView::CStandInFormView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormViewStandIn"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    setMinimumSize(200, 150);
}

LRESULT CStandInFormView::OnMessage(UINT msg, WPARAM, LPARAM) {
    return msg == UM_QUERYCLOSE ? 1 : 0;
}

bool CStandInFormView::OnViewCommand(UINT id) {
    if (id != ID_APP_EXIT)
        return false;
    window()->close();
    return true;
}

CommandState CStandInFormView::UpdateState(ViewStateRule rule) const {
    // Without a form only the commands that need nothing are available.
    switch (rule) {
    case ViewStateRule::NotBusy:
    case ViewStateRule::Import:
        return {true, false};
    default:
        return {};
    }
}

CStandInAttrPanel::CStandInAttrPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AttrPanelStandIn"));
}

QSize CStandInAttrPanel::sizeHint() const {
    return {kAttrPanelIdealWidth, 400};
}

FormViewParts CreateStandInFormView(QWidget *parent) {
    auto *view = new CStandInFormView(parent);
    return {view, view, view};
}

AttrPanelParts CreateStandInAttrPanel(QWidget *parent) {
    auto *panel = new CStandInAttrPanel(parent);
    return {panel, panel};
}

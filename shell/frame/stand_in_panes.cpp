/*
 * Makes an empty widget that suggests the attribute panel's ideal width, and returns that one
 * object for both parts of the result.
 */
#include "shell/frame/stand_in_panes.h"

#include "shell/frame/main_splitter.h"

#include <QPalette>

CStandInAttrPanel::CStandInAttrPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AttrPanelStandIn"));
}

QSize CStandInAttrPanel::sizeHint() const {
    return {kAttrPanelIdealWidth, 400};
}

AttrPanelParts CreateStandInAttrPanel(QWidget *parent) {
    auto *panel = new CStandInAttrPanel(parent);
    return {panel, panel};
}

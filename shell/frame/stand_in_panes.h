#pragma once
// A stand-in for the attribute panel until the real one is plugged in: an
// empty window of the panel's width that answers every message with 0.
#include "shell/frame/form_view_parts.h"

#include <QWidget>

class CStandInAttrPanel : public QWidget, public platform::MessageTarget {
  public:
    explicit CStandInAttrPanel(QWidget *parent = nullptr);
    LRESULT OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
    QSize sizeHint() const override;
};

AttrPanelParts CreateStandInAttrPanel(QWidget *parent);

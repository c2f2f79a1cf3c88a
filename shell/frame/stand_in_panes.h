#pragma once
// Stand-ins for the form view and the attribute panel until the real ones
// are plugged in: empty windows that answer every message with 0.
#include "shell/frame/form_view_parts.h"

#include <QWidget>

class CStandInFormView : public QWidget, public platform::MessageTarget, public ICommandView {
  public:
    explicit CStandInFormView(QWidget *parent = nullptr);
    // Getters answer 0 (no form); the window may always close.
    LRESULT OnMessage(UINT msg, WPARAM, LPARAM) override;
    int ExecuteCommand(UINT) override { return 0; }
    bool OnViewCommand(UINT id) override; // only the exit command
    CommandState UpdateState(ViewStateRule rule) const override;
};

class CStandInAttrPanel : public QWidget, public platform::MessageTarget {
  public:
    explicit CStandInAttrPanel(QWidget *parent = nullptr);
    LRESULT OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
    QSize sizeHint() const override;
};

FormViewParts CreateStandInFormView(QWidget *parent);
AttrPanelParts CreateStandInAttrPanel(QWidget *parent);

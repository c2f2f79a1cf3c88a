#pragma once
// What the main frame needs of the form view and the attribute panel: the
// widget, and how to reach it. The frame creates both through factories, so
// it can be built around stand-ins.
#include "platform/message_target.h"
#include "view/commands/command_state.h"

#include <functional>

class QWidget;

struct FormViewParts {
    QWidget *widget = nullptr;
    ICommandView *commands = nullptr;
    platform::MessageTarget *target = nullptr;
};
using FormViewFactory = std::function<FormViewParts(QWidget *parent)>;

struct AttrPanelParts {
    QWidget *widget = nullptr;
    platform::MessageTarget *target = nullptr;
};
using AttrPanelFactory = std::function<AttrPanelParts(QWidget *parent)>;

#pragma once
// Running the position-correction dialog for the form view, from the main
// frame's command or from the print dialog's button: the dialog starts with
// the view's correction; OK gives the view the new one and marks the form
// modified; every other way out (Cancel, the close box, a test print that
// left its offsets in the view) gives the view back the correction it had,
// unmarked, and has the display reloaded.
#include "platform/message_target.h"

#include <functional>

class QWidget;

// commands: where the dialog's test-print command goes (the frame's or the
// view's command entry). True when the dialog closed with OK.
bool RunPaperOffsetDialog(QWidget *parent, platform::MessageTarget *view,
                          std::function<void(unsigned)> commands);

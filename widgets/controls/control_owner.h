#pragma once
// How the program's own controls find whom to tell. A control is known by
// its dialog control id, kept as its object name so that tests and owners
// find it with findChild; it reports to an explicit target or, without one,
// to the nearest enclosing window that answers messages (its dialog or page,
// however deep the group boxes and layouts put it).
#include "platform/message_target.h"

#include <QString>

class QWidget;

namespace controls {

QString ControlName(int id);
void SetControlId(QWidget *control, int id);
// The id of a control named by SetControlId; 0 for any other widget.
int ControlId(const QWidget *control);

// The nearest ancestor of w (not w itself) that is a MessageTarget, or null.
platform::MessageTarget *FindOwnerTarget(const QWidget *w);

} // namespace controls

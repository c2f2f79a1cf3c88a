/*
 * Stores control ids as decimal object names and climbs the parent chain to find a message
 * receiver.
 */
#include "widgets/controls/control_owner.h"

#include <QWidget>

namespace controls {

QString ControlName(int id) {
    return QString::number(id);
}

void SetControlId(QWidget *control, int id) {
    control->setObjectName(ControlName(id));
}

int ControlId(const QWidget *control) {
    bool ok = false;
    // A name that is not a number, such as "group", leaves ok false, as does a null control.
    const int id = control ? control->objectName().toInt(&ok) : 0;
    return ok ? id : 0;
}

platform::MessageTarget *FindOwnerTarget(const QWidget *w) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *target = dynamic_cast<platform::MessageTarget *>(p))
            return target;
    return nullptr;
}

} // namespace controls

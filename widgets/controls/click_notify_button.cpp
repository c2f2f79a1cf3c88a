/*
 * Passes a check box's clicks on as messages, choosing the receiver anew at each click.
 */
#include "widgets/controls/click_notify_button.h"

#include "platform/messages.h"
#include "widgets/controls/control_owner.h"

CClickNotifyButton::CClickNotifyButton(int id, const QString &text, QWidget *parent)
    : QCheckBox(text, parent) {
    controls::SetControlId(this, id);
    // clicked, unlike toggled, is not emitted by setChecked, so filling the box from code reports
    // nothing.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

void CClickNotifyButton::OnClicked() {
    platform::MessageTarget *target = m_pTarget ? m_pTarget : controls::FindOwnerTarget(this);
    platform::SendMessage(target, UM_ATTRCHANGED, 0, controls::ControlId(this));
}

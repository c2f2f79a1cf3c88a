/*
 * Enter and loss of focus both report through PostValueEntered. m_bNotify is tested at these two
 * events and not in the post, so a direct call still reports while it is off.
 */
#include "widgets/controls/notify_edit.h"

#include "platform/messages.h"
#include "widgets/controls/control_owner.h"

#include <QKeyEvent>

bool IsEnterKey(const QKeyEvent *event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

CNotifyEdit::CNotifyEdit(int id, QWidget *parent) : QLineEdit(parent) {
    controls::SetControlId(this, id);
}

platform::MessageTarget *CNotifyEdit::NotifyTarget() const {
    return m_pTarget ? m_pTarget : controls::FindOwnerTarget(this);
}

void CNotifyEdit::PostValueEntered() {
    platform::PostMessage(NotifyTarget(), UM_VALUEENTERED, 0, controls::ControlId(this));
}

void CNotifyEdit::keyPressEvent(QKeyEvent *event) {
    if (IsEnterKey(event)) {
        // Accepted even while m_bNotify is off. QLineEdit does not see the key, so returnPressed
        // is not emitted.
        event->accept();
        if (m_bNotify)
            PostValueEntered();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CNotifyEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // A context menu of the edit itself is no leaving of the edit.
    if (m_bNotify && event->reason() != Qt::PopupFocusReason)
        PostValueEntered();
}

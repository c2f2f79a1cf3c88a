#pragma once
// An edit that tells its dialog when a value was entered: on Enter (which
// it keeps from the dialog, so Enter never closes it) and when it loses the
// focus it posts UM_VALUEENTERED (wParam 0, lParam its control id). The
// dialog reads, checks and corrects the text itself.
#include "platform/message_target.h"

#include <QLineEdit>

class CNotifyEdit : public QLineEdit {
  public:
    explicit CNotifyEdit(int id, QWidget *parent = nullptr);

    // Receiver of the reports; null = the enclosing dialog or page.
    platform::MessageTarget *m_pTarget = nullptr;
    // Off while the owner shows a message about this edit's value.
    bool m_bNotify = true;

    platform::MessageTarget *NotifyTarget() const;
    // Posts UM_VALUEENTERED to the target (whatever m_bNotify says).
    void PostValueEntered();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// Whether the key is Enter on either keyboard part.
bool IsEnterKey(const QKeyEvent *event);

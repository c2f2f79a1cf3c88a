#pragma once
// The modeless box of input-order editing: the next number to give, OK
// (keep the new order) and Cancel (restore). It only tells its owner, which
// destroys it.
#include "platform/message_target.h"

#include <QDialog>

class QLineEdit;

class CFieldOrderDlg : public QDialog {
public:
    explicit CFieldOrderDlg(QWidget *parent = nullptr);
    void SetStartNumber(int number);
    // The number box changed: an empty box or 0 is taken as 1 (the box is
    // then emptied) and sent to the owner.
    void OnValueEntered();
    QLineEdit *StartEdit() const { return m_edStart; }

    QLineEdit *m_edStart = nullptr;
    platform::MessageTarget *m_pOwner = nullptr;

protected:
    void accept() override;
    void reject() override;
};

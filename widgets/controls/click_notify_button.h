#pragma once
// A check box that reports each click by the user to its page as
// UM_ATTRCHANGED (wParam 0, lParam its control id) instead of a plain
// click notification, so that the page writes the change back at once.
#include "platform/message_target.h"

#include <QCheckBox>

class CClickNotifyButton : public QCheckBox {
  public:
    CClickNotifyButton(int id, const QString &text, QWidget *parent = nullptr);

    // Receiver of the reports; null = the enclosing page or dialog.
    platform::MessageTarget *m_pTarget = nullptr;

    void OnClicked();
};

#pragma once
// An edit that holds only digits and posts UM_VALUEENTERED (wParam 0, lParam
// its control id) after every change the user makes and on Enter. Digits
// only is a validator, so pasted and dropped text is filtered as typed text
// is; a refused key changes nothing and reports nothing.
#include "platform/message_target.h"

#include <QLineEdit>

class QValidator;

class CDigitEdit : public QLineEdit {
  public:
    explicit CDigitEdit(int id, QWidget *parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void postValueEntered();
};

// Accepts text of the digits 0 to 9 only (also the empty text).
QValidator *NewDigitValidator(QObject *parent);

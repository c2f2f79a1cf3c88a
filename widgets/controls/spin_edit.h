#pragma once
// Number edits with up-down arrows. CSpinEdit steps its integer within
// m_nMin..m_nMax (1..50 unless the owner sets another range) and reports
// like CNotifyEdit; CSpinDigitEdit also holds digits only and tells its
// owner of every key at once, so the owner corrects the text inside the
// key's handling.
#include "widgets/controls/notify_edit.h"
#include "widgets/controls/spin_button.h"

class CSpinEdit : public CNotifyEdit, public platform::MessageTarget {
  public:
    explicit CSpinEdit(int id, QWidget *parent = nullptr);

    void SetRange(int nMin, int nMax) {
        m_nMin = nMin;
        m_nMax = nMax;
    }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSpinUp();
    LRESULT OnSpinDown();

    // The text read as a signed integer: blanks, a sign, digits; 0 without
    // digits; held within the range of int instead of overflowing.
    static int ReadInteger(const QString &text);

    CSpinButton *m_spin = nullptr;
    int m_nMin = 1;
    int m_nMax = 50;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void showStep(int value);
};

class CSpinDigitEdit : public CSpinEdit {
  public:
    explicit CSpinDigitEdit(int id, QWidget *parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void sendValueEntered();
};

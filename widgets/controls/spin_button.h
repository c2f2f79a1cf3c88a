#pragma once
// The up-down arrows of a spin edit. The arrows never count themselves: each
// press sends the buddy UM_SPINUP or UM_SPINDOWN, and the buddy steps and
// limits the value in its own text.
#include "platform/message_target.h"

#include <QWidget>

class QToolButton;

constexpr int kSpinButtonId = 9998;

class CSpinButton : public QWidget {
  public:
    explicit CSpinButton(QWidget *parent = nullptr);

    // The window stepped by the arrows; null = the enclosing edit.
    void SetBuddy(platform::MessageTarget *buddy) { m_pBuddy = buddy; }
    platform::MessageTarget *GetBuddy() const;

    // What a press of an arrow does (delta > 0: up).
    void OnDeltaPos(int delta);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

  private:
    platform::MessageTarget *m_pBuddy = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
};

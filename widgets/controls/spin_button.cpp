/*
 * Two stacked arrow buttons whose clicks meet in OnDeltaPos, which sends the buddy one of two
 * messages. The buddy is resolved at each click, so SetBuddy takes effect from the next one.
 */
#include "widgets/controls/spin_button.h"

#include "platform/messages.h"
#include "widgets/controls/control_owner.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *NewArrow(Qt::ArrowType arrow, const char *name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    // A held arrow keeps emitting clicked, so the value goes on stepping until release.
    button->setAutoRepeat(true);
    // The edit keeps the focus: clicking an arrow is no leaving of the edit.
    button->setFocusPolicy(Qt::NoFocus);
    // Both buttons expand, so they share the height the edit gives them.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

} // namespace

CSpinButton::CSpinButton(QWidget *parent) : QWidget(parent) {
    controls::SetControlId(this, kSpinButtonId);
    m_up = NewArrow(Qt::UpArrow, "spinUp", this);
    m_down = NewArrow(Qt::DownArrow, "spinDown", this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { OnDeltaPos(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { OnDeltaPos(-1); });
}

platform::MessageTarget *CSpinButton::GetBuddy() const {
    return m_pBuddy ? m_pBuddy : controls::FindOwnerTarget(this);
}

// Only the sign of delta counts: 5 sends a single UM_SPINUP, just as 1 does.
void CSpinButton::OnDeltaPos(int delta) {
    platform::SendMessage(GetBuddy(), delta > 0 ? UM_SPINUP : UM_SPINDOWN);
}

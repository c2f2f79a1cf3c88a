/*
 * The edit is the buddy of its own arrows: their messages return through OnMessage, which steps
 * the number read from the text, writes it back and reports it. The text is the only store of the
 * value. The range limits steps alone; typed numbers are left to the owner.
 */
#include "widgets/controls/spin_edit.h"

#include "platform/messages.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/digit_edit.h"

#include <QKeyEvent>

#include <algorithm>
#include <climits>

namespace {
constexpr int kSpinWidth = 16;
} // namespace

CSpinEdit::CSpinEdit(int id, QWidget *parent) : CNotifyEdit(id, parent) {
    m_spin = new CSpinButton(this);
    m_spin->SetBuddy(this);
    // Keeps the text from running under the arrows, which lie over the edit.
    setTextMargins(0, 0, kSpinWidth, 0);
}

void CSpinEdit::resizeEvent(QResizeEvent *event) {
    CNotifyEdit::resizeEvent(event);
    m_spin->setGeometry(width() - kSpinWidth - 1, 1, kSpinWidth, height() - 2);
}

int CSpinEdit::ReadInteger(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QChar(' ') || text[i] == QChar('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QChar('-') || text[i] == QChar('+')))
        negative = text[i++] == QChar('-');
    long long value = 0;
    // Capping at INT_MAX + 1 stops long inputs from overflowing, yet lets "-2147483648" be read in
    // full; without the sign, the clamp below makes it 2147483647.
    for (; i < text.size() && text[i] >= QChar('0') && text[i] <= QChar('9'); ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL + INT_MAX);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

LRESULT CSpinEdit::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case UM_SPINUP:
        return OnSpinUp();
    case UM_SPINDOWN:
        return OnSpinDown();
    default:
        return 0;
    }
}

LRESULT CSpinEdit::OnSpinUp() {
    // Widened before adding, as INT_MAX + 1 would overflow an int. With 1..50, "99" steps to 50
    // and empty text, read as 0, to 1.
    const long long next = static_cast<long long>(ReadInteger(text())) + 1;
    showStep(next >= m_nMax ? m_nMax : static_cast<int>(next));
    return 1;
}

LRESULT CSpinEdit::OnSpinDown() {
    const long long next = static_cast<long long>(ReadInteger(text())) - 1;
    showStep(next < m_nMin ? m_nMin : static_cast<int>(next));
    return 1;
}

void CSpinEdit::showStep(int value) {
    // setText does not emit textEdited, so CSpinDigitEdit does not report the step a second time.
    setText(QString::number(value));
    selectAll();
    // Reported whatever m_bNotify says: the arrows are a deliberate entry.
    PostValueEntered();
}

CSpinDigitEdit::CSpinDigitEdit(int id, QWidget *parent) : CSpinEdit(id, parent) {
    setValidator(NewDigitValidator(this));
    connect(this, &QLineEdit::textEdited, this, [this] { sendValueEntered(); });
}

// Does not test m_bNotify, so changes by key are reported even while it is off.
void CSpinDigitEdit::sendValueEntered() {
    platform::SendMessage(NotifyTarget(), UM_VALUEENTERED, 0, controls::ControlId(this));
}

void CSpinDigitEdit::keyPressEvent(QKeyEvent *event) {
    if (IsEnterKey(event)) {
        event->accept();
        sendValueEntered();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

/*
 * Gives the attribute pages their common behaviour: a check box that can stand for mixed values,
 * change marks passed up by message, and Tab handling at both ends of a page. A change goes
 * through Changed(), which must set the masks before it sends UM_ATTRCHANGED, because the tab
 * control applies the marked members while it handles that message. Focus comes in through
 * OnMessage() and goes out through focusNextPrevChild().
 */
#include "shell/panel/attr_page.h"

#include "platform/messages.h"
#include "widgets/controls/control_owner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

void CAttrCheckBox::SetValue(bool checked) {
    setTristate(false);
    setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CAttrCheckBox::SetMixed() {
    setTristate(true);
    setCheckState(Qt::PartiallyChecked);
}

void CAttrCheckBox::nextCheckState() {
    if (!isTristate()) {
        QCheckBox::nextCheckState();
        return;
    }
    switch (checkState()) {
    case Qt::PartiallyChecked: setCheckState(Qt::Unchecked); break;
    case Qt::Unchecked: setCheckState(Qt::Checked); break;
    case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
    }
}

CAttrPage::CAttrPage(QWidget *parent) : QWidget(parent) {}

LRESULT CAttrPage::OnMessage(UINT msg, WPARAM, LPARAM) {
    QWidget *target = nullptr;
    if (msg == UM_FOCUSFIRSTCTRL)
        target = FirstControl();
    else if (msg == UM_FOCUSLASTCTRL)
        target = LastControl();
    else
        return 0;
    if (target)
        target->setFocus(msg == UM_FOCUSFIRSTCTRL ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Answers 1 even when the page has no control to focus; 0 means the message is not one of
    // these two.
    return 1;
}

LRESULT CAttrPage::SendToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::SendMessage(controls::FindOwnerTarget(this), msg, wParam, lParam);
}

LRESULT CAttrPage::Changed(int bit, int id) {
    m_nMask |= bit;
    m_nTouched |= bit;
    return SendToParent(UM_ATTRCHANGED, 0, id);
}

bool CAttrPage::Contains(const QWidget *outer, const QWidget *w) {
    return outer && w && (outer == w || outer->isAncestorOf(w));
}

// Compares with Contains() because the focus may sit on a child of the first or last control.
// Between the two ends Qt's own order applies.
bool CAttrPage::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    if (next && Contains(LastControl(), focus)) {
        // The page's grandparent is its host (the panel or the defaults dialog).
        QWidget *tab = parentWidget();
        platform::SendMessage(controls::FindOwnerTarget(tab), UM_TABOUTOFPAGE);
        return true;
    }
    if (!next && Contains(FirstControl(), focus)) {
        if (QWidget *tab = parentWidget())
            if (QWidget *strip = tab->focusProxy() ? tab->focusProxy() : tab) {
                strip->setFocus(Qt::BacktabFocusReason);
                return true;
            }
    }
    return QWidget::focusNextPrevChild(next);
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// the buttons are set; without that, -1 could not clear the group.
void SetRadioValue(QButtonGroup *group, int value) {
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(group->id(b) == value);
    group->setExclusive(true);
}

int RadioValue(const QButtonGroup *group) { return group->checkedId(); }

QRadioButton *NewRadio(int id, const char *utf8Text, QWidget *parent) {
    auto *radio = new QRadioButton(Tr8(utf8Text), parent);
    controls::SetControlId(radio, id);
    return radio;
}

QAbstractButton *NewResetButton(QWidget *parent) {
    auto *button = new QPushButton(Tr8("初期値に戻す"), parent);
    controls::SetControlId(button, 1006);
    // In a dialog an auto-default button can be pressed by Enter, which would reset values by
    // accident.
    button->setAutoDefault(false);
    return button;
}

QString Tr8(const char *utf8) { return QString::fromUtf8(utf8); }

/*
 * Shows seven output rules of the selected fields, five as three-way radio groups and two as check
 * boxes, and writes the user's changes back into the records. LoadFromSelection clears the m_nMask
 * bit of a rule on which the selected records differ and shows that rule as undecided. A click
 * reaches Changed through onRadioClicked, or for the check boxes through UM_ATTRCHANGED, and both
 * paths are shut while m_bReady is 0. ApplyToSelection then writes just the rules whose bit is set
 * in both m_nTouched and m_nMask, so differing values survive until the user picks one.
 */
#include "shell/panel/field_control_page.h"

#include "platform/messages.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Two numberings run side by side. The control ids count up from firstId, while the ids inside the
// group are 0, 1 and 2, the values stored in the records. With firstId 1036 the third radio has
// control id 1038 and value 2.
QButtonGroup *NewGroup(QObject *owner, QWidget *parent, QBoxLayout *row, int firstId, const char *a, const char *b,
                       const char *c) {
    auto *group = new QButtonGroup(owner);
    const char *texts[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        QRadioButton *radio = NewRadio(firstId + i, texts[i], parent);
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch();
    return group;
}

} // namespace

CFieldControlPage::CFieldControlPage(QWidget *parent) : CAttrPage(parent) {
    auto *grpControl = new QGroupBox(Tr8("フィールド制御"), this);
    auto *grid = new QGridLayout(grpControl);
    auto *yenRow = new QHBoxLayout;
    auto *commaRow = new QHBoxLayout;
    auto *trimRow = new QHBoxLayout;
    grid->addWidget(new QLabel(Tr8("￥（円マーク）"), grpControl), 0, 0);
    grid->addLayout(yenRow, 0, 1);
    grid->addWidget(new QLabel(Tr8("カンマ"), grpControl), 1, 0);
    grid->addLayout(commaRow, 1, 1);
    grid->addWidget(new QLabel(Tr8("空白削除"), grpControl), 2, 0);
    grid->addLayout(trimRow, 2, 1);
    grid->setColumnStretch(1, 1);
    // Each radio row is a widget of its own so that its buttons exclude
    // each other and nothing else.
    auto rowBox = [grpControl](QHBoxLayout *row) {
        auto *box = new QWidget(grpControl);
        auto *inner = new QHBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        row->addWidget(box);
        return inner;
    };
    // The inner layout is installed on the box, so its parentWidget() is that box and the radios
    // become its children. FirstControl and LastControl rely on this when they go from a radio
    // back to its row.
    QHBoxLayout *yen = rowBox(yenRow);
    m_grpYen = NewGroup(this, yen->parentWidget(), yen, 1033, "そのまま", "挿入", "削除");
    QHBoxLayout *comma = rowBox(commaRow);
    m_grpComma = NewGroup(this, comma->parentWidget(), comma, 1036, "そのまま", "挿入", "削除");
    m_btnTrimLead = new CAttrCheckBox(1031, Tr8("文字列の前"), grpControl);
    m_btnTrimTrail = new CAttrCheckBox(1032, Tr8("文字列の後"), grpControl);
    trimRow->addWidget(m_btnTrimLead);
    trimRow->addWidget(m_btnTrimTrail);
    trimRow->addStretch();

    auto *grpConvert = new QGroupBox(Tr8("文字種の変換"), this);
    auto *convert = new QVBoxLayout(grpConvert);
    // Returns the row layout, whose parentWidget() is the new titled box. As with rowBox, the
    // radios must be created with that box as parent.
    auto subGroup = [grpConvert, convert](const char *title) {
        auto *box = new QGroupBox(Tr8(title), grpConvert);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(6, 2, 6, 2);
        convert->addWidget(box);
        return row;
    };
    QHBoxLayout *kana = subGroup("かな");
    m_grpKana = NewGroup(this, kana->parentWidget(), kana, 1100, "変換しない", "カタカナ", "ひらがな");
    QHBoxLayout *numeral = subGroup("数字");
    m_grpNumeral = NewGroup(this, numeral->parentWidget(), numeral, 1103, "変換しない", "算用数字", "漢数字");
    QHBoxLayout *width = subGroup("全角／半角");
    m_grpWidth = NewGroup(this, width->parentWidget(), width, 1106, "変換しない", "全角", "半角");

    m_btnReset = NewResetButton(this);
    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch();
    resetRow->addWidget(m_btnReset);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(grpControl);
    page->addWidget(grpConvert);
    page->addLayout(resetRow);
    page->addStretch();

    // Ties each group to its mask bit and first control id. The ids must match those passed to
    // NewGroup above, since onRadioClicked computes the clicked radio's control id from them.
    const struct {
        QButtonGroup *group;
        int bit;
        int firstId;
    } groups[] = {{m_grpYen, kCtlYen, 1033},
                  {m_grpComma, kCtlComma, 1036},
                  {m_grpKana, kCtlKana, 1100},
                  {m_grpNumeral, kCtlNumeral, 1103},
                  {m_grpWidth, kCtlWidth, 1106}};
    // The lambda holds a copy of the table entry, because the table is gone once the constructor
    // returns. idClicked comes from user clicks and not from setting a radio in code, so filling
    // the groups does not raise it.
    for (const auto &g : groups)
        connect(g.group, &QButtonGroup::idClicked, this,
                [this, g](int value) { onRadioClicked(g.group, g.bit, g.firstId, value); });
    // The 2 names this page's attribute group to the receiver; the font page sends the same
    // message with 1.
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { SendToParent(UM_RESETATTRGROUP, 2, 0); });
}

// Reads m_bInPanel, so that flag must be settled before this call. Outside the panel the button is
// disabled as well as hidden, and LastControl then passes over it.
void CFieldControlPage::OnCreatePage() {
    m_btnReset->setEnabled(m_bInPanel);
    m_btnReset->setVisible(m_bInPanel);
}

QWidget *CFieldControlPage::FirstControl() const { return m_grpYen->button(0)->parentWidget(); }

// isVisibleTo(this) asks whether the button would show if the page did, so the answer also holds
// while the page itself is hidden. Without the button, the row of the width group is the last
// stop.
QWidget *CFieldControlPage::LastControl() const {
    if (m_btnReset->isEnabled() && m_btnReset->isVisibleTo(const_cast<CFieldControlPage *>(this)))
        return m_btnReset;
    return m_grpWidth->button(0)->parentWidget();
}

// Answers 1 once the focus has been placed. The row boxes returned by FirstControl and LastControl
// are plain containers, so the focus has to be given to a radio inside them here.
LRESULT CFieldControlPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_FOCUSFIRSTCTRL:
    case UM_FOCUSLASTCTRL: {
        QButtonGroup *group = msg == UM_FOCUSFIRSTCTRL ? m_grpYen : m_grpWidth;
        if (msg == UM_FOCUSLASTCTRL && LastControl() == m_btnReset) {
            m_btnReset->setFocus(Qt::BacktabFocusReason);
            return 1;
        }
        // A group with mixed values has no checked radio; the focus then goes to its first one,
        // without checking it.
        QAbstractButton *b = group->checkedButton() ? group->checkedButton() : group->button(0);
        b->setFocus(Qt::TabFocusReason);
        return 1;
    }
    case UM_ATTRCHANGED:
        if (!m_bReady)
            return 0;
        // lParam carries the id of the check box that changed: 1031 for leading blanks, 1032 for
        // trailing ones. Other ids are ignored.
        if (lParam == 1031 || lParam == 1032)
            Changed(lParam == 1031 ? kCtlTrimLead : kCtlTrimTrail, int(lParam));
        return 0;
    default:
        return CAttrPage::OnMessage(msg, wParam, lParam);
    }
}

// Changed receives the control id of the clicked radio, not its value: the comma group with value
// 2 gives 1036 + 2 = 1038.
void CFieldControlPage::onRadioClicked(QButtonGroup *group, int bit, int firstId, int value) {
    if (!m_bReady)
        return;
    if (RadioValue(group) < 0)
        return;
    Changed(bit, firstId + value);
}

// An empty selection leaves controls, mask and touched bits as they were. Otherwise the first
// record is the model against which the others are compared, and a rule stays in the mask if all
// of them agree with it.
void CFieldControlPage::LoadFromSelection(const AttrRecs &sel) {
    if (sel.empty())
        return;
    // Held at 0 until the controls are filled, so that a change notice raised by the filling is
    // not taken for a user's edit.
    m_bReady = 0;
    // 0x7F is all seven kCtl bits. If two records differ in the yen mode alone, the mask ends as
    // 0x7F & ~0x01 = 0x7E.
    m_nMask = 0x7F;
    m_nTouched = 0;
    const FieldAttrRec &a = *sel.front();
    for (const FieldAttrRec *r : sel) {
        if (r->nYenMode != a.nYenMode)
            m_nMask &= ~kCtlYen;
        if (r->nCommaMode != a.nCommaMode)
            m_nMask &= ~kCtlComma;
        // The XOR leaves set just the bits in which the two records differ, so leading and
        // trailing are judged separately and other bits of wTrim have no say.
        if ((r->wTrim ^ a.wTrim) & ATTR_TRIM_LEADING)
            m_nMask &= ~kCtlTrimLead;
        if ((r->wTrim ^ a.wTrim) & ATTR_TRIM_TRAILING)
            m_nMask &= ~kCtlTrimTrail;
        if (r->nKanaMode != a.nKanaMode)
            m_nMask &= ~kCtlKana;
        if (r->nNumeralMode != a.nNumeralMode)
            m_nMask &= ~kCtlNumeral;
        if (r->nWidthMode != a.nWidthMode)
            m_nMask &= ~kCtlWidth;
    }
    // -1 stands for a mixed group. RadioValue below 0 is likewise read as "no choice" in
    // onRadioClicked and ApplyToSelection.
    SetRadioValue(m_grpYen, (m_nMask & kCtlYen) ? a.nYenMode : -1);
    SetRadioValue(m_grpComma, (m_nMask & kCtlComma) ? a.nCommaMode : -1);
    SetRadioValue(m_grpKana, (m_nMask & kCtlKana) ? a.nKanaMode : -1);
    SetRadioValue(m_grpNumeral, (m_nMask & kCtlNumeral) ? a.nNumeralMode : -1);
    SetRadioValue(m_grpWidth, (m_nMask & kCtlWidth) ? a.nWidthMode : -1);
    if (m_nMask & kCtlTrimLead)
        m_btnTrimLead->SetValue(a.wTrim & ATTR_TRIM_LEADING);
    else
        m_btnTrimLead->SetMixed();
    if (m_nMask & kCtlTrimTrail)
        m_btnTrimTrail->SetValue(a.wTrim & ATTR_TRIM_TRAILING);
    else
        m_btnTrimTrail->SetMixed();
    m_bReady = 1;
}

// The controls are read once, before the loop, so every record in the selection gets the same
// values.
void CFieldControlPage::ApplyToSelection(const AttrRecs &sel) {
    const int touched = m_nTouched & m_nMask;
    const int yen = RadioValue(m_grpYen), comma = RadioValue(m_grpComma), kana = RadioValue(m_grpKana);
    const int numeral = RadioValue(m_grpNumeral), width = RadioValue(m_grpWidth);
    // An indeterminate box counts as not checked.
    const bool lead = m_btnTrimLead->checkState() == Qt::Checked;
    const bool trail = m_btnTrimTrail->checkState() == Qt::Checked;
    // Both conditions matter: an untouched rule keeps each record's own value, and the -1 of a
    // group without a checked radio must not be stored as a mode.
    auto put = [touched](int bit, int value, int16_t &member) {
        if ((touched & bit) && value >= 0)
            member = int16_t(value);
    };
    for (FieldAttrRec *r : sel) {
        put(kCtlYen, yen, r->nYenMode);
        put(kCtlComma, comma, r->nCommaMode);
        put(kCtlKana, kana, r->nKanaMode);
        put(kCtlNumeral, numeral, r->nNumeralMode);
        put(kCtlWidth, width, r->nWidthMode);
        // Sets or clears one flag and keeps the other bits of wTrim, so changing the leading rule
        // does not disturb the trailing one.
        if (touched & kCtlTrimLead)
            r->wTrim = lead ? WORD(r->wTrim | ATTR_TRIM_LEADING) : WORD(r->wTrim & ~ATTR_TRIM_LEADING);
        if (touched & kCtlTrimTrail)
            r->wTrim = trail ? WORD(r->wTrim | ATTR_TRIM_TRAILING) : WORD(r->wTrim & ~ATTR_TRIM_TRAILING);
    }
}

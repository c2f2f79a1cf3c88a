/*
 * Edits writing direction, alignment and the digit and line counts of several field records
 * together. LoadFromSelection keeps in m_nMask the members the records share, the handlers mark
 * edits in m_nTouched, and ApplyToSelection writes the members found in both. The choices depend
 * on each other: UpdateControls reads the radio buttons and check boxes, moves an alignment that
 * is not allowed to one that is, and refills both lists. Handlers therefore call it first, then
 * takeShownAlignments, which marks alignments moved this way, and only then notify the parent.
 */
#include "shell/panel/layout_page.h"

#include "platform/messages.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/spin_edit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The position is the stored alignment code: 0 to 2 run from left or top through centre to right
// or bottom, and 3 is even spacing. Both tables must keep this order, since UpdateControls works
// with the same codes for either axis.
const char *const kAlignHNames[] = {"左揃え", "中央揃え", "右揃え", "均等"};
const char *const kAlignVNames[] = {"上揃え", "中央揃え", "下揃え", "均等"};

} // namespace

// A code outside 0 to 3, such as -1 for mixed, gives an empty string.
QString AlignHName(int code) { return code >= 0 && code < 4 ? Tr8(kAlignHNames[code]) : QString(); }
QString AlignVName(int code) { return code >= 0 && code < 4 ? Tr8(kAlignVNames[code]) : QString(); }

CLayoutPage::CLayoutPage(QWidget *parent) : CAttrPage(parent) {
    auto *grpDir = new QGroupBox(Tr8("文字の方向"), this);
    auto *rbH = NewRadio(1019, "横書き", grpDir);
    auto *rbV = NewRadio(1020, "縦書き", grpDir);
    m_grpDirection = new QButtonGroup(this);
    // The group ids are the values of m_nDirection: 0 for horizontal and 1 for vertical writing.
    // Mixed directions are -1, which has no button.
    m_grpDirection->addButton(rbH, 0);
    m_grpDirection->addButton(rbV, 1);
    auto *dirRow = new QHBoxLayout(grpDir);
    dirRow->addWidget(rbH);
    dirRow->addWidget(rbV);
    dirRow->addStretch();

    auto *grpAlign = new QGroupBox(Tr8("文字の配置"), this);
    auto *lblH = new QLabel(Tr8("横位置"), grpAlign);
    controls::SetControlId(lblH, 1086);
    m_cbAlignH = new QComboBox(grpAlign);
    controls::SetControlId(m_cbAlignH, 1096);
    auto *lblV = new QLabel(Tr8("縦位置"), grpAlign);
    controls::SetControlId(lblV, 1085);
    m_cbAlignV = new QComboBox(grpAlign);
    controls::SetControlId(m_cbAlignV, 1097);
    auto *alignGrid = new QGridLayout(grpAlign);
    alignGrid->addWidget(lblH, 0, 0);
    alignGrid->addWidget(m_cbAlignH, 0, 1);
    alignGrid->addWidget(lblV, 1, 0);
    alignGrid->addWidget(m_cbAlignV, 1, 1);
    alignGrid->setColumnStretch(1, 1);

    auto *grpCount = new QGroupBox(Tr8("文字間と改行"), this);
    m_btnDigitCount = new CAttrCheckBox(1021, Tr8("文字の桁数を指定する"), grpCount);
    m_edDigitCount = new CSpinDigitEdit(1022, grpCount);
    m_btnLineCount = new CAttrCheckBox(1025, Tr8("行数を指定する"), grpCount);
    m_edLineCount = new CSpinDigitEdit(1026, grpCount);
    for (CSpinDigitEdit *ed : {m_edDigitCount, m_edLineCount}) {
        ed->setAlignment(Qt::AlignRight);
        ed->setFixedWidth(72);
    }
    auto *countGrid = new QGridLayout(grpCount);
    countGrid->addWidget(m_btnDigitCount, 0, 0);
    countGrid->addWidget(m_edDigitCount, 0, 1);
    countGrid->addWidget(m_btnLineCount, 1, 0);
    countGrid->addWidget(m_edLineCount, 1, 1);
    countGrid->setColumnStretch(0, 1);

    m_btnReset = NewResetButton(this);
    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch();
    resetRow->addWidget(m_btnReset);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(grpDir);
    page->addWidget(grpAlign);
    page->addWidget(grpCount);
    page->addLayout(resetRow);
    page->addStretch();

    connect(m_grpDirection, &QButtonGroup::idClicked, this, [this](int id) { onDirectionClicked(id); });
    // activated reports only the user's choice, so the refilling in UpdateControls does not call
    // onAlignChosen again.
    connect(m_cbAlignH, &QComboBox::activated, this, [this] { onAlignChosen(true); });
    connect(m_cbAlignV, &QComboBox::activated, this, [this] { onAlignChosen(false); });
    // The page resets nothing itself; it asks the parent to do so.
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { SendToParent(UM_RESETATTRGROUP, 0, 0); });
    UpdateControls();
}

void CLayoutPage::OnCreatePage() {
    m_btnReset->setEnabled(m_bInPanel);
    m_btnReset->setVisible(m_bInPanel);
}

// Returns the group box around the radio buttons, not a button; both have the same parent, so the
// choice of index does not alter the result.
QWidget *CLayoutPage::FirstControl() const {
    return m_grpDirection->button(m_nDirection == 0 ? 0 : 1)->parentWidget();
}

QWidget *CLayoutPage::LastControl() const {
    // isVisibleTo asks whether the button would show if the page did, so the answer also holds
    // while the page itself is hidden.
    if (m_btnReset->isEnabled() && m_btnReset->isVisibleTo(const_cast<CLayoutPage *>(this)))
        return m_btnReset;
    return m_btnLineCount->isChecked() ? static_cast<QWidget *>(m_edLineCount) : m_btnLineCount;
}

LRESULT CLayoutPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Focus goes to the button of the current direction; mixed directions use the vertical one.
    case UM_FOCUSFIRSTCTRL:
        m_grpDirection->button(m_nDirection == 0 ? 0 : 1)->setFocus(Qt::TabFocusReason);
        return 1;
    case UM_ATTRCHANGED: {
        UpdateControls();
        if (!m_bReady)
            return 0;
        // Only the two check boxes are handled here; a notice from another control has refreshed
        // the page and ends without a mark.
        const int bit = lParam == 1025 ? kLayoutLineCheck : lParam == 1021 ? kLayoutDigitCheck : 0;
        if (!bit)
            return 0;
        // A mixed box that was clicked has a value now.
        CAttrCheckBox *box = lParam == 1025 ? m_btnLineCount : m_btnDigitCount;
        box->SetValue(box->checkState() == Qt::Checked);
        // Run again because the enabling and the alignment lists depend on the value the box has
        // just been given.
        UpdateControls();
        // Must come before Changed, so that an alignment moved by the box is marked when the
        // change is reported. For horizontal writing with a shared centre alignment, switching the
        // digit count on moves code 1 to 0, and that 0 has to be written too.
        takeShownAlignments();
        return Changed(bit, int(lParam));
    }
    case UM_VALUEENTERED:
        return onValueEntered(int(lParam));
    default:
        return CAttrPage::OnMessage(msg, wParam, lParam);
    }
}

void CLayoutPage::onDirectionClicked(int id) {
    UpdateControls();
    if (!m_bReady)
        return;
    takeShownAlignments();
    Changed(kLayoutDirection, id == 0 ? 1019 : 1020);
}

// Stores the code of the entry picked and marks it as edited.
void CLayoutPage::onAlignChosen(bool horizontal) {
    QComboBox *combo = horizontal ? m_cbAlignH : m_cbAlignV;
    const QString text = combo->currentText();
    int code = -1;
    // The code is found by name because the list may be shortened and its index is then not the
    // code: with a digit count the list holds left and right, and right has index 1 but code 2.
    for (int i = 0; i < 4; ++i)
        if (!text.isEmpty() && text == (horizontal ? AlignHName(i) : AlignVName(i)))
            code = i;
    (horizontal ? m_nAlignH : m_nAlignV) = code;
    UpdateControls();
    if (!m_bReady)
        return;
    if (code >= 0) {
        // Picking an entry gives a mixed member one value, so its mask bit is set as well; without
        // it ApplyToSelection would skip the member.
        m_nMask |= horizontal ? kLayoutAlignH : kLayoutAlignV;
        m_nTouched |= horizontal ? kLayoutAlignH : kLayoutAlignV;
    }
    takeShownAlignments();
    SendToParent(UM_ATTRCHANGED, 0, horizontal ? 1096 : 1097);
}

// Marks alignments that UpdateControls moved away from the loaded value, so that the records
// receive what the page shows.
void CLayoutPage::takeShownAlignments() {
    // Only a member the records share can be shown "otherwise"; a mixed one
    // stays untouched until the user picks an entry.
    if ((m_nMask & kLayoutAlignH) && m_nAlignH >= 0 && m_nAlignH != m_nLoadedAlignH)
        m_nTouched |= kLayoutAlignH;
    if ((m_nMask & kLayoutAlignV) && m_nAlignV >= 0 && m_nAlignV != m_nLoadedAlignV)
        m_nTouched |= kLayoutAlignV;
}

// Corrects an entered digit or line count to 1 to 50, then reports it: 0 becomes 1 and 75 becomes
// 50. The corrected number goes back into the box because ApplyToSelection reads it from there.
LRESULT CLayoutPage::onValueEntered(int id) {
    if (id != 1022 && id != 1026)
        return 0;
    CSpinDigitEdit *ed = id == 1022 ? m_edDigitCount : m_edLineCount;
    const int bit = id == 1022 ? kLayoutDigits : kLayoutLines;
    // A mixed box left empty was passed through, not changed: it writes
    // nothing, or every selected field would get the correction to 1.
    if (!(m_nMask & bit) && ed->text().trimmed().isEmpty())
        return 0;
    const int value = CSpinEdit::ReadInteger(ed->text());
    if (value <= 0)
        ed->setText(QStringLiteral("1"));
    else if (value > 50)
        ed->setText(QStringLiteral("50"));
    if (m_bReady)
        Changed(bit, id);
    return 0;
}

// Rebuilds a list from the allowed codes and selects the given one. A code that is not among them,
// such as -1, leaves the box blank; the final call is needed because adding the first item selects
// it.
void CLayoutPage::fillAlign(QComboBox *combo, const int *codes, int count, bool horizontal, int code) {
    combo->clear();
    int selected = -1;
    for (int i = 0; i < count; ++i) {
        combo->addItem(horizontal ? AlignHName(codes[i]) : AlignVName(codes[i]));
        if (codes[i] == code)
            selected = i;
    }
    combo->setCurrentIndex(selected);
}

// Brings alignments and controls into line with the direction and the check boxes. It changes
// m_nAlignH and m_nAlignV themselves, not just the lists, but marks nothing as edited.
void CLayoutPage::UpdateControls() {
    m_nDirection = RadioValue(m_grpDirection);
    const bool digits = m_btnDigitCount->checkState() == Qt::Checked;
    const bool linesOff = m_btnLineCount->checkState() == Qt::Unchecked;
    // Along the line all four codes are offered, or just the two ends when a digit count is set.
    // Across the line there is no even spacing, so the list has three.
    static const int kAll[] = {0, 1, 2, 3};
    static const int kEnds[] = {0, 2};
    static const int kThree[] = {0, 1, 2};
    if (m_nDirection != 0) {
        // Vertical writing (or mixed): along the line is vertical.
        if (m_nAlignH == 3 || m_nAlignH == -1)
            m_nAlignH = 1;
        m_cbAlignV->setEnabled(true);
        // With a digit count, centre, even or mixed falls back to the start of the line. Without
        // one, a mixed alignment stays -1 and shows blank.
        if (digits) {
            if (m_nAlignV == 1 || m_nAlignV == 3 || m_nAlignV == -1)
                m_nAlignV = 0;
            fillAlign(m_cbAlignV, kEnds, 2, false, m_nAlignV);
        } else {
            fillAlign(m_cbAlignV, kAll, 4, false, m_nAlignV);
        }
        // The alignment across the line can be chosen unless the line count is plainly off; a
        // mixed box leaves it enabled.
        m_cbAlignH->setEnabled(!linesOff);
        fillAlign(m_cbAlignH, kThree, 3, true, m_nAlignH);
    } else {
        // The same rules with the axes exchanged: a vertical code of 3 or -1 becomes 1, centre.
        if (m_nAlignV == 3 || m_nAlignV == -1)
            m_nAlignV = 1;
        m_cbAlignH->setEnabled(true);
        if (digits) {
            if (m_nAlignH == 1 || m_nAlignH == 3 || m_nAlignH == -1)
                m_nAlignH = 0;
            fillAlign(m_cbAlignH, kEnds, 2, true, m_nAlignH);
        } else {
            fillAlign(m_cbAlignH, kAll, 4, true, m_nAlignH);
        }
        m_cbAlignV->setEnabled(!linesOff);
        fillAlign(m_cbAlignV, kThree, 3, false, m_nAlignV);
    }
    SetRadioValue(m_grpDirection, m_nDirection);
    m_edDigitCount->setEnabled(digits);
    m_edLineCount->setEnabled(m_btnLineCount->checkState() == Qt::Checked);
}

void CLayoutPage::LoadFromSelection(const AttrRecs &sel) {
    if (sel.empty())
        return;
    m_bReady = 0;
    // Each member starts as shared; the seven comparisons below each clear one bit on a
    // difference.
    m_nMask = 0x7F;
    m_nTouched = 0;
    const FieldAttrRec &a = *sel.front();
    for (const FieldAttrRec *r : sel) {
        if ((r->wLayout ^ a.wLayout) & ATTR_LAYOUT_VERTICAL)
            m_nMask &= ~kLayoutDirection;
        if (r->nAlignH != a.nAlignH)
            m_nMask &= ~kLayoutAlignH;
        if (r->nAlignV != a.nAlignV)
            m_nMask &= ~kLayoutAlignV;
        if ((r->wLayout ^ a.wLayout) & ATTR_LAYOUT_DIGITS)
            m_nMask &= ~kLayoutDigitCheck;
        if (r->nDigits != a.nDigits)
            m_nMask &= ~kLayoutDigits;
        if ((r->wLayout ^ a.wLayout) & ATTR_LAYOUT_LINECOUNT)
            m_nMask &= ~kLayoutLineCheck;
        if (r->nLines != a.nLines)
            m_nMask &= ~kLayoutLines;
    }
    // The loaded codes are kept apart because UpdateControls may move the current ones, and
    // takeShownAlignments needs both to see the move.
    m_nAlignH = m_nLoadedAlignH = (m_nMask & kLayoutAlignH) ? a.nAlignH : -1;
    m_nAlignV = m_nLoadedAlignV = (m_nMask & kLayoutAlignV) ? a.nAlignV : -1;
    m_nDirection = (m_nMask & kLayoutDirection) ? (a.wLayout & ATTR_LAYOUT_VERTICAL ? 1 : 0) : -1;
    // The buttons must be set before UpdateControls runs, since it reads the direction back from
    // them.
    SetRadioValue(m_grpDirection, m_nDirection);
    if (m_nMask & kLayoutDigitCheck)
        m_btnDigitCount->SetValue(a.wLayout & ATTR_LAYOUT_DIGITS);
    else
        m_btnDigitCount->SetMixed();
    if (m_nMask & kLayoutLineCheck) {
        m_btnLineCount->SetValue(a.wLayout & ATTR_LAYOUT_LINECOUNT);
        m_edLineCount->setText((m_nMask & kLayoutLines) ? QString::number(a.nLines) : QString());
    } else {
        m_btnLineCount->SetMixed();
    }
    m_edDigitCount->setText((m_nMask & kLayoutDigits) ? QString::number(a.nDigits) : QString());
    UpdateControls();
    m_bReady = 1;
}

// Writes the edited members to each record. The refresh at the start takes the direction and the
// allowed alignments from the controls as they stand now.
void CLayoutPage::ApplyToSelection(const AttrRecs &sel) {
    UpdateControls();
    const int touched = m_nTouched & m_nMask;
    // A count below 1 is never written, whatever the box holds.
    const int digits = std::max(1, CSpinEdit::ReadInteger(m_edDigitCount->text()));
    const int lines = std::max(1, CSpinEdit::ReadInteger(m_edLineCount->text()));
    const bool lineCheck = m_btnLineCount->checkState() == Qt::Checked;
    const bool digitCheck = m_btnDigitCount->checkState() == Qt::Checked;
    for (FieldAttrRec *r : sel) {
        if ((touched & kLayoutAlignH) && m_nAlignH >= 0)
            r->nAlignH = int16_t(m_nAlignH);
        if ((touched & kLayoutAlignV) && m_nAlignV >= 0)
            r->nAlignV = int16_t(m_nAlignV);
        if ((touched & kLayoutDirection) && m_nDirection >= 0) {
            if (m_nDirection != 0)
                r->wLayout |= ATTR_LAYOUT_VERTICAL;
            else
                r->wLayout &= WORD(~ATTR_LAYOUT_VERTICAL);
        }
        if (touched & kLayoutDigits)
            r->nDigits = digits;
        if (touched & kLayoutLines)
            r->nLines = lines;
        // Either the check box or the number can change the line flags. This follows the writing
        // of nLines because the record's own count decides: 1 clears the multi-line flag and 3
        // sets it. If only the box was touched, records with different counts are each judged by
        // their own.
        if (touched & (kLayoutLineCheck | kLayoutLines)) {
            if (lineCheck) {
                r->wLayout |= ATTR_LAYOUT_LINECOUNT;
                if (r->nLines == 1)
                    r->wLayout &= WORD(~ATTR_LAYOUT_MULTILINE);
                else
                    r->wLayout |= ATTR_LAYOUT_MULTILINE;
            } else if (touched & kLayoutLineCheck) {
                // Switching the count off leaves the field multi-line with no fixed number of
                // lines. A touched number alone does not get here, so it does not alter the flags
                // while the box is off.
                r->wLayout &= WORD(~ATTR_LAYOUT_LINECOUNT);
                r->wLayout |= ATTR_LAYOUT_MULTILINE;
            }
        }
        if (touched & kLayoutDigitCheck) {
            if (digitCheck)
                r->wLayout |= ATTR_LAYOUT_DIGITS;
            else
                r->wLayout &= WORD(~ATTR_LAYOUT_DIGITS);
        }
    }
}

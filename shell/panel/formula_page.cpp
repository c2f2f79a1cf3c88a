/*
 * Builds a formula from key presses and double-clicked fields and writes it into the selected
 * records. The working text is m_strFormula, in which a field stands as its number in angle
 * brackets; the box on the page only displays it with names. Each key handler checks the last
 * character to see whether its token may follow. Operators and opening brackets change just the
 * display, while operands, closing brackets, Clear and Back go through notifyFormula, which leads
 * to ApplyToSelection. A formula written incomplete is remembered and reported when the user
 * leaves it.
 */
#include "shell/panel/formula_page.h"

#include "model/attr/field_attr_list.h"
#include "model/attr/formula.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "shell/panel/formula_text.h"
#include "widgets/controls/control_owner.h"
#include "widgets/controls/decimal_edit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstring>

const char *const kMsgSameField = "設定先と同じフィールドです";
const char *const kMsgFieldRefersHere = "指定のフィールドは、このフィールドを参照している式が設定されています";
const char *const kMsgFormulaIncomplete = "計算式が正しくありません。式を完成させてください";
const char *const kMsgFormulaUnknownField = "計算式に存在しないフィールドが含まれています";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The test for '\0' is needed because strchr also finds the terminator of its string and would
// take '\0' for an operator.
bool IsOp(char c) { return c != '\0' && std::strchr("*+-/", c); }

QPushButton *KeyButton(int id, const char *text, QWidget *parent) {
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    controls::SetControlId(b, id);
    b->setAutoDefault(false);
    b->setMinimumWidth(36);
    return b;
}

// A field without a formula gives an empty text, so it compares equal to other fields without one.
std::string FormulaOf(const FieldAttrRec &r) {
    std::string text;
    if (r.pFormula)
        r.pFormula->Format(text);
    return text;
}

} // namespace

CFormulaPage::CFormulaPage(QWidget *parent) : CAttrPage(parent) {
    auto *lblList = new QLabel(Tr8("現在のフィールド一覧："), this);
    m_lbFields = new QListWidget(this);
    controls::SetControlId(m_lbFields, 1064);

    auto *keys = new QGridLayout;
    keys->setSpacing(3);
    QPushButton *btnDiv = KeyButton(1066, "/", this), *btnMul = KeyButton(1067, "*", this);
    QPushButton *btnSub = KeyButton(1068, "-", this), *btnAdd = KeyButton(1069, "+", this);
    QPushButton *btnOpen = KeyButton(1070, "(", this), *btnClose = KeyButton(1071, ")", this);
    QPushButton *btnClear = KeyButton(1073, "Clear", this), *btnBack = KeyButton(1074, "Back", this);
    keys->addWidget(btnDiv, 0, 0);
    keys->addWidget(btnMul, 0, 1);
    keys->addWidget(btnSub, 1, 0);
    keys->addWidget(btnAdd, 1, 1);
    keys->addWidget(btnOpen, 2, 0);
    keys->addWidget(btnClose, 2, 1);
    keys->addWidget(btnClear, 3, 0);
    keys->addWidget(btnBack, 3, 1);
    keys->setRowStretch(4, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(m_lbFields, 1);
    top->addLayout(keys);

    m_edNumber = new CDecimalEdit(1077, this);
    m_edNumber->setAlignment(Qt::AlignRight);
    QPushButton *btnEnter = KeyButton(1076, "入力", this);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(Tr8("数値"), this));
    numberRow->addWidget(m_edNumber, 1);
    numberRow->addWidget(btnEnter);

    m_cbDecimals = new QComboBox(this);
    controls::SetControlId(m_cbDecimals, 1185);
    for (const char *item : {"指定なし", "０桁", "１桁", "２桁", "３桁"})
        m_cbDecimals->addItem(Tr8(item));
    m_cbDecimals->setCurrentIndex(-1);
    auto *decRow = new QHBoxLayout;
    decRow->addWidget(new QLabel(Tr8("小数点以下桁数表示"), this));
    decRow->addWidget(m_cbDecimals, 1);

    auto *lblFormula = new QLabel(Tr8("計算式（＝）："), this);
    controls::SetControlId(lblFormula, 1063);
    m_edFormula = new QPlainTextEdit(this);
    controls::SetControlId(m_edFormula, 1062);
    // The box shows field names while m_strFormula holds numbers, so typing here could not be
    // carried back; changes come through the keys.
    m_edFormula->setReadOnly(true);
    // This is the page's last control, and Tab has to be able to leave it.
    m_edFormula->setTabChangesFocus(true);
    m_edFormula->setFixedHeight(64);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addWidget(lblList);
    page->addLayout(top);
    page->addLayout(numberRow);
    page->addLayout(decRow);
    page->addWidget(lblFormula);
    page->addWidget(m_edFormula);

    connect(btnDiv, &QAbstractButton::clicked, this, [this] { OnOperator('/'); });
    connect(btnMul, &QAbstractButton::clicked, this, [this] { OnOperator('*'); });
    connect(btnSub, &QAbstractButton::clicked, this, [this] { OnOperator('-'); });
    connect(btnAdd, &QAbstractButton::clicked, this, [this] { OnOperator('+'); });
    connect(btnOpen, &QAbstractButton::clicked, this, [this] { OnOpenParen(); });
    connect(btnClose, &QAbstractButton::clicked, this, [this] { OnCloseParen(); });
    connect(btnClear, &QAbstractButton::clicked, this, [this] { OnClear(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { OnBack(); });
    connect(btnEnter, &QAbstractButton::clicked, this, [this] { OnEnterNumber(); });
    connect(m_lbFields, &QListWidget::itemDoubleClicked, this, [this] { OnFieldDblClk(); });
    connect(m_cbDecimals, &QComboBox::activated, this, [this](int index) {
        // The index itself is the stored value: 0 stands for no setting, 1 for no decimals, 3 for
        // two decimals.
        m_nDecimals = index;
        Changed(kFormulaDecimals, 0);
    });
}

QWidget *CFormulaPage::FirstControl() const { return m_lbFields; }
QWidget *CFormulaPage::LastControl() const { return m_edFormula; }

// Rebuilds the list in form order. The label counts positions from 1, but the item carries the
// field number, which is what a formula refers to: field 7 in first place shows as [1] and is
// inserted as "<7>".
void CFormulaPage::SetFieldList(const CFieldAttrList *list) {
    m_lbFields->clear();
    if (list) {
        for (size_t i = 0; i < list->m_arrOrder.size(); ++i) {
            const int number = list->m_arrOrder[i];
            const std::string name = FieldDisplayName(*list, number);
            auto *item = new QListWidgetItem(QStringLiteral("[%1]\t").arg(i + 1) + platform::SjisToQString(name));
            item->setData(Qt::UserRole, number);
            m_lbFields->addItem(item);
        }
    }
    if (m_lbFields->count() > 0)
        m_lbFields->setCurrentRow(0);
    // The displayed formula contains names from the list, so it is drawn again although
    // m_strFormula has not changed.
    showFormula();
}

void CFormulaPage::showFormula() {
    m_edFormula->setPlainText(platform::SjisToQString(FormulaDisplayText(m_strFormula, list())));
    QTextCursor cursor = m_edFormula->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_edFormula->setTextCursor(cursor);
    m_edFormula->ensureCursorVisible();
}

// The pending flag is up only while Changed runs, so the records have to be written within that
// call. It keeps a later change of the decimals from writing the formula again, although the
// touched bit for the text may still be set.
void CFormulaPage::notifyFormula() {
    showFormula();
    m_bFormulaPending = true;
    Changed(kFormulaText, 0);
    m_bFormulaPending = false;
}

// '*' and '/' need an operand before them; '+' and '-' may also stand as a sign at the start or
// after '('. Two operators in a row are refused. The records are not written yet, as the operator
// still lacks its right side.
void CFormulaPage::OnOperator(char op) {
    const char c = last();
    const bool ok = (op == '/' || op == '*') ? !m_strFormula.empty() && c != '(' && !IsOp(c)
                                             : m_strFormula.empty() || !IsOp(c);
    if (ok)
        m_strFormula += op;
    showFormula();
}

// A bracket opens only where an operand may begin, so "3(" cannot arise.
void CFormulaPage::OnOpenParen() {
    if (m_strFormula.empty() || last() == '(' || IsOp(last()))
        m_strFormula += '(';
    showFormula();
}

// Closes only after a digit, ')' or a field reference, and only while a bracket is open: "(3+4"
// has one '(' and no ')', so it becomes "(3+4)".
void CFormulaPage::OnCloseParen() {
    const char c = last();
    const auto opens = std::count(m_strFormula.begin(), m_strFormula.end(), '(');
    const auto closes = std::count(m_strFormula.begin(), m_strFormula.end(), ')');
    if ((IsDigit(c) || c == ')' || c == '>') && opens > closes)
        m_strFormula += ')';
    notifyFormula();
}

// A number may not follow another operand: after "12" a 3 is dropped instead of making "123". An
// empty number box adds nothing.
void CFormulaPage::OnEnterNumber() {
    const char c = last();
    if (m_strFormula.empty() || !(c == ')' || IsDigit(c) || c == '>' || c == '.'))
        m_strFormula += m_edNumber->text().toStdString(); // digits and '.' only
    notifyFormula();
}

void CFormulaPage::OnClear() {
    m_strFormula.clear();
    notifyFormula();
}

// Removes the last token, not the last character. In "12+34" i moves from 4 back to 3 and "12+"
// remains; in "3+<12>" it runs back to the '<' at 2 and "3+" remains. Operators, brackets and a
// closing '.' go singly.
void CFormulaPage::OnBack() {
    const long n = long(m_strFormula.size());
    long i = n - 1;
    if (n > 0) {
        const char c = last();
        if (i > 0 && IsDigit(c)) {
            while (i > 0 && (IsDigit(m_strFormula[size_t(i - 1)]) || m_strFormula[size_t(i - 1)] == '.'))
                --i;
        } else if (c == '>') {
            while (i > 0 && m_strFormula[size_t(i)] != '<')
                --i;
        }
    }
    // i is -1 for an empty formula and 0 when the only token is removed; both end with an empty
    // text.
    if (i <= 0)
        m_strFormula.clear();
    else
        m_strFormula.resize(size_t(i));
    notifyFormula();
}

// The formula will be written into each edited field, so the chosen field is tested against them
// in turn, and one refusal stops the insertion. A field may be neither the target itself nor one
// whose formula leads back to it.
void CFormulaPage::OnFieldDblClk() {
    QListWidgetItem *item = m_lbFields->currentItem();
    if (!item)
        return;
    const int designated = item->data(Qt::UserRole).toInt();
    for (int32_t edited : m_dwaEditFields) {
        if (edited == designated) {
            platform::AfxMessageBox(Tr8(kMsgSameField), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The view follows the designated field's formula through every
        // field it reaches, so a cycle over any number of fields is found.
        if (SendToParent(UM_CHECKFORMULAREF, WPARAM(designated), LPARAM(edited)) == 0) {
            platform::AfxMessageBox(Tr8(kMsgFieldRefersHere), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // As with numbers, a reference is added only where an operand may begin.
    if (m_strFormula.empty() || last() == '(' || IsOp(last()))
        m_strFormula += "<" + std::to_string(designated) + ">";
    notifyFormula();
}

// Takes over the formula and decimals the records share. Formulas are compared as text; if they
// differ, the working text stays empty and the mask bit is cleared.
void CFormulaPage::LoadFromSelection(const AttrRecs &sel) {
    std::vector<int32_t> fields;
    for (const FieldAttrRec *r : sel)
        fields.push_back(r->nFieldNo);
    // Compared before the old numbers are cleared. Loading the same fields again, in the same
    // order, is not leaving them and brings no warning.
    if (fields != m_dwaEditFields)
        WarnIfLeftIncomplete();
    m_strFormula.clear();
    m_dwaEditFields.clear();
    m_nTouched = 0;
    if (sel.empty()) {
        showFormula();
        return;
    }
    const std::string first = FormulaOf(*sel.front());
    m_nMask = kFormulaText | kFormulaDecimals;
    for (const FieldAttrRec *r : sel) {
        m_dwaEditFields.push_back(r->nFieldNo);
        if ((m_nMask & kFormulaText) && FormulaOf(*r) != first)
            m_nMask &= ~kFormulaText;
        if ((m_nMask & kFormulaDecimals) && r->nDecimals != sel.front()->nDecimals)
            m_nMask &= ~kFormulaDecimals;
    }
    if (m_nMask & kFormulaText)
        m_strFormula = first;
    // -1 marks mixed decimals and is never written. A stored value beyond the list is kept in
    // m_nDecimals, but the box then shows no item.
    m_nDecimals = (m_nMask & kFormulaDecimals) ? sel.front()->nDecimals : -1;
    m_cbDecimals->setCurrentIndex(m_nDecimals >= 0 && m_nDecimals < m_cbDecimals->count() ? m_nDecimals : -1);
    showFormula();
    // showFormula leaves the cursor at the end, which suits typing; a formula just loaded is shown
    // from its beginning.
    m_edFormula->moveCursor(QTextCursor::Start);
}

void CFormulaPage::ApplyToSelection(const AttrRecs &sel) {
    const int touched = m_nTouched & m_nMask;
    if (!touched)
        return;
    // The touched bit alone is not enough: it stays set after an edit until the next load, while
    // the pending flag belongs to the current one.
    bool writeFormula = (touched & kFormulaText) && m_bFormulaPending;
    std::string text = m_strFormula;
    if (writeFormula) {
        // A trailing '(' is left out of the stored text but stays in m_strFormula. After Back on
        // "(3" the page holds "(", the text becomes empty and the records get no formula.
        if (!text.empty() && text.back() == '(')
            text.pop_back();
        const CFieldAttrList *fields = list();
        bool known = true;
        // Without a list the references cannot be checked and are accepted.
        for (int n : FormulaReferences(text))
            known = known && (!fields || fields->FindField(n));
        // A reference to a field the form lost would be stored as a number
        // the user never sees: that one is refused, the old formula kept.
        if (!known) {
            platform::AfxMessageBox(Tr8(kMsgFormulaUnknownField), MB_OK | MB_ICONEXCLAMATION);
            writeFormula = false;
            m_nTouched &= ~kFormulaText;
        }
    }
    for (FieldAttrRec *r : sel) {
        if (writeFormula) {
            // Each record owns its CFormula, so the old one is deleted and a separate object is
            // parsed for each field, with that field's number. An empty text is stored as a null
            // pointer, the form FormulaOf reads as no formula.
            delete r->pFormula;
            r->pFormula = nullptr;
            if (!text.empty()) {
                r->pFormula = new CFormula;
                r->pFormula->Parse(r->nFieldNo, text);
            }
        }
        if ((touched & kFormulaDecimals) && m_nDecimals >= 0)
            r->nDecimals = m_nDecimals;
    }
    // The half-typed states of normal typing ("(3", or "(3+4" after Back)
    // are written as they stand, so the field always holds what the page
    // shows; only leaving such a formula is worth a word.
    if (writeFormula)
        m_bIncompleteWritten = !IsCompleteFormula(text);
}

void CFormulaPage::WarnIfLeftIncomplete() {
    if (!m_bIncompleteWritten)
        return;
    // Cleared before the box opens: the box runs its own event loop, and a load or hide during
    // that time would otherwise warn a second time.
    m_bIncompleteWritten = false;
    platform::AfxMessageBox(Tr8(kMsgFormulaIncomplete), MB_OK | MB_ICONEXCLAMATION);
}

// Spontaneous hides come from the window system, as when the window is minimised, and do not count
// as leaving the formula.
void CFormulaPage::hideEvent(QHideEvent *event) {
    // The page itself hidden while the panel stays: another tab was chosen.
    if (!event->spontaneous() && parentWidget() && parentWidget()->isVisible())
        WarnIfLeftIncomplete();
    CAttrPage::hideEvent(event);
}

/*
 * Checks a new field name in two stages and writes it into the record. The validator filters the
 * text on each edit, taking out what a name must not hold and refusing what does not fit; OnOK
 * then deals with what only the finished name can show, that it is empty or already in use. The
 * record changes only when both stages have passed, so a cancelled dialog leaves it as it was.
 */
#include "shell/panel/field_name_dlg.h"

#include "model/attr/field_attr_list.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "widgets/controls/control_owner.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

const char *const kMsgEnterFieldName = "フィールド名称を入力してください";
const char *const kMsgFieldNameInUse = "その名称は既に他のフィールドで使用しています";

// Rebuilds the text without the dropped characters and moves the cursor along. For " <ab" with the
// cursor at 4, the blank and the bracket go, kept is "ab" and the cursor lands at 2.
QValidator::State CFieldNameValidator::validate(QString &input, int &pos) const {
    QString kept;
    int keptPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        const bool bracket = c == QChar('<') || c == QChar('>');
        // Measured on what has been kept so far, so a blank behind a removed bracket also counts
        // as leading: "< a" becomes "a". Blanks inside a name stay.
        const bool leadingBlank = kept.isEmpty() && (c == QChar(' ') || c == QChar(0x3000));
        if (bracket || leadingBlank) {
            // Only characters dropped before the cursor shift it.
            if (i < pos)
                --keptPos;
            continue;
        }
        kept += c;
    }
    // The limit counts bytes, not characters: 12 double-byte characters fill the 24. On Invalid,
    // input and pos are still unchanged and the line edit keeps its earlier text.
    const std::optional<std::string> sjis = platform::QStringToSjis(kept);
    if (!sjis || sjis->size() > size_t(kFieldNameMaxBytes))
        return Invalid;
    input = kept;
    pos = std::max(0, keptPos);
    // An empty text passes too, so that the box can be cleared while typing; OnOK refuses it.
    return Acceptable;
}

CFieldNameEdit::CFieldNameEdit(int id, QWidget *parent) : QLineEdit(parent) {
    controls::SetControlId(this, id);
    setValidator(new CFieldNameValidator(this));
}

CFieldNameDlg::CFieldNameDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("フィールド名称の変更"));
    auto *label = new QLabel(QString::fromUtf8("フィールド名を入力してください"), this);
    m_edName = new CFieldNameEdit(1183, this);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QString::fromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    controls::SetControlId(ok, 1);
    controls::SetControlId(cancel, 2);
    ok->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edName);
    layout->addWidget(buttons);
    connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    setMinimumWidth(260);
}

void CFieldNameDlg::SetTarget(FieldAttrRec *rec, const CFieldAttrList *list) {
    m_pRecord = rec;
    m_pList = list;
    // The name sits in a fixed array, so strnlen bounds the read even when no terminator is found.
    m_edName->setText(
        rec ? platform::SjisToQString(std::string_view(rec->szName, strnlen(rec->szName, kFieldNameSize))) : QString());
}

void CFieldNameDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    m_edName->selectAll();
    m_edName->setFocus(Qt::OtherFocusReason);
}

// After a refusal the name stays selected in the focused box, so that the
// next name is typed straight over it.
void CFieldNameDlg::Refuse(const char *message) {
    platform::AfxMessageBox(QString::fromUtf8(message), MB_OK | MB_ICONEXCLAMATION);
    m_edName->selectAll();
    m_edName->setFocus(Qt::OtherFocusReason);
}

void CFieldNameDlg::OnOK() {
    // Text that cannot be converted becomes an empty name and is refused as such.
    const std::string name = platform::QStringToSjis(m_edName->text()).value_or(std::string());
    if (name.empty()) {
        Refuse(kMsgEnterFieldName);
        return;
    }
    if (!m_pRecord)
        return;
    if (m_pList) {
        // The field itself is skipped by number, so confirming the old name is accepted. The
        // comparison is by exact bytes.
        for (const FieldAttrRec *r : m_pList->m_arrFields) {
            // Also records whose name bit is clear: their name still stands.
            if (r->nFieldNo != m_pRecord->nFieldNo && name == std::string_view(r->szName, strnlen(r->szName, kFieldNameSize))) {
                Refuse(kMsgFieldNameInUse);
                return;
            }
        }
    }
    // The flag goes with the name: it is what tells a named field from one shown by its position,
    // as in " f3".
    m_pRecord->wNameFlags |= ATTR_NAME_SET;
    CopyFixedName(m_pRecord->szName, kFieldNameSize, name);
    accept();
}

/*
 * Lets the user type the number at which reordering goes on, and reports that number and the final
 * OK or Cancel to m_pOwner as messages. The box keeps no order itself and does not close itself:
 * accept and reject are overridden without calling QDialog's versions. m_pOwner is null until the
 * creator sets it, which has to happen before the user can act.
 */
#include "view/dialogs/field_order_dlg.h"

#include "platform/messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

CFieldOrderDlg::CFieldOrderDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FieldOrderDlg"));
    setWindowTitle(QStringLiteral("フィールド順序の変更"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowSystemMenuHint);
    setModal(false);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("マウスクリックにより、フィールドの入力順序を設定してください"), this), 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("変更開始番号:"), this), 1, 0);
    m_edStart = new QLineEdit(this);
    m_edStart->setObjectName(QStringLiteral("edit1126"));
    m_edStart->setAlignment(Qt::AlignRight);
    // At most four digits, so toInt gives 0 to 9999 and cannot overflow; an empty box gives 0.
    m_edStart->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_edStart));
    layout->addWidget(m_edStart, 1, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFieldOrderDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFieldOrderDlg::reject);
    // textEdited reports typing only, not setText or clear, so SetStartNumber sends nothing and
    // OnValueEntered does not call itself.
    connect(m_edStart, &QLineEdit::textEdited, this, [this] { OnValueEntered(); });
    SetStartNumber(1);
}

void CFieldOrderDlg::SetStartNumber(int number) { m_edStart->setText(QString::number(number)); }

void CFieldOrderDlg::OnValueEntered() {
    int value = m_edStart->text().toInt();
    if (value == 0) {
        m_edStart->clear();
        value = 1;
    }
    platform::SendMessage(m_pOwner, UM_SETORDERSTART, 0, LPARAM(value));
}

// Enter in the number box ends nothing: it only confirms the number.
void CFieldOrderDlg::accept() {
    // Resends the number even if it is unchanged, and leaves the box open.
    if (m_edStart->hasFocus()) {
        OnValueEntered();
        return;
    }
    platform::SendMessage(m_pOwner, UM_ENDFIELDORDER, 1, 0);
}

void CFieldOrderDlg::reject() { platform::SendMessage(m_pOwner, UM_ENDFIELDORDER, 0, 0); }

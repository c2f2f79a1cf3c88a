/*
 * Builds a column of five exclusive tool buttons and forwards each click at once to the owner as a
 * mode number, while OK and Cancel only post the outcome and leave the box open.
 */
#include "view/dialogs/guide_line_dlg.h"

#include "platform/messages.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CGuideLineDlg::CGuideLineDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GuideLineDlg"));
    setWindowTitle(QStringLiteral("補助線"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const char *const labels[] = {"縦線追加", "横線追加", "縦線削除", "横線削除", "移動"};
    for (int i = 0; i < 5; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(labels[i]), this);
        button->setCheckable(true);
        // A tool is a choice, not a command: Enter on it is the dialog's OK.
        button->setAutoDefault(false);
        button->setObjectName(QStringLiteral("guide%1").arg(1090 + i));
        // The id is the label's position, and it travels unchanged as the mode: 横線削除, at index 3,
        // sends 3, so reordering the labels changes what the owner receives.
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGuideLineDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGuideLineDlg::reject);
    m_nTool = 0;
    // Checking from code does not emit idClicked, so the owner gets no message for the initial
    // tool 0.
    m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        m_nTool = id;
        platform::SendMessage(m_hWndNotify, UM_SETGUIDEMODE, WPARAM(id), 0);
    });
}

// Posted, not sent, so the button's handler has returned before the owner destroys the box.
void CGuideLineDlg::accept() { platform::PostMessage(m_hWndNotify, UM_ENDSPLIT, 1, 0); }
// Escape and the close box also arrive here through QDialog.
void CGuideLineDlg::reject() { platform::PostMessage(m_hWndNotify, UM_ENDSPLIT, 0, 0); }

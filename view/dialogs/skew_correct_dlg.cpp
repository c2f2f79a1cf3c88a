/*
 * Builds the small prompt and reduces its answers to two messages sent to m_pOwner. Button clicks,
 * QDialog's accept and reject, and the close event all end in OnOK or OnCancel, neither of which
 * hides or deletes the dialog. The constructor leaves m_pOwner null, so the creator must assign it
 * before the user can answer.
 */
#include "view/dialogs/skew_correct_dlg.h"

#include "platform/messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The hint picture: a slanted rule with the line drawn along it.
QPixmap HintPicture() {
    QPixmap pm(64, 40);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(4, 30), QPointF(60, 18));
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.drawLine(QPointF(4, 33), QPointF(60, 21));
    return pm;
}

} // namespace

CSkewCorrectDlg::CSkewCorrectDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SkewCorrectDlg"));
    setWindowTitle(QStringLiteral("画像の傾き補正"));
    // Modeless, so the canvas still takes the mouse for drawing the line while the prompt is open.
    setModal(false);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("1049"));
    picture->setPixmap(HintPicture());
    auto *text = new QLabel(QStringLiteral("水平にしたい直線を [めやす]として引いて ください"), this);
    text->setWordWrap(true);

    m_btnExecute = new QPushButton(QStringLiteral("実行"), this);
    m_btnExecute->setObjectName(QStringLiteral("1"));
    m_btnExecute->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_btnCancel->setObjectName(QStringLiteral("2"));
    connect(m_btnExecute, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnExecute);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(260, 100);
}

void CSkewCorrectDlg::OnOK() { platform::SendMessage(m_pOwner, UM_APPLYSKEW); }

void CSkewCorrectDlg::OnCancel() { platform::SendMessage(m_pOwner, UM_ENDSKEW); }

// The dialog's own Enter and Escape handling ends here instead of closing it.
void CSkewCorrectDlg::accept() { OnOK(); }

void CSkewCorrectDlg::reject() { OnCancel(); }

// Ignoring the event keeps the window up after the message is sent. QDialog's own handler is not
// called, because it would run reject() and send UM_ENDSKEW a second time.
void CSkewCorrectDlg::closeEvent(QCloseEvent *event) {
    event->ignore();
    OnCancel();
}

/*
 * Asks whether the previewed import should run and reports the answer as a posted message. Both
 * buttons, Escape and the window's close button end in Tell, and none of them hides the window.
 * The code that creates the dialog has to set m_pOwner, which starts as null.
 */
#include "shell/import/import_preview_dlg.h"

#include "platform/messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CImportPreviewDlg::CImportPreviewDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportPreviewDlg"));
    setWindowTitle(QStringLiteral("ｲﾝﾎﾟｰﾄのﾌﾟﾚﾋﾞｭｰ"));
    setModal(false);
    setFixedSize(380, 130);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("データの取り込み状態を確認してください。\n"
                                                "この内容でインポートを実行しますか？\n"
                                                "キャンセルボタンをクリックするとウィザード画面に戻ります。"),
                                 this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnRun = new QPushButton(QStringLiteral("実行"), this);
    m_btnRun->setObjectName(QStringLiteral("run"));
    m_btnRun->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(m_btnRun);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    connect(m_btnRun, &QPushButton::clicked, this, [this] { Tell(1); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { Tell(0); });
}

void CImportPreviewDlg::Tell(int run) { platform::PostMessage(m_pOwner, UM_ENDIMPORTPREVIEW, WPARAM(run)); }

// The base reject is not called because it would hide the dialog before the owner has handled the
// message.
void CImportPreviewDlg::reject() { Tell(0); }

void CImportPreviewDlg::closeEvent(QCloseEvent *event) {
    // The owner ends the preview; closing the window means going back.
    event->ignore();
    Tell(0);
}

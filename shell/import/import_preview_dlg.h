#pragma once
// "ｲﾝﾎﾟｰﾄのﾌﾟﾚﾋﾞｭｰ": the small window beside the on-form preview of an
// import. Its buttons only tell the owner (UM_ENDIMPORTPREVIEW, 1 to run the
// import, 0 to go back to the wizard); the owner destroys it.
#include "platform/message_target.h"

#include <QDialog>

class QPushButton;

class CImportPreviewDlg : public QDialog {
public:
    explicit CImportPreviewDlg(QWidget *parent = nullptr);

    platform::MessageTarget *m_pOwner = nullptr;
    QPushButton *m_btnRun = nullptr;
    QPushButton *m_btnCancel = nullptr;

    void reject() override; // Escape and ｷｬﾝｾﾙ

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Tell(int run);
};

#pragma once
// The prompt of manual skew correction: the user draws a line along a rule
// on the canvas and presses 実行. The box never closes itself; its buttons
// only tell the owner (the form view), which applies the line or ends the
// mode and has the main frame destroy the box.
#include "platform/message_target.h"

#include <QDialog>

class QPushButton;

class CSkewCorrectDlg : public QDialog {
public:
    explicit CSkewCorrectDlg(QWidget *parent = nullptr);

    // 実行 or Enter: UM_APPLYSKEW to the owner.
    void OnOK();
    // キャンセル, Escape or the close box: UM_ENDSKEW to the owner.
    void OnCancel();

    QPushButton *ExecuteButton() const { return m_btnExecute; }
    QPushButton *CancelButton() const { return m_btnCancel; }

    platform::MessageTarget *m_pOwner = nullptr;

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *m_btnExecute = nullptr;
    QPushButton *m_btnCancel = nullptr;
};

#pragma once
// The modeless find dialog (171, "文字列の検索"): each press of 次を検索 sends
// the form view one UM_FINDNEXT request; 閉じる, Esc and the title-bar
// button send the frame UM_ENDFIND. The frame destroys the dialog with
// Destroy(), which defers the deletion until the dialog's own handler has
// returned (the view's end notice arrives while the dialog is sending).
#include "platform/message_target.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

class CFindDlg : public QDialog {
public:
    CFindDlg(platform::MessageTarget *notify, platform::MessageTarget *frame, std::vector<std::string> *history,
             int matchCase, int curField, QWidget *parent = nullptr);
    ~CFindDlg() override;

    void OnOK();
    void OnCancel();
    void Destroy();

    QComboBox *m_cbFind = nullptr;      // 1172
    QCheckBox *m_chkMatchCase = nullptr; // 1171
    QCheckBox *m_chkCurField = nullptr;  // 1175
    int m_bMatchCase = 0;
    int m_bCurField = 0;
    platform::MessageTarget *m_pNotifyWnd = nullptr;
    platform::MessageTarget *m_pFrame = nullptr;
    std::vector<std::string> *m_pHistory = nullptr;

protected:
    void reject() override { OnCancel(); }
    void closeEvent(QCloseEvent *event) override;

private:
    void ReadControls();
};

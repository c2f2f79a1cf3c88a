#pragma once
// The modeless replace dialog (280, "文字列の置換"): 次を検索, 置換 and 一括置換
// send the form view UM_FINDNEXT, UM_REPLACE and UM_REPLACEALL; 閉じる, Esc
// and the title-bar button send the frame UM_ENDREPLACE. Both lists sort
// themselves; the histories keep at most 20 entries.
#include "platform/message_target.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;

class CReplaceDlg : public QDialog {
public:
    CReplaceDlg(platform::MessageTarget *notify, platform::MessageTarget *frame, std::vector<std::string> *findHistory,
                std::vector<std::string> *replaceHistory, int matchCase, int curField, QWidget *parent = nullptr);
    ~CReplaceDlg() override;

    void OnOK();
    void OnReplace();
    void OnReplaceAll();
    void OnCancel();
    void Destroy();

    QComboBox *m_cbFind = nullptr;    // 1172
    QComboBox *m_cbReplace = nullptr; // 1019
    QCheckBox *m_chkMatchCase = nullptr;
    QCheckBox *m_chkCurField = nullptr;
    int m_bMatchCase = 0;
    int m_bCurField = 0;
    platform::MessageTarget *m_pNotifyWnd = nullptr;
    platform::MessageTarget *m_pFrame = nullptr;
    std::vector<std::string> *m_pFindHistory = nullptr;
    std::vector<std::string> *m_pReplaceHistory = nullptr;

protected:
    void reject() override { OnCancel(); }
    void closeEvent(QCloseEvent *event) override;

private:
    void Press(UINT msg, bool withReplacement);
};

#pragma once
// The position correction of the whole paper: the user shifts everything
// printed by up to 30.0 mm each way, in steps of 0.1 mm, with arrows, arrow
// keys or typed amounts, sees the shift in a small preview and can print the
// current record once on plain paper without leaving the dialog. The opener
// sets m_nOffsetX/Y, runs the dialog and reads them back after OK.
#include "platform/message_target.h"

#include <QDialog>
#include <QFont>

class CNotifyEdit;
class CPaperOffsetPreview;
class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QRadioButton;

constexpr int IDD_PAPER_OFFSET = 157;
constexpr int IDC_OFFSET_Y = 1126;
constexpr int IDC_DIR_UP = 1127;
constexpr int IDC_DIR_DOWN = 1128;
constexpr int IDC_DIR_LEFT = 1129;
constexpr int IDC_DIR_RIGHT = 1130;
constexpr int IDC_OFFSET_X = 1131;
constexpr int IDC_ARROW_UP = 1132;
constexpr int IDC_ARROW_DOWN = 1133;
constexpr int IDC_ARROW_LEFT = 1134;
constexpr int IDC_ARROW_RIGHT = 1135;
constexpr int IDC_TEST_PRINT = 1136;
constexpr int kMaxPaperOffset = 300; // 0.1 mm

extern const char *const kPaperOffsetCaption;
extern const char *const kMsgTestPrintQuestion;

class CPaperOffsetDlg : public QDialog, public platform::MessageTarget {
  public:
    explicit CPaperOffsetDlg(QWidget *parent = nullptr);
    ~CPaperOffsetDlg() override;

    int m_nOffsetX = 0; // 0.1 mm, positive = to the right
    int m_nOffsetY = 0; // 0.1 mm, positive = downward
    int m_nDirX = -1;   // 0 左へ, 1 右へ
    int m_nDirY = -1;   // 0 上へ, 1 下へ
    // Receives the test-print command; null = the parent window.
    platform::MessageTarget *m_pOwner = nullptr;

    CNotifyEdit *m_editX = nullptr;
    CNotifyEdit *m_editY = nullptr;
    QPushButton *m_btnUp = nullptr;
    QPushButton *m_btnDown = nullptr;
    QPushButton *m_btnLeft = nullptr;
    QPushButton *m_btnRight = nullptr;
    QPushButton *m_btnTestPrint = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QRadioButton *m_radioUp = nullptr;
    QRadioButton *m_radioDown = nullptr;
    QRadioButton *m_radioLeft = nullptr;
    QRadioButton *m_radioRight = nullptr;
    CPaperOffsetPreview *m_preview = nullptr;
    QFont m_font;

    // Runs once, when the dialog is first shown (after the opener set the
    // values); showing the dialog calls it.
    void OnInitDialog();
    void OnArrow(int id);
    void OnValueEntered();
    void OnDirection();
    void OnTestPrint();

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // OK takes the amounts as the edits show them, reported or not.
    void accept() override;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void readRadios();
    void writeRadios();
    void displayValues(bool zeroSetsDirection);
    bool arrowKeysMoveFocusOnly() const;
    bool handleArrowKey(QKeyEvent *key);

    QButtonGroup *m_groupX = nullptr;
    QButtonGroup *m_groupY = nullptr;
    bool m_bInitDone = false;
};

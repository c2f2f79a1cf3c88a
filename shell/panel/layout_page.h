#pragma once
// The page 配置: writing direction, alignments along and across the lines,
// digit count and line count. The alignments offered follow the direction
// and the two count boxes.
#include "shell/panel/attr_page.h"

class CSpinDigitEdit;

constexpr int kLayoutDirection = 0x01;
constexpr int kLayoutAlignH = 0x02;
constexpr int kLayoutAlignV = 0x04;
constexpr int kLayoutDigitCheck = 0x08;
constexpr int kLayoutDigits = 0x10;
constexpr int kLayoutLineCheck = 0x20;
constexpr int kLayoutLines = 0x40;

class CLayoutPage : public CAttrPage {
  public:
    explicit CLayoutPage(QWidget *parent = nullptr);

    void LoadFromSelection(const AttrRecs &sel) override;
    void ApplyToSelection(const AttrRecs &sel) override;
    void OnCreatePage() override;
    QWidget *FirstControl() const override;
    QWidget *LastControl() const override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void UpdateControls();

    // Codes as shown (-1 none); the loaded codes are kept apart, so that a
    // code changed only for showing is written only after a change here.
    int m_nAlignH = -1;
    int m_nAlignV = -1;
    int m_nDirection = -1; // 0 横書き, 1 縦書き, -1 none checked
    QComboBox *m_cbAlignV = nullptr;
    QComboBox *m_cbAlignH = nullptr;
    CAttrCheckBox *m_btnLineCount = nullptr;
    CAttrCheckBox *m_btnDigitCount = nullptr;
    CSpinDigitEdit *m_edLineCount = nullptr;
    CSpinDigitEdit *m_edDigitCount = nullptr;
    QButtonGroup *m_grpDirection = nullptr;
    QAbstractButton *m_btnReset = nullptr;

  private:
    void fillAlign(QComboBox *combo, const int *codes, int count, bool horizontal, int code);
    void onAlignChosen(bool horizontal);
    void onDirectionClicked(int id);
    // After a change on this page: an alignment shown otherwise than the
    // records hold it becomes a change of its own.
    void takeShownAlignments();
    LRESULT onValueEntered(int id);

    int m_nLoadedAlignH = -1;
    int m_nLoadedAlignV = -1;
};

// "左揃え" ... by code, as the lists show them.
QString AlignHName(int code);
QString AlignVName(int code);

#pragma once
// The page 出力形式: the rules that turn a field's typed text into its
// printed text (yen sign, commas, blanks, kana, numerals, width).
#include "shell/panel/attr_page.h"

constexpr int kCtlYen = 0x01;
constexpr int kCtlComma = 0x02;
constexpr int kCtlTrimLead = 0x04;
constexpr int kCtlTrimTrail = 0x08;
constexpr int kCtlKana = 0x10;
constexpr int kCtlNumeral = 0x20;
constexpr int kCtlWidth = 0x40;

class CFieldControlPage : public CAttrPage {
  public:
    explicit CFieldControlPage(QWidget *parent = nullptr);

    void LoadFromSelection(const AttrRecs &sel) override;
    void ApplyToSelection(const AttrRecs &sel) override;
    void OnCreatePage() override;
    QWidget *FirstControl() const override;
    QWidget *LastControl() const override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CAttrCheckBox *m_btnTrimLead = nullptr;
    CAttrCheckBox *m_btnTrimTrail = nullptr;
    // The five radio groups in the order of their mask bits that are radios:
    // yen, comma, kana, numeral, width.
    QButtonGroup *m_grpYen = nullptr;
    QButtonGroup *m_grpComma = nullptr;
    QButtonGroup *m_grpKana = nullptr;
    QButtonGroup *m_grpNumeral = nullptr;
    QButtonGroup *m_grpWidth = nullptr;
    QAbstractButton *m_btnReset = nullptr;

  private:
    void onRadioClicked(QButtonGroup *group, int bit, int firstId, int value);
};

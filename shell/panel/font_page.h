#pragma once
// The page フォント: face, style, size and text colour.
#include "shell/panel/attr_page.h"

class CColorComboBox;
class CEditComboBox;
class CFontComboBox;

constexpr int kFontFace = 0x01;
constexpr int kFontStyle = 0x02;
constexpr int kFontSize = 0x04;
constexpr int kFontColor = 0x08;
constexpr int kMinListedFontSize = 6;
constexpr int kMaxListedFontSize = 72;

class CFontPage : public CAttrPage {
  public:
    explicit CFontPage(QWidget *parent = nullptr);

    void LoadFromSelection(const AttrRecs &sel) override;
    void ApplyToSelection(const AttrRecs &sel) override;
    void OnCreatePage() override;
    QWidget *FirstControl() const override;
    QWidget *LastControl() const override;

    // Typing in the size box: an exact item is taken at once.
    void OnSizeEditChange();

    CEditComboBox *m_cbStyle = nullptr;
    CEditComboBox *m_cbSize = nullptr;
    CColorComboBox *m_cbColor = nullptr;
    CFontComboBox *m_cbFace = nullptr;
    QAbstractButton *m_btnReset = nullptr;

  private:
    void onChosen(int bit, int id);
};

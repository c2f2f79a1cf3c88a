#pragma once
// The page 画像: a bitmap printed in the field, or a figure mark with its
// line width and colour, optionally with the field's text. Image and figure
// exclude each other.
#include "shell/panel/attr_page.h"

#include <string>

class CColorComboBox;
class CSpinEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

constexpr int kImgImage = 0x01;
constexpr int kImgFigure = 0x02;
constexpr int kImgPath = 0x04;
constexpr int kImgShape = 0x08;
constexpr int kImgLineWidth = 0x10;
constexpr int kImgColor = 0x20;
constexpr int kImgShowText = 0x40;

extern const char *const kMsgLineWidthRange;
extern const char *const kMsgImagePathTooLong;
extern const char *const kMsgImagePathChars;

class CImageFigurePage : public CAttrPage {
  public:
    explicit CImageFigurePage(QWidget *parent = nullptr);

    void LoadFromSelection(const AttrRecs &sel) override;
    void ApplyToSelection(const AttrRecs &sel) override;
    QWidget *FirstControl() const override;
    QWidget *LastControl() const override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void UpdateControls();
    void OnBrowse();
    LRESULT OnValueEntered(int id);

    CSpinEdit *m_edLineWidth = nullptr;
    CAttrCheckBox *m_btnFigure = nullptr;
    CAttrCheckBox *m_btnShowText = nullptr;
    CAttrCheckBox *m_btnImage = nullptr;
    CColorComboBox *m_cbColor = nullptr;
    QComboBox *m_cbShape = nullptr;
    QLineEdit *m_edPath = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    int m_nShape = -1;
    std::string m_strImagePath; // Shift-JIS, at most kImagePathSize - 1 bytes

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    LRESULT onCheckChanged(int id);
    void showPath();

    QGroupBox *m_grpFigure = nullptr;
    QLabel *m_lblWidth = nullptr;
    QLabel *m_lblColor = nullptr;
    QString m_strWidthShown; // the width text last loaded or accepted
};

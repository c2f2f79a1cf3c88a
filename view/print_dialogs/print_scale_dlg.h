#pragma once
// The print scale, 80 to 120 percent across and down, for a printer whose
// output drifts from the boxes more at the lower right than at the upper
// left. Modeless: each entered value goes straight into the application's
// percentages and the form view is asked to redraw; OK keeps them, Cancel
// puts back those of the opening, and both tell the parent frame to end
// the dialog (UM_ENDPRINTSCALE, posted). The dialog never closes itself.
#include "platform/message_target.h"

#include <QDialog>

class CSpinEdit;
class QCheckBox;
class QPushButton;

constexpr int IDD_PRINT_SCALE = 179;
constexpr int IDC_SAMPLE_DATA = 1188;
constexpr int IDC_SCALE_X = 1190;
constexpr int IDC_SCALE_Y = 1191;
constexpr int kMinPrintScale = 80;
constexpr int kMaxPrintScale = 120;

extern const char *const kPrintScaleCaption;

class CPrintScaleDlg : public QDialog, public platform::MessageTarget {
  public:
    explicit CPrintScaleDlg(QWidget *parent = nullptr);
    ~CPrintScaleDlg() override;

    // The window asked to redraw after each change (the form view).
    void SetNotifyWnd(platform::MessageTarget *target) { m_pNotifyWnd = target; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnValueChanged();
    void accept() override; // OK
    void reject() override; // Cancel, Escape and the window's close box

    CSpinEdit *m_editScaleX = nullptr;
    CSpinEdit *m_editScaleY = nullptr;
    QCheckBox *m_checkSample = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    platform::MessageTarget *m_pNotifyWnd = nullptr;
    int m_nSavedScaleX = 100;
    int m_nSavedScaleY = 100;

  private:
    void OnInitDialog();
    // Takes both edits into the application; true when a percentage changed.
    bool storeValues();
    void postEnd();
};

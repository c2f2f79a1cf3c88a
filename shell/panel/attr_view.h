#pragma once
// The attribute panel, the right-hand pane beside the form view: the
// selected field's name, 名称変更, and the attribute pages. It holds no form
// data: records, names and the list arrive from the form view through the
// splitter (its parent), and every change goes back the same way.
#include "platform/message_target.h"
#include "shell/panel/attr_tab_ctrl.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

constexpr int kAttrPanelWidth = 375;
constexpr int kAttrPanelReadyBit = 2;

class CvlAttrView : public QWidget, public platform::MessageTarget {
  public:
    explicit CvlAttrView(QWidget *parent = nullptr);
    ~CvlAttrView() override;

    // Where the panel's messages go; null = the nearest ancestor that
    // answers messages (the splitter).
    void SetParentTarget(platform::MessageTarget *target) { m_pParentTarget = target; }
    // Told the readiness bit once the panel's initial update ran.
    void SetReadyNotifier(std::function<void(int)> notify) { m_readyNotifier = std::move(notify); }

    // Creates the five pages and reports readiness. Once.
    void OnInitialUpdate();
    static int GetPanelWidth() { return kAttrPanelWidth; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnRename();

    CAttrTabCtrl *m_tab = nullptr;
    std::string m_strName; // Shift-JIS, as shown in 1002
    // The single selected field, by number; -1 before the first selection.
    int32_t m_nRenameField = -1;
    QLineEdit *m_edName = nullptr;
    QPushButton *m_btnRename = nullptr;

  protected:
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    platform::MessageTarget *parentTarget() const;
    LRESULT relay(UINT msg, WPARAM wParam, LPARAM lParam);
    void showName(std::string name);
    void layoutChildren();

    platform::MessageTarget *m_pParentTarget = nullptr;
    std::function<void(int)> m_readyNotifier;
    const FieldAttrRec *m_pRenameRec = nullptr; // identity only
    QLabel *m_lblName = nullptr;
    bool m_bInitialised = false;
};

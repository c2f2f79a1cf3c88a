#pragma once
// The splitter that fills the main window: the form view on the left, the
// attribute panel on the right at a fixed width. It relays the messages the
// two exchange, so that neither holds a pointer to the other.
#include "platform/message_target.h"
#include "view/form_view/view_host.h"

#include <QSplitter>

#include <functional>

// The attribute panel's ideal width, and the widest it may be dragged.
constexpr int kAttrPanelIdealWidth = 375;

constexpr int kPaneReadyView = 1;
constexpr int kPaneReadyPanel = 2;

class CMainSplitter : public QSplitter, public platform::MessageTarget, public IAttrPaneHost {
  public:
    explicit CMainSplitter(QWidget *parent = nullptr);

    // The two panes with the targets their messages go to.
    void SetPanes(QWidget *view, platform::MessageTarget *viewTarget, QWidget *panel,
                  platform::MessageTarget *panelTarget);
    // Called once by each pane when it is ready; the second call sizes the
    // panel, puts the view into its first mode and places the main window.
    void SetPaneReady(int bit);
    void HideAttrPane(BOOL allowDragging, BOOL remember) override;
    void ShowAttrPane(BOOL allowDragging, BOOL restore) override;
    void ViewPaneReady() override { SetPaneReady(kPaneReadyView); }
    // What runs when both panes are ready (the frame's window placement).
    void SetOnBothReady(std::function<void()> fn) { m_onBothReady = std::move(fn); }

    // The user's drag of the bar to a new left width (also used by tests).
    void DragBarTo(int leftWidth);
    int gap() const { return handleWidth(); }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    BOOL m_bLocked = 0;
    int32_t m_nReadyBits = 0;
    BOOL m_bFixedRight = 1;
    int32_t m_cxRight = 0;
    int32_t m_cxRemembered = 0;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    bool bothReady() const { return (m_nReadyBits & 3) == 3; }
    void setLocked(BOOL locked);
    void layoutPanes();
    void onBarMoved();

    platform::MessageTarget *m_viewTarget = nullptr;
    platform::MessageTarget *m_panelTarget = nullptr;
    std::function<void()> m_onBothReady;
    bool m_inLayout = false;
};

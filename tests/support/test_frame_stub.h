#pragma once
// A stand-in for the main frame and the splitter around a form view: it holds
// the view as its only child, answers the frame messages the view sends and
// records what the view asked of the frame and of the attribute pane.
#include "platform/message_target.h"
#include "view/form_view/view_host.h"

#include <QWidget>

#include <string>
#include <vector>

class TestFrameStub : public QWidget, public platform::MessageTarget, public IViewFrame, public IAttrPaneHost {
public:
    TestFrameStub();
    ~TestFrameStub() override;

    // The widget that fills the frame (the view).
    void SetCentral(QWidget *widget);

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void EnableCloseItem(bool enable) override { closeEnabled = enable; }
    void HideAttrPane(int allowDrag, int remember) override;
    void ShowAttrPane(int allowDrag, int restore) override;
    void ViewPaneReady() override { paneReady = true; }

    bool closeEnabled = true;
    bool paneShown = false;
    bool paneLocked = true;
    bool paneReady = false;
    std::vector<std::string> paneCalls; // "hide(a,r)", "show(a,r)"
    std::vector<UINT> messages;         // every message the frame received
    std::string fieldName;              // the name box's last text (UM_SETFIELDNAME)
    std::string fontName;               // the format bar's last face (UM_SHOWFONTNAME)

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_central = nullptr;
};

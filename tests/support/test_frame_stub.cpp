/*
 * Logs frame messages and pane requests in vectors a test can read, and keeps the view stretched
 * over the whole frame whenever the frame is resized.
 */
#include "support/test_frame_stub.h"

#include "platform/messages.h"

#include <QResizeEvent>

TestFrameStub::TestFrameStub() { resize(800, 600); }

TestFrameStub::~TestFrameStub() = default;

void TestFrameStub::SetCentral(QWidget *widget) {
    m_central = widget;
    if (widget) {
        widget->setParent(this);
        widget->setGeometry(rect());
    }
}

LRESULT TestFrameStub::OnMessage(UINT msg, WPARAM, LPARAM) {
    messages.push_back(msg);
    return 0;
}

// HideAttrPane(0, 1) logs "hide(0,1)" and sets paneLocked, because the pane counts as locked when
// dragging is not allowed.
void TestFrameStub::HideAttrPane(int allowDrag, int remember) {
    paneCalls.push_back("hide(" + std::to_string(allowDrag) + "," + std::to_string(remember) + ")");
    paneShown = false;
    paneLocked = !allowDrag;
}

void TestFrameStub::ShowAttrPane(int allowDrag, int restore) {
    paneCalls.push_back("show(" + std::to_string(allowDrag) + "," + std::to_string(restore) + ")");
    paneShown = true;
    paneLocked = !allowDrag;
}

void TestFrameStub::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A resize may come before SetCentral has given the frame a view.
    if (m_central)
        m_central->setGeometry(rect());
}

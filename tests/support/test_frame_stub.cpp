/*
 * Keeps a log of the messages and pane calls it gets, with the names and pane state they last set,
 * and stretches one central widget over its whole area, in SetCentral and again at each resize.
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

LRESULT TestFrameStub::OnMessage(UINT msg, WPARAM, LPARAM lParam) {
    messages.push_back(msg);
    // The cast is made for each message, but the text is read for the two below alone, since
    // lParam may hold something else in others.
    const char *text = platform::FromLParam<const char>(lParam);
    if (msg == UM_SETFIELDNAME)
        fieldName = text ? text : "";
    else if (msg == UM_SHOWFONTNAME)
        fontName = text ? text : "";
    return 0;
}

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
    if (m_central)
        m_central->setGeometry(rect());
}

/*
 * Calls a target's handler directly or queues the call on the application object. Queued calls
 * hold a weak handle to a shared cell, which the target's destructor nulls, so they never keep a
 * target alive.
 */
#include "platform/message_target.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

MessageTarget::MessageTarget() : m_self(std::make_shared<MessageTarget *>(this)) {}

MessageTarget::~MessageTarget() { *m_self = nullptr; }

LRESULT SendMessage(MessageTarget *target, UINT msg, WPARAM wParam, LPARAM lParam) {
    return target ? target->OnMessage(msg, wParam, lParam) : 0;
}

bool PostMessage(MessageTarget *target, UINT msg, WPARAM wParam, LPARAM lParam) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!target || !app)
        return false;
    std::weak_ptr<MessageTarget *> handle = target->handle();
    return QMetaObject::invokeMethod(
        app,
        [handle, msg, wParam, lParam] {
            if (auto self = handle.lock(); self && *self)
                (*self)->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void DeliverPostedMessages() {
    // A null receiver and event type 0 flush all events posted to this thread's objects, not just
    // these messages.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, 0);
}

} // namespace platform

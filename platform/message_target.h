#pragma once
// Delivery of the program's private window messages. A window (or any object
// that answers messages) derives from MessageTarget; SendMessage calls its
// handler at once and returns the result, PostMessage queues the call on the
// Qt event loop and drops it when the target is gone by then.
#include "platform/win_types.h"

#include <memory>

namespace platform {

class MessageTarget {
public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    // The message handler: unknown messages return 0.
    virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

    // A handle that outlives the target and reads null once it is destroyed.
    std::weak_ptr<MessageTarget *> handle() const { return m_self; }

private:
    std::shared_ptr<MessageTarget *> m_self;
};

// Synchronous send; 0 when target is null.
LRESULT SendMessage(MessageTarget *target, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Queued send, delivered in posting order by the event loop; false when there
// is no target or no running application object to queue on.
bool PostMessage(MessageTarget *target, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Delivers every message posted so far (for tests and for modal loops).
void DeliverPostedMessages();

// Pointer <-> LPARAM, as the original passed addresses in message arguments.
template <typename T> LPARAM ToLParam(T *p) { return reinterpret_cast<LPARAM>(p); }
template <typename T> T *FromLParam(LPARAM l) { return reinterpret_cast<T *>(l); }

} // namespace platform

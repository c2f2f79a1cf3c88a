#pragma once
// Small helpers for tests of rectangle rings.
#include "platform/outline.h"

#include <vector>

namespace testsupport {

inline OutLine *RingOf(const std::vector<RECT> &rects) {
    OutLine *head = nullptr;
    for (const RECT &rc : rects)
        create_outline(&head)->rc = rc;
    return head;
}

inline std::vector<RECT> RectsOf(OutLine *head) {
    std::vector<RECT> out;
    for (OutLine *p : OutlineRange(head))
        out.push_back(p->rc);
    return out;
}

} // namespace testsupport

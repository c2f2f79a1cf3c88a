/*
 * Copies a ring's node pointers into a vector, so that callers can free or relink nodes while
 * looping, and appends or marks nodes in place.
 */
#include "model/analysis/outline_ring.h"

namespace analysis {

namespace {
long g_allocsLeft = -1;
}

void SetRingAllocFailAfter(long n) { g_allocsLeft = n; }

std::vector<OutLine *> RingNodes(OutLine *head) {
    std::vector<OutLine *> nodes;
    for (OutLine *p : OutlineRange(head))
        nodes.push_back(p);
    return nodes;
}

OutLine *AppendRect(OutLine **head, const RECT &rc) {
    if (g_allocsLeft == 0)
        return nullptr;
    // A negative count is left as it is, so it never reaches 0 and starts failing.
    if (g_allocsLeft > 0)
        --g_allocsLeft;
    OutLine *node = create_outline(head);
    if (node)
        node->rc = rc;
    return node;
}

void SetMarks(OutLine *head, int mark) {
    for (OutLine *p : OutlineRange(head))
        p->nMark = int16_t(mark);
}

} // namespace analysis

/*
 * Keeps rectangles in a circular doubly linked list closed by a sentinel, so that appending and
 * unlinking need no special case at either end. The sentinel is made by the first append and freed
 * with the whole ring. Sorting collects the node pointers, orders them and rewires the links, so
 * node addresses held elsewhere stay valid.
 */
#include "platform/outline.h"

#include <algorithm>
#include <new>
#include <vector>

OutLine *create_outline(OutLine **head) {
    if (!head)
        return nullptr;
    if (!*head) {
        OutLine *sentinel = new (std::nothrow) OutLine;
        if (!sentinel)
            return nullptr;
        sentinel->pPrev = sentinel->pNext = sentinel;
        *head = sentinel;
    }
    // If this allocation fails, a sentinel made just above stays in *head as an empty ring, which
    // the caller still has to free.
    OutLine *node = new (std::nothrow) OutLine;
    if (!node)
        return nullptr;
    OutLine *h = *head;
    node->nMark = 1;
    node->pPrev = h->pPrev;
    node->pNext = h;
    // h->pPrev must still name the old last node here, so it is overwritten only afterwards. In an
    // empty ring that node is the sentinel itself.
    h->pPrev->pNext = node;
    h->pPrev = node;
    return node;
}

void free_outline(OutLine **head) {
    if (!head || !*head)
        return;
    OutLine *h = *head;
    OutLine *p = h->pNext;
    while (p && p != h) {
        OutLine *next = p->pNext;
        delete p;
        p = next;
    }
    delete h;
    *head = nullptr;
}

void free_outline_single(OutLine *node) {
    if (!node)
        return;
    if (node->pPrev)
        node->pPrev->pNext = node->pNext;
    if (node->pNext)
        node->pNext->pPrev = node->pPrev;
    delete node;
}

int count_outline(const OutLine *head) {
    if (!head)
        return 0;
    int n = 0;
    for (const OutLine *p = head->pNext; p && p != head; p = p->pNext)
        ++n;
    return n;
}

void relink_outline(OutLine *head, const std::vector<OutLine *> &order) {
    if (!head)
        return;
    // Starting from the head lets an empty order close the sentinel on itself.
    OutLine *prev = head;
    for (OutLine *n : order) {
        prev->pNext = n;
        n->pPrev = prev;
        prev = n;
    }
    prev->pNext = head;
    head->pPrev = prev;
}

namespace {
template <typename Key> void sortRing(OutLine *head, Key key) {
    if (!head || head->pNext == head)
        return;
    std::vector<OutLine *> nodes;
    for (OutLine *p = head->pNext; p != head; p = p->pNext)
        nodes.push_back(p);
    std::stable_sort(nodes.begin(), nodes.end(), [&](OutLine *a, OutLine *b) { return key(a) < key(b); });
    relink_outline(head, nodes);
}
} // namespace

void sort_outline_by_x(OutLine *head) {
    sortRing(head, [](const OutLine *n) { return n->rc.left; });
}

void sort_outline_by_y(OutLine *head) {
    sortRing(head, [](const OutLine *n) { return n->rc.top; });
}

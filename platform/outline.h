#pragma once
// Rectangle rings of the border library: detected outer borders, inner cells
// and ink pieces, also the cell lists of template fields. A ring has a
// sentinel head whose own rectangle carries nothing; it is empty when the
// head pointer is null or head->pNext is the head.
#include "platform/win_types.h"

#include <cstdint>
#include <vector>

struct OutLine {
    OutLine *pPrev = nullptr;
    RECT rc{};           // image pixels, all four edges inclusive
    int16_t nMark = 0;   // free for the caller; not 0 in a new node
    int32_t nLabel = 0;  // the border library's own bookkeeping
    OutLine *pNext = nullptr;
};

// Appends a node at the end of the ring (creating the sentinel for an empty
// list) and returns it with nMark 1; null when out of memory.
OutLine *create_outline(OutLine **head);
// Frees the whole ring with its sentinel and sets *head to null, so that no
// holder of the list is left pointing at freed nodes.
void free_outline(OutLine **head);
// Unlinks one node and frees it.
void free_outline_single(OutLine *node);
// Sort the ring in place by left edge / top edge, smallest first; nodes
// with equal keys keep their order.
void sort_outline_by_x(OutLine *head);
void sort_outline_by_y(OutLine *head);

// Re-links the ring in the given order; order holds every node of the ring
// exactly once.
void relink_outline(OutLine *head, const std::vector<OutLine *> &order);

// Number of nodes in a ring (0 for a null or empty list).
int count_outline(const OutLine *head);

// Walks a ring: for (OutLine *p : OutlineRange(head)) ...
class OutlineRange {
public:
    explicit OutlineRange(OutLine *head) : m_head(head) {}
    class iterator {
    public:
        iterator(OutLine *p, OutLine *head) : m_p(p), m_head(head) {}
        OutLine *operator*() const { return m_p; }
        iterator &operator++() {
            m_p = m_p->pNext == m_head ? nullptr : m_p->pNext;
            return *this;
        }
        bool operator!=(const iterator &o) const { return m_p != o.m_p; }

    private:
        OutLine *m_p;
        OutLine *m_head;
    };
    iterator begin() const {
        if (!m_head || m_head->pNext == m_head || !m_head->pNext)
            return end();
        return iterator(m_head->pNext, m_head);
    }
    iterator end() const { return iterator(nullptr, m_head); }

private:
    OutLine *m_head;
};

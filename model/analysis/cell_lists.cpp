/*
 * Measures, orders and copies box rectangles held in OutLine rings. Rows are found by RowEnds on
 * nodes sorted by top edge; GroupCellsIntoRows and SortCellsReadingOrder build on it and relink
 * the caller's ring in place. Collect and CopyCellsInside leave the source ring alone and append
 * copies to an output ring, which the caller has to free even after an error, as it may then hold
 * some of the copies. Where vectors are built, a failed allocation is caught and becomes an error
 * code or false.
 */
#include "model/analysis/cell_lists.h"

#include "model/analysis/analysis_geometry.h"
#include "model/analysis/outline_ring.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

using namespace analysis;

namespace {

bool ByTop(const OutLine *a, const OutLine *b) { return a->rc.top < b->rc.top; }
bool ByLeft(const OutLine *a, const OutLine *b) { return a->rc.left < b->rc.left; }

// Splits nodes sorted by top edge into rows; returns the row ends.
std::vector<size_t> RowEnds(const std::vector<OutLine *> &nodes) {
    std::vector<size_t> ends;
    size_t i = 0;
    while (i < nodes.size()) {
        // The topmost cell of a row sets its middle, and the row runs on while the next cells span
        // that height. From a cell of 100 to 140 the middle is 120: a cell of 110 to 150 joins,
        // one starting at 125 opens a new row.
        const long long cy = ((long long)nodes[i]->rc.top + nodes[i]->rc.bottom) / 2;
        size_t j = i + 1;
        while (j < nodes.size() && nodes[j]->rc.top <= cy && cy <= nodes[j]->rc.bottom)
            ++j;
        // Ends are exclusive: two rows of 3 give 3 and 6.
        ends.push_back(j);
        i = j;
    }
    return ends;
}

// Reading order in place; the row ends of the result.
std::vector<size_t> OrderRows(OutLine *list, std::vector<OutLine *> &nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), ByTop);
    std::vector<size_t> ends = RowEnds(nodes);
    size_t start = 0;
    for (size_t end : ends) {
        // Sorts within one row only; sorting the whole list by left edge would mix the rows.
        std::stable_sort(nodes.begin() + long(start), nodes.begin() + long(end), ByLeft);
        start = end;
    }
    relink_outline(list, nodes);
    return ends;
}

// The collecting steps around a rectangle; copies go to *out, `taken` marks
// the source cells already copied.
class Collector {
public:
    Collector(OutLine *cells, OutLine **out) : m_cells(RingNodes(cells)), m_taken(m_cells.size(), 0), m_out(out) {}

    // False means that copying failed; finding no cell at the point is a success.
    bool PickCellAtPoint(LONG x, LONG y) {
        size_t best = m_cells.size();
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const RECT &c = m_cells[i]->rc;
            // Cells already taken are skipped, so a second corner in the same cell can pick a
            // larger cell around it. A point on an edge is in no cell.
            if (m_taken[i] || !(c.left < x && x < c.right && c.top < y && y < c.bottom))
                continue;
            // Of nested cells the smallest wins, and the earlier one when areas are equal.
            if (best == m_cells.size() || RectArea(c) < RectArea(m_cells[best]->rc))
                best = i;
        }
        return best == m_cells.size() || take(best);
    }
    bool PickCellsOnHLine(LONG y, LONG left, LONG right) {
        // Takes cells the line runs through whose sides both lie strictly between its ends; a cell
        // that reaches past an end is left to the corner picks.
        return pickWhere([&](const RECT &c) { return c.top < y && y < c.bottom && c.left > left && c.right < right; });
    }
    bool PickCellsOnVLine(LONG x, LONG top, LONG bottom) {
        return pickWhere([&](const RECT &c) { return c.left < x && x < c.right && c.top > top && c.bottom < bottom; });
    }
    bool PickCellsInside(const RECT &r) {
        return pickWhere([&](const RECT &c) { return RectStrictlyInside(c, r); });
    }
    std::vector<OutLine *> &copies() { return m_copies; }

private:
    template <typename Test> bool pickWhere(Test test) {
        for (size_t i = 0; i < m_cells.size(); ++i)
            if (!m_taken[i] && test(m_cells[i]->rc) && !take(i))
                return false;
        return true;
    }
    bool take(size_t i) {
        OutLine *copy = AppendRect(m_out, m_cells[i]->rc);
        if (!copy)
            return false;
        // Marked only after the copy succeeded; the mark keeps later steps from copying the cell
        // twice.
        m_taken[i] = 1;
        m_copies.push_back(copy);
        return true;
    }

    // Must stay declared before m_taken: members are initialised in this order, and m_taken takes
    // its size from m_cells.
    std::vector<OutLine *> m_cells;
    std::vector<char> m_taken;
    OutLine **m_out;
    std::vector<OutLine *> m_copies;
};

int Collect(const RECT &r, OutLine *cells, OutLine **out, bool dropOverlaps) {
    if (!out)
        return CELLS_ERR_MEMORY;
    try {
        Collector c(cells, out);
        // Corners come first, then edges, then the inside. The chain stops at the first failed
        // copy, and its order is also the order of the copies, which decides between equal cells
        // below.
        const bool ok = c.PickCellAtPoint(r.left, r.top) && c.PickCellAtPoint(r.left, r.bottom) &&
                        c.PickCellAtPoint(r.right, r.top) && c.PickCellAtPoint(r.right, r.bottom) &&
                        c.PickCellsOnHLine(r.top, r.left, r.right) &&
                        c.PickCellsOnHLine(r.bottom, r.left, r.right) &&
                        c.PickCellsOnVLine(r.left, r.top, r.bottom) &&
                        c.PickCellsOnVLine(r.right, r.top, r.bottom) && c.PickCellsInside(r);
        if (!ok)
            return CELLS_ERR_MEMORY;
        std::vector<OutLine *> &copies = c.copies();
        // Cells sharing one pixel line, such as 10 to 20 and 20 to 30, already count as
        // overlapping. Losers are only marked here, so they still take part in later comparisons
        // and no pointer goes stale during the loops.
        if (dropOverlaps) {
            for (size_t i = 0; i < copies.size(); ++i)
                for (size_t j = i + 1; j < copies.size(); ++j) {
                    if (!RectsIntersect(copies[i]->rc, copies[j]->rc))
                        continue;
                    // The larger goes; of equal ones, the earlier.
                    if (RectArea(copies[j]->rc) > RectArea(copies[i]->rc))
                        copies[j]->nMark = 0;
                    else
                        copies[i]->nMark = 0;
                }
        }
        // Runs without dropOverlaps too, so it relies on fresh copies having an nMark other than
        // 0.
        int kept = 0;
        for (OutLine *copy : copies) {
            if (copy->nMark == 0)
                free_outline_single(copy);
            else
                ++kept;
        }
        return kept;
    } catch (const std::bad_alloc &) {
        return CELLS_ERR_MEMORY;
    }
}

} // namespace

void CellStats(OutLine *list, int *meanWidth, int *meanHeight, int *devWidth, int *devHeight, int *count) {
    long long sumW = 0, sumH = 0;
    int n = 0;
    for (OutLine *p : OutlineRange(list)) {
        sumW += RectWidth(p->rc);
        sumH += RectHeight(p->rc);
        ++n;
    }
    // Means are cut to whole pixels, and an empty list gives 0 throughout.
    const long long mw = n ? sumW / n : 0, mh = n ? sumH / n : 0;
    long long dw = 0, dh = 0;
    if (n > 1) {
        long long sw = 0, sh = 0;
        for (OutLine *p : OutlineRange(list)) {
            const long long ew = RectWidth(p->rc) - mw, eh = RectHeight(p->rc) - mh;
            sw += ew * ew;
            sh += eh * eh;
        }
        // Sample deviation, with n - 1 as divisor and the fraction dropped: widths 40 and 45 have
        // the mean 42, squares 4 + 9 = 13 and the deviation 3.
        dw = (long long)std::sqrt(double(sw / (n - 1)));
        dh = (long long)std::sqrt(double(sh / (n - 1)));
    }
    if (meanWidth)
        *meanWidth = int(mw);
    if (meanHeight)
        *meanHeight = int(mh);
    if (devWidth)
        *devWidth = int(dw);
    if (devHeight)
        *devHeight = int(dh);
    if (count)
        *count = n;
}

int GroupCellsIntoRows(OutLine *list, int *rows, int *cellsPerRow) {
    try {
        std::vector<OutLine *> nodes = RingNodes(list);
        int nRows = 0, nLast = 0;
        if (nodes.size() <= 1) {
            nRows = nodes.empty() ? 0 : 1;
            nLast = int(nodes.size());
        } else {
            std::stable_sort(nodes.begin(), nodes.end(), ByTop);
            std::vector<size_t> ends = RowEnds(nodes);
            if (ends.size() == 1) {
                std::stable_sort(nodes.begin(), nodes.end(), ByLeft);
                relink_outline(list, nodes);
                nRows = 1;
                nLast = int(nodes.size());
            } else {
                // The ring is relinked before the row lengths are compared, so it is in reading
                // order even when the call fails; *rows and *cellsPerRow are then left unset.
                ends = OrderRows(list, nodes);
                size_t start = 0, previous = 0;
                for (size_t r = 0; r < ends.size(); ++r) {
                    // Ends 3, 6 and 8 mean lengths 3, 3 and 2, and the last row gives the error.
                    const size_t length = ends[r] - start;
                    if (r > 0 && length != previous)
                        return CELLS_ERR_ROW_DIGITS;
                    previous = length;
                    start = ends[r];
                }
                nRows = int(ends.size());
                nLast = int(previous);
            }
        }
        if (rows)
            *rows = nRows;
        if (cellsPerRow)
            *cellsPerRow = nLast;
        return 1;
    } catch (const std::bad_alloc &) {
        return CELLS_ERR_MEMORY;
    }
}

// Shows the memory message itself, unlike GroupCellsIntoRows, which only returns a code.
bool SortCellsReadingOrder(OutLine *list) {
    try {
        std::vector<OutLine *> nodes = RingNodes(list);
        OrderRows(list, nodes);
        return true;
    } catch (const std::bad_alloc &) {
        platform::AfxMessageBox(QStringLiteral("作業領域が確保できません!!"));
        return false;
    }
}

void CellsBounds(OutLine *list, RECT *bounds) {
    if (!bounds)
        return;
    bool first = true;
    RECT u{};
    for (OutLine *p : OutlineRange(list)) {
        // The first cell replaces the zero rectangle, which would otherwise pull the bounds to the
        // image corner. An empty list gives all zeros.
        u = first ? p->rc : UnionRect(u, p->rc);
        first = false;
    }
    *bounds = u;
}

// Overlapping picks are thinned out, so the count can be lower than the number of cells the
// rectangle reaches.
int CollectCellsAround(const RECT &rect, OutLine *cells, OutLine **out) { return Collect(rect, cells, out, true); }

int CollectCellsNear(const RECT &rect, OutLine *cells, OutLine **out) { return Collect(rect, cells, out, false); }

int CopyCellsInside(const RECT &box, OutLine *cells, bool strictly, OutLine **out) {
    int n = 0;
    for (OutLine *p : OutlineRange(cells)) {
        if (!(strictly ? RectStrictlyInside(p->rc, box) : RectInside(p->rc, box)))
            continue;
        // Copies made before the failure stay in *out for the caller to free.
        if (!AppendRect(out, p->rc))
            return CELLS_ERR_MEMORY;
        ++n;
    }
    return n;
}

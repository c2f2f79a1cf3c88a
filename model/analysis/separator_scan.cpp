#include "model/analysis/separator_scan.h"

#include "model/analysis/analysis_geometry.h"
#include "model/analysis/outline_ring.h"
#include "platform/imaging/borders.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

using namespace analysis;

namespace {

int SetDigits(int *digits, int value) {
    if (digits)
        *digits = value;
    return value;
}

bool ImageUsable(HGLOBAL hBits, int bytesPerRow, int height) {
    return hBits && bytesPerRow > 0 && height > 0 && GlobalSize(hBits) / size_t(bytesPerRow) >= size_t(height);
}

// Locks the bits for reading while it lives.
class LockedRows {
public:
    explicit LockedRows(HGLOBAL h) : m_h(h), m_rows(static_cast<const uint8_t *>(GlobalLock(h))) {}
    ~LockedRows() {
        if (m_rows)
            GlobalUnlock(m_h);
    }
    LockedRows(const LockedRows &) = delete;
    LockedRows &operator=(const LockedRows &) = delete;
    const uint8_t *rows() const { return m_rows; }

private:
    HGLOBAL m_h;
    const uint8_t *m_rows;
};

// The ink pieces of an area of the cell for the tick scan, after the rows'
// runs longer than the widest tick are erased: on a turned form the slanted
// top or bottom rule reaches into the area at one end, and its sliver would
// join the ticks there into one wide piece.
void TickPieces(HGLOBAL hBits, int bytesPerRow, int height, int dpi, RECT area, int widest, OutLine **pieces) {
    area = MakeRect(std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                    std::min<LONG>(area.right, bytesPerRow * 8 - 1), std::min<LONG>(area.bottom, height - 1));
    if (area.left > area.right || area.top > area.bottom)
        return;
    LockedRows locked(hBits);
    if (!locked.rows())
        return;
    // The area's rows, whole bytes from the one holding its left edge, each
    // copy padded to 16 bits as the border library takes it.
    const int firstByte = int(area.left) / 8, lastByte = int(area.right) / 8;
    const int bpr = (lastByte - firstByte + 2) / 2 * 2, rows = int(RectHeight(area));
    HGLOBAL hCopy = GlobalAlloc(GHND, size_t(bpr) * size_t(rows));
    auto *copy = hCopy ? static_cast<uint8_t *>(GlobalLock(hCopy)) : nullptr;
    if (!copy) {
        if (hCopy)
            GlobalFree(hCopy);
        return;
    }
    const int width = bpr * 8;
    auto bit = [](const uint8_t *row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
    for (int y = 0; y < rows; ++y) {
        uint8_t *dst = copy + size_t(y) * size_t(bpr);
        std::memcpy(dst, locked.rows() + size_t(area.top + y) * size_t(bytesPerRow) + size_t(firstByte),
                    size_t(lastByte - firstByte + 1));
        for (int x = 0; x < width;) {
            if ((x & 7) == 0 && dst[x >> 3] == 0) {
                x += 8;
                continue;
            }
            if (!bit(dst, x)) {
                ++x;
                continue;
            }
            int e = x;
            while (e + 1 < width) {
                if (((e + 1) & 7) == 0 && e + 8 < width && dst[(e + 1) >> 3] == 0xFF)
                    e += 8;
                else if (bit(dst, e + 1))
                    ++e;
                else
                    break;
            }
            if (e - x + 1 > widest)
                for (int i = x; i <= e; ++i)
                    dst[i >> 3] = uint8_t(dst[i >> 3] & ~(0x80 >> (i & 7)));
            x = e + 1;
        }
    }
    GlobalUnlock(hCopy);
    const int dx = firstByte * 8;
    RECT local = MakeRect(area.left - dx, 0, area.right - dx, rows - 1);
    OutLine *found = nullptr;
    Extract_OutLine_Border2(hCopy, bpr, rows, dpi, &local, &found, 4);
    GlobalFree(hCopy);
    for (OutLine *p : OutlineRange(found))
        if (!AppendRect(pieces, MakeRect(p->rc.left + dx, p->rc.top + area.top, p->rc.right + dx,
                                         p->rc.bottom + area.top)))
            break;
    free_outline(&found);
}

// The ink pieces of the wide cell, strip by strip (10 mm each), each strip
// narrowed to the inner cell it holds when that cell fills its part of the
// cell, so that lines of neighbouring boxes stay out. The cells and the
// pieces come from one labelling each of the whole cell; a strip takes the
// cells lying wholly inside it and the pieces reaching its searched part.
void CollectStripPieces(const RECT &cell, HGLOBAL hBits, int bytesPerRow, int height, int dpi, int M,
                        OutLine **pieces) {
    const int strip = TenthsMmToPixels(dpi, 100);
    const int beyond = TenthsMmToPixels(dpi, 20);
    if (strip <= 0)
        return;
    const long long cellHeight = RectHeight(cell);
    const long long imageRight = (long long)bytesPerRow * 8 - 1, imageBottom = height - 1;

    RECT whole = MakeRect(cell.left - beyond, cell.top - beyond, cell.right + beyond, cell.bottom + beyond);
    OutLine *inner = nullptr;
    Extract_InLine_Border(hBits, bytesPerRow, height, dpi, &whole, &inner);
    std::vector<RECT> cells;
    for (OutLine *c : OutlineRange(inner))
        cells.push_back(c->rc);
    free_outline(&inner);

    std::vector<RECT> searches;
    long long stripLeft = (long long)cell.left - beyond;
    bool first = true;
    long long previousRight = 0;
    while (stripLeft < cell.right) {
        long long stripRight = stripLeft + strip - 1;
        if (stripRight > cell.right)
            stripRight = (long long)cell.right + beyond;
        // The strip as a labelling of its own would see it: clipped to the
        // image, and a cell touching its edge is open there.
        const long long aLeft = std::max<long long>(stripLeft, 0), aRight = std::min(stripRight, imageRight);
        const long long aTop = std::max<long long>((long long)cell.top - beyond, 0);
        const long long aBottom = std::min((long long)cell.bottom + beyond, imageBottom);
        const RECT part = MakeRect(first ? cell.left : LONG(previousRight + 1), cell.top,
                                   LONG(std::min<long long>(stripRight, cell.right)), cell.bottom);

        bool united = false;
        RECT u{};
        for (const RECT &c : cells) {
            if (!(c.left > aLeft && c.right < aRight && c.top > aTop && c.bottom < aBottom))
                continue;
            if (RectWidth(c) > RectWidth(part) + 2 || RectHeight(c) > cellHeight + 2)
                continue;
            const long long cx = ((long long)c.left + c.right) >> 1;
            const long long cy = ((long long)c.top + c.bottom) >> 1;
            if (!(cx > cell.left && cx < cell.right && cy > cell.top && cy < cell.bottom))
                continue;
            u = united ? UnionRect(u, c) : c;
            united = true;
        }

        RECT search = part;
        if (united && u.left - part.left < M && part.right - u.right < M)
            search = MakeRect(std::max(u.left, cell.left), u.top + 2, std::min(u.right, cell.right), u.bottom - 2);
        if (search.left <= search.right && search.top <= search.bottom)
            searches.push_back(search);

        previousRight = stripRight;
        stripLeft = stripRight + 1;
        first = false;
    }
    if (searches.empty())
        return;

    RECT bounds = searches[0];
    for (const RECT &r : searches)
        bounds = UnionRect(bounds, r);
    OutLine *all = nullptr;
    TickPieces(hBits, bytesPerRow, height, dpi, bounds, int(M * 1.5 + 0.5), &all);
    // Each piece once, whole across strip borders (cut only to the cell's
    // sides and to the rows of the first strip it reaches), so that neither
    // a tick on a border nor the sliver of a slanted rule is cut into
    // tick-sized parts.
    for (OutLine *p : OutlineRange(all))
        for (const RECT &r : searches) {
            if (p->rc.right < r.left || p->rc.left > r.right || p->rc.bottom < r.top || p->rc.top > r.bottom)
                continue;
            const RECT cut = MakeRect(std::max(p->rc.left, cell.left), std::max(p->rc.top, r.top),
                                      std::min(p->rc.right, cell.right), std::min(p->rc.bottom, r.bottom));
            if (cut.left <= cut.right && cut.top <= cut.bottom && std::max(RectWidth(cut), RectHeight(cut)) >= 4)
                AppendRect(pieces, cut);
            break;
        }
    free_outline(&all);
}

} // namespace

int CountInkInRowSpan(const uint8_t *rows, int bytesPerRow, int height, int row, int first, int last) {
    if (!rows || bytesPerRow <= 0 || row < 0 || row >= height || first < 0 || last < first ||
        (long long)last >= (long long)bytesPerRow * 8)
        return 0;
    const uint8_t *p = rows + size_t(row) * size_t(bytesPerRow);
    const int firstByte = first >> 3, lastByte = last >> 3;
    const unsigned firstMask = 0xFFu >> (first & 7);
    const unsigned lastMask = (0xFF00u >> ((last & 7) + 1)) & 0xFFu;
    if (firstByte == lastByte)
        return std::popcount(unsigned(p[firstByte]) & firstMask & lastMask);
    int n = std::popcount(unsigned(p[firstByte]) & firstMask);
    for (int b = firstByte + 1; b < lastByte; ++b)
        n += std::popcount(unsigned(p[b]));
    return n + std::popcount(unsigned(p[lastByte]) & lastMask);
}

int ScanDottedSeparators(const RECT &box, HGLOBAL hBits, int bytesPerRow, int height, int dpi, int *digits,
                         int options) {
    if (dpi <= 0 || !ImageUsable(hBits, bytesPerRow, height))
        return SetDigits(digits, 1);
    const int M = TenthsMmToPixels(dpi, 10);
    RECT area = box;
    if (options & SCAN_BEYOND_BOX) {
        const int grow = TenthsMmToPixels(dpi, 20);
        area = MakeRect(box.left - grow, box.top - grow, box.right + grow, box.bottom + grow);
    }
    // Dots from 0.2 mm up, the size from which the form analysis also takes
    // a dotted line for a broken one.
    const int minDot = DottedLineDotPixels(dpi);
    OutLine *pieces = nullptr;
    Extract_OutLine_Border2(hBits, bytesPerRow, height, dpi, &area, &pieces, minDot);
    if (count_outline(pieces) == 0) {
        free_outline(&pieces);
        return SetDigits(digits, 1);
    }
    sort_outline_by_x(pieces);

    const long long boxW = RectWidth(box), boxH = RectHeight(box);
    const long long maxDot = (long long)(M * 1.5 + 0.5), minDotHeight = minDot;
    const long long widen = (M + 1) / 2;
    // A run is a separator when it holds three dots and reaches over half
    // the box's height: the pieces of a printed label stacked in one column
    // are a short run, a dotted line between digits spans the box.
    int separators = 0, run = 0;
    long long previousCentre = 0, runTop = 0, runBottom = 0;
    auto closeRun = [&] {
        if (run >= 3 && (runBottom - runTop + 1) * 2 >= boxH)
            ++separators;
    };
    for (OutLine *p : OutlineRange(pieces)) {
        const RECT &d = p->rc;
        const long long w = RectWidth(d), h = RectHeight(d);
        const bool isDot = d.left < box.right && d.right > box.left && d.top > box.top && d.bottom < box.bottom &&
                           w < boxW && h < boxH && d.left - box.left > M && box.right - d.right > M &&
                           w <= maxDot && h <= maxDot && h >= minDotHeight;
        if (!isDot)
            continue;
        if (run > 0 && d.left - widen <= previousCentre && previousCentre <= d.right + widen) {
            ++run;
            runTop = std::min<long long>(runTop, d.top);
            runBottom = std::max<long long>(runBottom, d.bottom);
        } else {
            closeRun();
            run = 1;
            runTop = d.top;
            runBottom = d.bottom;
        }
        previousCentre = ((long long)d.left + d.right + 1) >> 1;
    }
    closeRun();
    free_outline(&pieces);
    return SetDigits(digits, separators + 1);
}

int ScanTickSeparators(const RECT &box, const RECT &cell, HGLOBAL hBits, int bytesPerRow, int height, int dpi,
                       int *digits) {
    if (dpi <= 0 || !ImageUsable(hBits, bytesPerRow, height))
        return SetDigits(digits, 1);
    const int M = TenthsMmToPixels(dpi, 10);
    if (RectHeight(cell) > 13LL * M)
        return SetDigits(digits, 1);

    OutLine *pieces = nullptr;
    if (RectWidth(cell) <= 20LL * M) {
        RECT area = MakeRect(cell.left, cell.top + 2, cell.right, cell.bottom - 2);
        if (area.top <= area.bottom)
            TickPieces(hBits, bytesPerRow, height, dpi, area, int(M * 1.5 + 0.5), &pieces);
    } else {
        CollectStripPieces(cell, hBits, bytesPerRow, height, dpi, M, &pieces);
    }
    if (count_outline(pieces) == 0) {
        free_outline(&pieces);
        return SetDigits(digits, 1);
    }
    sort_outline_by_x(pieces);

    LockedRows locked(hBits);
    const long long maxHigh = (long long)(M * 2.5 + 0.5), maxWide = (long long)(M * 1.5 + 0.5);
    const long long minHigh = (long long)(M * 0.3 + 0.5);
    int groups = 0;
    bool haveTick = false;
    RECT previous{};
    for (OutLine *p : OutlineRange(pieces)) {
        const RECT &t = p->rc;
        const long long w = RectWidth(t), h = RectHeight(t);
        if (t.left - cell.left <= M || cell.right - t.right <= M)
            continue;
        if (haveTick && t.left < previous.right + 2)
            continue;
        if (h > maxHigh || w > maxWide || h < minHigh)
            continue;
        if (!(t.bottom < cell.top + 3LL * M || t.top > cell.bottom - 3LL * M))
            continue;
        const bool nearTop = t.top - cell.top < cell.bottom - t.bottom;
        const int row = int(nearTop ? t.top - 1 : t.bottom + 1);
        if (CountInkInRowSpan(locked.rows(), bytesPerRow, height, row, int(t.left), int(t.right)) < 1)
            continue;
        if (!haveTick || t.left - previous.left > M)
            ++groups;
        previous = t;
        haveTick = true;
    }
    free_outline(&pieces);
    return SetDigits(digits, groups + 1);
}

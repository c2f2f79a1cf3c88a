#include "model/analysis/form_analysis.h"

#include "model/analysis/analysis_geometry.h"
#include "model/analysis/outline_ring.h"
#include "model/analysis/separator_scan.h"
#include "platform/imaging/borders.h"
#include "platform/message_box.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <vector>

using namespace analysis;

namespace {

// A bits block that holds at least bytesPerRow x height bytes.
bool BitsBlockFits(HGLOBAL hBits, int bytesPerRow, int height) {
    if (!hBits || bytesPerRow <= 0 || height <= 0)
        return false;
    return GlobalSize(hBits) / size_t(bytesPerRow) >= size_t(height);
}

// Union-find over list positions, so that chains of joined cells end in one
// group whatever order their pairs were found in.
struct Groups {
    std::vector<int> parent;
    explicit Groups(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int i) {
        while (parent[size_t(i)] != i) {
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    }
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[size_t(std::max(a, b))] = std::min(a, b); // the earlier cell stays the root
    }
};

// The gap between two cells of a row holds a broken vertical line: at least
// two ink pieces whose horizontal centres lie within `tol` of the first's,
// leaving at least a quarter of the gap's height white between them. A ruled
// line that only lost a few pixels in the scan is mostly ink and still
// separates the cells.
bool GapHoldsBrokenLine(HGLOBAL hBits, int bytesPerRow, int height, int dpi, RECT gap, int tol) {
    if (gap.top > gap.bottom)
        std::swap(gap.top, gap.bottom);
    OutLine *pieces = nullptr;
    const int n = Extract_OutLine_Border2(hBits, bytesPerRow, height, dpi, &gap, &pieces, DottedLineDotPixels(dpi));
    bool broken = false;
    if (n >= 2 && count_outline(pieces) >= 2) {
        sort_outline_by_x(pieces);
        std::vector<OutLine *> nodes = RingNodes(pieces);
        const long long firstCentre = ((long long)nodes[0]->rc.left + nodes[0]->rc.right) / 2;
        std::vector<std::pair<LONG, LONG>> spans{{nodes[0]->rc.top, nodes[0]->rc.bottom}};
        for (size_t i = 1; i < nodes.size(); ++i) {
            const long long centre = ((long long)nodes[i]->rc.left + nodes[i]->rc.right) / 2;
            if (std::llabs(centre - firstCentre) < tol)
                spans.emplace_back(nodes[i]->rc.top, nodes[i]->rc.bottom);
        }
        // Rows of the gap the counted pieces cover.
        std::sort(spans.begin(), spans.end());
        long long covered = 0, end = LLONG_MIN;
        for (const auto &[top, bottom] : spans) {
            const long long from = std::max<long long>(top, end + 1);
            if (bottom >= from)
                covered += bottom - from + 1;
            end = std::max<long long>(end, bottom);
        }
        broken = spans.size() >= 2 && covered * 4 <= RectHeight(gap) * 3;
    }
    free_outline(&pieces);
    return broken;
}

bool InsideMargins(const RECT &r, int W, int H, int m) {
    return r.left >= m && r.top >= m && r.right <= W - m && r.bottom <= H - m;
}

int ReadHeaderInt32(const uint8_t *p) {
    return int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

namespace {

// The dilated copy in a new block allocated with `flags`.
HGLOBAL ExpandInto(HGLOBAL hBits, int bytesPerRow, int height, UINT flags) {
    if (!BitsBlockFits(hBits, bytesPerRow, height))
        return nullptr;
    const auto *src = static_cast<const uint8_t *>(GlobalLock(hBits));
    if (!src) {
        platform::AfxMessageBox(QStringLiteral("GlobalLock error himg : ExpandImage"));
        return nullptr;
    }
    HGLOBAL hCopy = GlobalAlloc(flags, size_t(bytesPerRow) * size_t(height));
    if (!hCopy) {
        GlobalUnlock(hBits);
        platform::AfxMessageBox(QStringLiteral("画像データ拡張用のメモリ領域が確保できません !!"));
        return nullptr;
    }
    auto *dst = static_cast<uint8_t *>(GlobalLock(hCopy));
    if (!dst) {
        GlobalUnlock(hBits);
        GlobalFree(hCopy);
        platform::AfxMessageBox(QStringLiteral("GlobalLock error htmp : ExpandImage"));
        return nullptr;
    }
    ExpandImageBits(src, bytesPerRow, MakeRect(0, 0, bytesPerRow * 8 - 1, height - 1), dst, bytesPerRow, 0, 0);
    GlobalUnlock(hCopy);
    GlobalUnlock(hBits);
    return hCopy;
}

} // namespace

HGLOBAL ExpandImage(HGLOBAL hBits, int bytesPerRow, int height) { return ExpandInto(hBits, bytesPerRow, height, GHND); }

void MergeBoxRows(OutLine **innerCells, HGLOBAL hBits, int bytesPerRow, int height, int dpi) {
    if (!innerCells || count_outline(*innerCells) < 2 || dpi <= 0)
        return;
    OutLine *head = *innerCells;
    SetMarks(head, 0);
    const int tol = TenthsMmToPixels(dpi, 10);
    sort_outline_by_y(head);
    std::vector<OutLine *> cells = RingNodes(head);
    Groups groups(cells.size());
    bool anyJoined = false;

    for (size_t i = 0; i < cells.size(); ++i) {
        const RECT a = cells[i]->rc;
        const long long hA = RectHeight(a), cyA = ((long long)a.top + a.bottom) >> 1;
        for (size_t j = i + 1; j < cells.size(); ++j) {
            const RECT b = cells[j]->rc;
            if (a.bottom < b.top)
                break;
            RECT gap;
            if (a.left > b.right) {
                if (a.left - b.right > tol)
                    continue;
                gap = MakeRect(b.right, b.top, a.left, a.bottom);
            } else if (a.right < b.left) {
                if (b.left - a.right > tol)
                    continue;
                gap = MakeRect(a.right, a.top, b.left, b.bottom);
            } else {
                continue; // overlapping columns: no gap between them to look into
            }
            const long long hB = RectHeight(b), cyB = ((long long)b.top + b.bottom) >> 1;
            if (std::llabs(hA - hB) > tol || std::llabs(cyA - cyB) > tol)
                continue;
            if (GapHoldsBrokenLine(hBits, bytesPerRow, height, dpi, gap, tol)) {
                groups.join(int(i), int(j));
                anyJoined = true;
            }
        }
    }
    if (!anyJoined)
        return;

    // Each group becomes its first cell in list order, grown to the union.
    std::vector<OutLine *> kept;
    kept.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const size_t root = size_t(groups.find(int(i)));
        if (root == i) {
            kept.push_back(cells[i]);
            continue;
        }
        cells[root]->rc = UnionRect(cells[root]->rc, cells[i]->rc);
    }
    for (size_t i = 0; i < cells.size(); ++i)
        if (size_t(groups.find(int(i))) != i)
            free_outline_single(cells[i]);
    relink_outline(head, kept);
}

void SortOutlinesByArea(OutLine *head) {
    std::vector<OutLine *> nodes = RingNodes(head);
    if (nodes.size() < 2)
        return;
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const OutLine *a, const OutLine *b) { return RectArea(a->rc) > RectArea(b->rc); });
    relink_outline(head, nodes);
}

int FindReferenceRects(CTmpl *tmpl, OutLine **outerCells, int bytesPerRow, int height, int dpi) {
    if (!tmpl)
        return 0;
    free_outline(&tmpl->pRefRects);
    tmpl->nRefRects = 0;
    tmpl->rcRefRects = RECT{};
    if (!outerCells || !*outerCells || dpi <= 0 || bytesPerRow <= 0 || height <= 0)
        return 0;
    OutLine *outer = *outerCells;
    SetMarks(outer, 0);
    const int W = bytesPerRow * 8, H = height;
    const int m = 3 * TenthsMmToPixels(dpi, 10);
    bool outOfMemory = false;

    // Large frames, until together they cover half the page each way.
    const long long minW = (long long)(W * 0.1 + 0.5), maxW = (long long)(W * 0.99 + 0.5);
    const long long minH = (long long)(H * 0.1 + 0.5), maxH = (long long)(H * 0.99 + 0.5);
    for (OutLine *p : OutlineRange(outer)) {
        const long long w = RectWidth(p->rc), h = RectHeight(p->rc);
        if (!InsideMargins(p->rc, W, H, m) || w < minW || w > maxW || h < minH || h > maxH)
            continue;
        if (!AppendRect(&tmpl->pRefRects, p->rc)) {
            outOfMemory = true;
            break;
        }
        p->nMark = 1;
    }
    if (!outOfMemory && count_outline(tmpl->pRefRects) > 1) {
        SortOutlinesByArea(tmpl->pRefRects);
        std::vector<OutLine *> frames = RingNodes(tmpl->pRefRects);
        RECT u = frames[0]->rc;
        size_t i = 0;
        while (i < frames.size()) {
            u = UnionRect(u, frames[i]->rc);
            ++i;
            if (RectWidth(u) >= W / 2 && RectHeight(u) >= H / 2)
                break;
        }
        for (; i < frames.size(); ++i)
            free_outline_single(frames[i]);
    }

    // Bands: the largest unused border of each fifth of the page, at least
    // 10 mm by 6 mm.
    const int bandHeight = H / 5;
    const long long minBandW = TenthsMmToPixels(dpi, 100), minBandH = TenthsMmToPixels(dpi, 60);
    for (int f = 0; f < 5 && !outOfMemory; ++f) {
        const long long start = (long long)bandHeight * f, end = (long long)bandHeight * (f + 1);
        OutLine *best = nullptr;
        for (OutLine *p : OutlineRange(outer)) {
            if (p->nMark != 0 || !InsideMargins(p->rc, W, H, m))
                continue;
            if (p->rc.top > end || p->rc.bottom < start)
                continue;
            if (RectWidth(p->rc) < minBandW || RectHeight(p->rc) < minBandH)
                continue;
            if (!best || RectArea(p->rc) > RectArea(best->rc))
                best = p;
        }
        if (!best)
            continue;
        if (!AppendRect(&tmpl->pRefRects, best->rc)) {
            outOfMemory = true;
            break;
        }
        best->nMark = 1;
    }

    SortOutlinesByArea(tmpl->pRefRects);
    tmpl->nRefRects = int16_t(count_outline(tmpl->pRefRects));
    std::vector<OutLine *> refs = RingNodes(tmpl->pRefRects);
    if (!refs.empty()) {
        RECT u = refs[0]->rc;
        for (OutLine *r : refs)
            u = UnionRect(u, r->rc);
        tmpl->rcRefRects = u;
    }
    return outOfMemory ? 0 : tmpl->nRefRects;
}

void DropEmptyFrames(OutLine *outerCells, OutLine *innerCells) {
    const std::vector<OutLine *> inner = RingNodes(innerCells);
    for (OutLine *o : RingNodes(outerCells)) {
        const bool holdsCell = std::any_of(inner.begin(), inner.end(),
                                           [o](const OutLine *c) { return RectStrictlyInside(c->rc, o->rc); });
        if (!holdsCell)
            free_outline_single(o);
    }
}

void ExtractCells(HGLOBAL hImageBits, int imageWidth, int imageHeight, int dpi, CTmpl *tmpl,
                  OutLine **outerCells, OutLine **innerCells) {
    free_outline(outerCells);
    free_outline(innerCells);
    if (tmpl) {
        free_outline(&tmpl->pRefRects);
        tmpl->nRefRects = 0;
    }
    if (!outerCells || !innerCells || dpi <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return;
    const int w16 = (imageWidth + 15) / 16 * 16;
    const int bytesPerRow = w16 / 8, height = imageHeight;
    if (!BitsBlockFits(hImageBits, bytesPerRow, height))
        return;

    // Both lists come from one analysis of the dilated image, so nothing is
    // kept for a later call; the dilation goes along with the analysis' own
    // copy of the rows, without a dilated page of its own.
    {
        RECT area = MakeRect(0, 0, w16 - 1, height - 1);
        Extract_ExpandedBorders(hImageBits, bytesPerRow, height, dpi, &area, outerCells, innerCells);
        // The dilation moved every ink edge one pixel into the white: give
        // the cells their true inner size and the borders their true outline.
        for (OutLine *c : OutlineRange(*innerCells))
            c->rc = MakeRect(std::max<LONG>(c->rc.left - 1, 0), std::max<LONG>(c->rc.top - 1, 0),
                             std::min<LONG>(c->rc.right + 1, w16 - 1), std::min<LONG>(c->rc.bottom + 1, height - 1));
        // (At the image's edges the dilation's own edge rules leave the ink
        // where it was.)
        for (OutLine *o : OutlineRange(*outerCells)) {
            RECT &r = o->rc;
            if (r.right - r.left < 2 || r.bottom - r.top < 2)
                continue;
            r = MakeRect(r.left >= 2 ? r.left + 1 : r.left, r.top >= 2 ? r.top + 1 : r.top,
                         r.right <= w16 - 3 ? r.right - 1 : r.right, r.bottom <= height - 3 ? r.bottom - 1 : r.bottom);
        }
    }
    MergeBoxRows(innerCells, hImageBits, bytesPerRow, height, dpi);

    if (count_outline(*outerCells) == 0 || count_outline(*innerCells) == 0)
        return;
    if (tmpl)
        FindReferenceRects(tmpl, outerCells, bytesPerRow, height, dpi);
    SelFieldCan(*outerCells, short(dpi), 27);
    SelFieldCan(*innerCells, short(dpi), 22);
    DropEmptyFrames(*outerCells, *innerCells);
}

void ReleaseAnalysisMemory() { ReleaseBorderWorkMemory(); }

void ExtractCells(HGLOBAL hImageHeader, HGLOBAL hImageBits, int dpi, CTmpl *tmpl, OutLine **outerCells,
                  OutLine **innerCells) {
    int width = 0, height = 0;
    if (hImageHeader && GlobalSize(hImageHeader) >= 40) {
        if (const auto *h = static_cast<const uint8_t *>(GlobalLock(hImageHeader))) {
            width = ReadHeaderInt32(h + 4);
            height = ReadHeaderInt32(h + 8);
            GlobalUnlock(hImageHeader);
        }
    }
    ExtractCells(hImageBits, width, height, dpi, tmpl, outerCells, innerCells);
}

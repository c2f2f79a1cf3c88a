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

// (Built for x86-64-v3 as well: its byte-swapping loads and stores.)
__attribute__((target_clones("arch=x86-64-v3", "default"))) void
ExpandImageBits(const uint8_t *src, int srcBytesPerRow, const RECT &area, uint8_t *dst, int dstBytesPerRow,
                int dstX, int dstY) {
    if (!src || !dst || area.left < 0 || area.top < 0 || area.right < area.left || area.bottom < area.top)
        return;
    const int firstByte = int(area.left / 8);
    const int lastByte = int(area.right / 8);
    const size_t nb = size_t(lastByte - firstByte + 1);
    const int rows = int(area.bottom - area.top + 1);
    auto target = [&](int row) { return dst + size_t(dstY + row) * size_t(dstBytesPerRow) + size_t(dstX); };
    auto source = [&](int row) {
        return src + size_t(area.top + row) * size_t(srcBytesPerRow) + size_t(firstByte);
    };
    std::memset(target(0), 0, nb);
    if (rows > 1)
        std::memset(target(rows - 1), 0, nb);
    // A white byte either side, and a machine word at a time: the rows of a
    // byte column are ORed, then every pixel takes its left and right
    // neighbours in that ORed row.
    std::vector<uint8_t> column(nb + 2, 0);
    uint8_t *col = column.data() + 1;
    const size_t whole = nb / 8 * 8;
    // Whether a source row equals the one before it: inside a run of equal
    // rows the target row equals the one above it, already made.
    auto sameAsAbove = [&](int row) { return std::memcmp(source(row), source(row - 1), nb) == 0; };
    bool same1 = false, same2 = rows > 2 && sameAsAbove(1), same3 = false;
    for (int row = 1; row < rows - 1; ++row) {
        const uint8_t *above = source(row - 1), *here = source(row), *below = source(row + 1);
        same3 = sameAsAbove(row + 1); // same1..3: rows row - 1, row and row + 1
        const bool repeat = row >= 2 && same1 && same2 && same3;
        same1 = same2;
        same2 = same3;
        if (repeat) {
            std::memcpy(target(row), target(row - 1), nb);
            continue;
        }
        uint64_t any = 0;
        for (size_t i = 0; i < whole; i += 8) {
            uint64_t x, y, z;
            std::memcpy(&x, above + i, 8);
            std::memcpy(&y, here + i, 8);
            std::memcpy(&z, below + i, 8);
            x |= y | z;
            any |= x;
            std::memcpy(col + i, &x, 8);
        }
        for (size_t i = whole; i < nb; ++i)
            any |= col[i] = uint8_t(above[i] | here[i] | below[i]);
        uint8_t *out = target(row);
        if (!any) { // white rows stay white (most of a form page)
            std::memset(out, 0, nb);
            continue;
        }
        for (size_t i = 0; i < whole; i += 8) {
            uint64_t c;
            std::memcpy(&c, col + i, 8);
            c = __builtin_bswap64(c); // leftmost pixel in the top bit
            // Bit 63 is the leftmost pixel: its left neighbour is bit 0 of the
            // byte before, bit 0's right neighbour bit 7 of the byte after.
            uint64_t v = c | (c >> 1) | (c << 1) | (uint64_t(col[i - 1] & 1) << 63) | (uint64_t(col[i + 8]) >> 7);
            v = __builtin_bswap64(v);
            std::memcpy(out + i, &v, 8);
        }
        for (size_t i = whole; i < nb; ++i) {
            const unsigned c = col[i];
            out[i] = uint8_t(c | (c >> 1) | (c << 1) | (unsigned(col[i - 1]) << 7) | (unsigned(col[i + 1]) >> 7));
        }
        out[0] = uint8_t((out[0] & 0x7F) | (here[0] & 0x80));
        out[nb - 1] = uint8_t((out[nb - 1] & 0xFE) | (here[nb - 1] & 0x01));
    }
}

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

    // The dilation writes every byte of the whole-width copy: no need to
    // clear it first. Both lists come from one analysis of the copy, which
    // is dropped at once, so nothing is kept for a later call.
    HGLOBAL hDilated = ExpandInto(hImageBits, bytesPerRow, height, GMEM_MOVEABLE);
    if (hDilated) {
        RECT area = MakeRect(0, 0, w16 - 1, height - 1);
        Extract_Borders(hDilated, bytesPerRow, height, dpi, &area, outerCells, innerCells);
        GlobalFree(hDilated);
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

#include "platform/imaging/borders.h"

#include "platform/imaging/bit_runs.h"
#include "platform/imaging/line_work.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// How boxes are recognised.
//
// Boxes come from the form's ruled lines, never from its text. The area is
// copied out and reduced to its line work (platform/line_work.h): long thin
// horizontal and vertical strokes, with gaps of up to 0.3 mm along them
// closed so that rules broken in the scan still close their boxes. Printed
// characters, dots, dashes and ticks are shorter than 4 mm and go, as do the
// thick strokes of large title glyphs. Line work and white are then
// labelled by runs. A white component that does not reach the edge of the
// area is a hole of the ink component around it:
//  - an outer border is an ink component with at least one hole of cell size
//    (1.5 mm both ways), reported as that component's bounding box;
//  - an inner cell is such a hole, reported as its bounding box (from its
//    first to its last row spanning half its width, which leaves out the
//    slanted corners of a skewed cell), unless other cells lie inside it and
//    cover a quarter of it or more: then it is the ring around a nested
//    table or box, not a cell.
// Text inside a cell is gone before the labelling, so it neither splits the
// cell nor makes one. The two lists come from one analysis, which is kept
// for the next call on the same bits (checked byte for byte), since callers
// may ask for the outer borders and then the cells of the same image;
// Extract_Borders gives both at once and keeps nothing.
//
// Ink pieces are the 8-connected components of the unfiltered area.

namespace {

using borders_detail::BitPlane;
using borders_detail::Box;
using borders_detail::Labelling;

int MmToPixels(int dpi, double mm) { return int(dpi * mm / 25.4 + 0.5); }

struct Request {
    const uint8_t *rows = nullptr;
    int bytesPerRow = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Locks the image and clips the area; BORDER_ERR_PARAM when unusable, 0 when
// the area misses the image, 1 when ready.
class LockedImage {
public:
    LockedImage(HGLOBAL h, int bytesPerRow, int height, const RECT *area) : m_h(h) {
        if (!h || bytesPerRow <= 0 || height <= 0)
            return;
        if (GlobalSize(h) / size_t(bytesPerRow) < size_t(height))
            return;
        m_rows = static_cast<const uint8_t *>(GlobalLock(h));
        if (!m_rows)
            return;
        m_status = 0;
        long l = 0, t = 0, r = long(bytesPerRow) * 8 - 1, b = height - 1;
        if (area) {
            l = std::max<long>(l, area->left);
            t = std::max<long>(t, area->top);
            r = std::min<long>(r, area->right);
            b = std::min<long>(b, area->bottom);
        }
        if (l > r || t > b)
            return;
        m_req = Request{m_rows, bytesPerRow, height, int(l), int(t), int(r), int(b)};
        m_status = 1;
    }
    ~LockedImage() {
        if (m_rows)
            GlobalUnlock(m_h);
    }
    LockedImage(const LockedImage &) = delete;
    LockedImage &operator=(const LockedImage &) = delete;
    int status() const { return m_status; }
    const Request &request() const { return m_req; }

private:
    HGLOBAL m_h;
    const uint8_t *m_rows = nullptr;
    int m_status = BORDER_ERR_PARAM;
    Request m_req;
};

struct Boxes {
    std::vector<RECT> outer;
    std::vector<RECT> cells;
};

// The planes one analysis works in, kept for the next call of the thread.
struct WorkMemory {
    BitPlane plane;
    borders_detail::LineWorkScratch scratch;
};
WorkMemory &Work() {
    thread_local WorkMemory work;
    return work;
}

// With `expanded`, the boxes of the image dilated by ExpandImageBits over
// its whole width and height.
Boxes AnalyseBoxes(const Request &q, int dpi, bool expanded = false) {
    // Dropouts of 0.3 mm close; strokes of 4 mm and more are lines, longer
    // than the strokes of ordinary type; rules up to 0.7 mm thick (and the
    // two pixels the form analysis' dilation adds) are thin; a turn of a
    // degree or two leaves a thin rule one run over a 0.1 mm lean.
    borders_detail::LineWorkSizes sizes;
    sizes.gap = std::max(1, MmToPixels(dpi, 0.3));
    sizes.minLength = std::max(4, MmToPixels(dpi, 4.0));
    sizes.maxThickness = std::max(2, MmToPixels(dpi, 0.7) + 2);
    sizes.lean = std::max(1, MmToPixels(dpi, 0.1));
    // White beyond the closing; a whole number of bytes keeps an area that
    // starts on a byte boundary unshifted.
    const int margin = (sizes.gap + 1 + 7) / 8 * 8;
    const int minCell = std::max(3, MmToPixels(dpi, 1.5));

    // Kept between calls until ReleaseBorderWorkMemory: a page's plane is
    // megabytes, and fresh memory costs page faults on every call.
    BitPlane &plane = Work().plane;
    borders_detail::LineWorkScratch &scratch = Work().scratch;
    // The copy goes along just ahead of the line separation, which reads
    // each band of rows while it is in cache.
    borders_detail::AreaCopy copy(q.rows, q.bytesPerRow, q.height, q.left, q.top, q.right, q.bottom, margin, expanded,
                                  plane);
    borders_detail::KeepLineWork(plane, sizes, scratch, [&](int until) { copy.copyTo(until); },
                                 copy.equalAbove().data());
    const Labelling lab = borders_detail::LabelPlane(plane, true, scratch.sameAsAbove.data());

    // Plane pixel -> image pixel.
    const int dx = q.left - margin, dy = q.top - margin;
    auto toImage = [&](const Box &b) { return RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}; };

    struct Hole {
        RECT rc;
        long long area;
        int white;
    };
    std::vector<Hole> holes;
    std::vector<char> hasHole(lab.ink.boxes.size(), 0);
    for (size_t i = 0; i < lab.white.boxes.size(); ++i) {
        const Box &b = lab.white.boxes[i];
        if (b.left == 0 || b.top == 0 || b.right == plane.width - 1 || b.bottom == plane.height - 1)
            continue; // reaches the edge of the area: background, not enclosed
        if (b.width() < minCell || b.height() < minCell)
            continue;
        const int around = lab.white.outside[i];
        if (around < 0)
            continue;
        hasHole[size_t(around)] = 1;
        // Without the slanted corners of a skewed cell, so that the cells of
        // neighbouring rows never overlap.
        Box core = b;
        if (lab.white.fullTop[i] >= 0) {
            core.top = lab.white.fullTop[i];
            core.bottom = lab.white.fullBottom[i];
        }
        const RECT rc = toImage(core);
        holes.push_back(Hole{rc, (long long)(rc.right - rc.left + 1) * (rc.bottom - rc.top + 1), int(i)});
    }

    Boxes out;
    for (size_t i = 0; i < lab.ink.boxes.size(); ++i) {
        if (!hasHole[i])
            continue;
        const Box &b = lab.ink.boxes[i];
        out.outer.push_back(toImage(b));
    }

    // Rings around nested cells: sum the cells lying wholly inside each hole.
    std::vector<size_t> byLeft(holes.size());
    for (size_t i = 0; i < holes.size(); ++i)
        byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(),
              [&](size_t a, size_t b) { return holes[a].rc.left < holes[b].rc.left; });
    std::vector<LONG> lefts(holes.size());
    for (size_t i = 0; i < byLeft.size(); ++i)
        lefts[i] = holes[byLeft[i]].rc.left;
    for (const Hole &h : holes) {
        long long covered = 0;
        auto it = std::lower_bound(lefts.begin(), lefts.end(), h.rc.left);
        for (size_t k = size_t(it - lefts.begin()); k < byLeft.size() && lefts[k] <= h.rc.right; ++k) {
            const Hole &o = holes[byLeft[k]];
            if (&o == &h || o.area >= h.area)
                continue;
            if (o.rc.top >= h.rc.top && o.rc.bottom <= h.rc.bottom && o.rc.right <= h.rc.right)
                covered += o.area;
        }
        if (covered * 4 < h.area)
            out.cells.push_back(h.rc);
    }
    return out;
}

// The last analysis with a copy of the rows it was made from: a later call
// on the very same bits (compared byte for byte) reuses it.
struct CachedBoxes {
    bool valid = false;
    int bytesPerRow = 0, left = 0, top = 0, right = 0, bottom = 0, dpi = 0;
    std::vector<uint8_t> rows;
    Boxes boxes;
};

CachedBoxes &Cache() {
    thread_local CachedBoxes cache;
    return cache;
}

const Boxes &BoxesFor(const Request &q, int dpi) {
    CachedBoxes &cache = Cache();
    const size_t n = size_t(q.bytesPerRow) * size_t(q.bottom - q.top + 1);
    const uint8_t *rows = q.rows + size_t(q.top) * size_t(q.bytesPerRow);
    if (cache.valid && cache.bytesPerRow == q.bytesPerRow && cache.left == q.left && cache.top == q.top &&
        cache.right == q.right && cache.bottom == q.bottom && cache.dpi == dpi && cache.rows.size() == n &&
        std::memcmp(cache.rows.data(), rows, n) == 0)
        return cache.boxes;
    cache.valid = false;
    cache.boxes = AnalyseBoxes(q, dpi);
    cache.rows.assign(rows, rows + n);
    cache.bytesPerRow = q.bytesPerRow;
    cache.left = q.left;
    cache.top = q.top;
    cache.right = q.right;
    cache.bottom = q.bottom;
    cache.dpi = dpi;
    cache.valid = true;
    return cache.boxes;
}

int AppendRects(const std::vector<RECT> &rects, OutLine **result) {
    int added = 0;
    for (const RECT &rc : rects) {
        OutLine *node = create_outline(result);
        if (!node)
            return BORDER_ERR_MEMORY;
        node->rc = rc;
        ++added;
    }
    return added;
}

enum class Kind { Outer, Cells };

int ExtractBoxes(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area, OutLine **result,
                 Kind kind) {
    if (!result || dpi <= 0)
        return BORDER_ERR_PARAM;
    LockedImage image(hImage, bytesPerRow, height, area);
    if (image.status() <= 0)
        return image.status();
    try {
        const Boxes &boxes = BoxesFor(image.request(), dpi);
        return AppendRects(kind == Kind::Outer ? boxes.outer : boxes.cells, result);
    } catch (const std::bad_alloc &) {
        return BORDER_ERR_MEMORY;
    }
}

int ExtractBoth(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area, OutLine **outer,
                OutLine **inner, bool expanded) {
    if (!outer || !inner || dpi <= 0)
        return BORDER_ERR_PARAM;
    LockedImage image(hImage, bytesPerRow, height, area);
    if (image.status() <= 0)
        return image.status();
    try {
        const Boxes boxes = AnalyseBoxes(image.request(), dpi, expanded);
        const int nOuter = AppendRects(boxes.outer, outer);
        if (nOuter < 0)
            return nOuter;
        const int nCells = AppendRects(boxes.cells, inner);
        return nCells < 0 ? nCells : nOuter + nCells;
    } catch (const std::bad_alloc &) {
        return BORDER_ERR_MEMORY;
    }
}

int ExtractPieces(HGLOBAL hImage, int bytesPerRow, int height, RECT *area, OutLine **result,
                  int minSize) {
    if (!result)
        return BORDER_ERR_PARAM;
    LockedImage image(hImage, bytesPerRow, height, area);
    if (image.status() <= 0)
        return image.status();
    const Request &q = image.request();
    try {
        const int margin = 1;
        BitPlane plane;
        borders_detail::CopyArea(q.rows, q.bytesPerRow, q.left, q.top, q.right, q.bottom, margin, plane);
        const Labelling lab = borders_detail::LabelPlane(plane, false);
        std::vector<RECT> pieces;
        for (const Box &b : lab.ink.boxes) {
            if (std::max(b.width(), b.height()) < minSize)
                continue;
            pieces.push_back(RECT{b.left + q.left - margin, b.top + q.top - margin,
                                  b.right + q.left - margin, b.bottom + q.top - margin});
        }
        return AppendRects(pieces, result);
    } catch (const std::bad_alloc &) {
        return BORDER_ERR_MEMORY;
    }
}

} // namespace

int Extract_OutLine_Border(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                           OutLine **result) {
    return ExtractBoxes(hImage, bytesPerRow, height, dpi, area, result, Kind::Outer);
}

int Extract_InLine_Border(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                          OutLine **result) {
    return ExtractBoxes(hImage, bytesPerRow, height, dpi, area, result, Kind::Cells);
}

int Extract_Borders(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area, OutLine **outer,
                    OutLine **inner) {
    return ExtractBoth(hImage, bytesPerRow, height, dpi, area, outer, inner, false);
}

int Extract_ExpandedBorders(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area, OutLine **outer,
                            OutLine **inner) {
    return ExtractBoth(hImage, bytesPerRow, height, dpi, area, outer, inner, true);
}

int Extract_OutLine_Border2(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                            OutLine **result, int minSize) {
    return ExtractPieces(hImage, bytesPerRow, height, area, result, minSize);
}

int nExtract_OutLine_Border2(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                             OutLine **result, int minSize) {
    return ExtractPieces(hImage, bytesPerRow, height, area, result, minSize);
}

void ReleaseBorderWorkMemory() {
    Work() = WorkMemory{};
    Cache() = CachedBoxes{};
    borders_detail::ReleaseLabellingMemory();
}

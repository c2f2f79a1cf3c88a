#include "platform/line_work.h"

#include <algorithm>
#include <cstring>

namespace borders_detail {

namespace {

// Position of the first set (or, with `clear`, unset) pixel at or after x;
// `width` when there is none. Bits beyond the width are always 0.
int NextPixel(const uint64_t *row, int words, int width, int x, bool clear) {
    int k = x >> 6;
    if (k >= words)
        return width;
    uint64_t w = clear ? ~row[k] : row[k];
    w &= ~uint64_t(0) >> (x & 63);
    while (w == 0) {
        if (++k >= words)
            return width;
        w = clear ? ~row[k] : row[k];
    }
    return std::min(width, (k << 6) + __builtin_clzll(w));
}

void FillPixels(uint64_t *row, int s, int e) {
    const int ks = s >> 6, ke = e >> 6;
    const uint64_t head = ~uint64_t(0) >> (s & 63);
    const uint64_t tail = ~uint64_t(0) << (63 - (e & 63));
    if (ks == ke) {
        row[ks] |= head & tail;
        return;
    }
    row[ks] |= head;
    for (int k = ks + 1; k < ke; ++k)
        row[k] = ~uint64_t(0);
    row[ke] |= tail;
}

// Horizontal strokes: the runs of each row, joined across gaps of at most
// `gap` white pixels, that are at least `minLength` long.
void HorizontalStrokes(const BitPlane &in, BitPlane &out, int gap, int minLength) {
    for (int y = 0; y < in.height; ++y) {
        const uint64_t *row = in.row(y);
        uint64_t any = 0;
        for (int k = 0; k < in.words; ++k)
            any |= row[k];
        if (!any)
            continue;
        uint64_t *dst = out.row(y);
        int s = -1, e = -1;
        for (int x = NextPixel(row, in.words, in.width, 0, false); x < in.width;) {
            const int end = NextPixel(row, in.words, in.width, x, true); // one past the run
            if (s >= 0 && x - e - 1 <= gap) {
                e = end - 1;
            } else {
                if (s >= 0 && e - s + 1 >= minLength)
                    FillPixels(dst, s, e);
                s = x;
                e = end - 1;
            }
            x = end < in.width ? NextPixel(row, in.words, in.width, end, false) : in.width;
        }
        if (s >= 0 && e - s + 1 >= minLength)
            FillPixels(dst, s, e);
    }
}

// One row word eroded by a run of k pixels to the right: a pixel stays when
// it and the k - 1 pixels after it are ink. `next` is the word to the right.
uint64_t ErodeAlongRow(uint64_t word, uint64_t next, int k) {
    const unsigned __int128 v = (static_cast<unsigned __int128>(word) << 64) | next;
    unsigned __int128 e = v;
    int p = 1;
    while (2 * p <= k) {
        e &= e << p;
        p *= 2;
    }
    if (p < k)
        e &= e << (k - p);
    return uint64_t(e >> 64);
}

// One row word dilated over [x - k + 1, x]; `prev` is the word on its left.
uint64_t DilateAlongRow(uint64_t prev, uint64_t word, int k) {
    const unsigned __int128 v = (static_cast<unsigned __int128>(prev) << 64) | word;
    unsigned __int128 d = v;
    int p = 1;
    while (2 * p <= k) {
        d |= d >> p;
        p *= 2;
    }
    if (p < k)
        d |= d >> (k - p);
    return uint64_t(d);
}

// A vertical window over a block of columns, `bw` words a row, `n` rows:
// dst[y] = AND (or OR) of src[y + offset .. y + offset + len - 1], rows
// outside the block being white (an AND window reaching outside is white).
// Van Herk's segments: prefix and suffix runs within blocks of `len` rows
// make every window two look-ups whatever its length. dst may be src.
template <bool And>
void ColumnWindow(const uint64_t *src, uint64_t *dst, int n, int bw, int len, int offset, uint64_t *g,
                  uint64_t *h) {
    auto op = [](uint64_t a, uint64_t b) { return And ? (a & b) : (a | b); };
    const size_t w = size_t(bw);
    for (int s = 0; s < n; s += len) {
        const int e = std::min(s + len, n) - 1;
        std::memcpy(g + size_t(s) * w, src + size_t(s) * w, w * 8);
        for (int y = s + 1; y <= e; ++y)
            for (size_t j = 0; j < w; ++j)
                g[size_t(y) * w + j] = op(g[size_t(y - 1) * w + j], src[size_t(y) * w + j]);
        std::memcpy(h + size_t(e) * w, src + size_t(e) * w, w * 8);
        for (int y = e - 1; y >= s; --y)
            for (size_t j = 0; j < w; ++j)
                h[size_t(y) * w + j] = op(h[size_t(y + 1) * w + j], src[size_t(y) * w + j]);
    }
    for (int y = 0; y < n; ++y) {
        uint64_t *out = dst + size_t(y) * w;
        int lo = y + offset, hi = lo + len - 1;
        if (And && (lo < 0 || hi >= n)) {
            std::memset(out, 0, w * 8);
            continue;
        }
        lo = std::max(lo, 0);
        hi = std::min(hi, n - 1);
        if (lo > hi) {
            std::memset(out, 0, w * 8);
        } else if (lo / len == hi / len) {
            // Within one segment only when the window starts it or is cut by
            // the last row.
            const uint64_t *from = lo % len == 0 ? g + size_t(hi) * w : h + size_t(lo) * w;
            std::memcpy(out, from, w * 8);
        } else {
            const uint64_t *a = h + size_t(lo) * w, *b = g + size_t(hi) * w;
            for (size_t j = 0; j < w; ++j)
                out[j] = op(a[j], b[j]);
        }
    }
}

} // namespace

void KeepLineWork(BitPlane &plane, const LineWorkSizes &sizes, LineWorkScratch &scratch) {
    const int n = plane.height, words = plane.words;
    if (n == 0 || words == 0)
        return;
    const int gap = std::max(sizes.gap, 0);
    const int minLength = std::max(sizes.minLength, 1);
    const int k = std::clamp(sizes.maxThickness + 1, 1, 62); // a k x k square of ink is too thick
    const int r = (gap + 1) / 2;

    BitPlane &lines = scratch.lines;
    lines.width = plane.width;
    lines.height = n;
    lines.words = words;
    lines.bits.assign(plane.bits.size(), 0);
    HorizontalStrokes(plane, lines, gap, minLength);

    // Vertical strokes and thick ink, a block of word columns at a time so
    // that the column windows stay in cache. The block carries one word of
    // its left neighbour for the sideways part of the thick test.
    constexpr int kBlock = 8;
    const int bw = kBlock + 2;
    const size_t cells = size_t(n) * size_t(bw);
    scratch.column.resize(cells);
    scratch.prefix.resize(cells);
    scratch.suffix.resize(cells);
    scratch.work.resize(cells);
    scratch.thick.resize(cells);
    uint64_t *col = scratch.column.data(), *g = scratch.prefix.data(), *h = scratch.suffix.data();
    uint64_t *vert = scratch.work.data(), *thick = scratch.thick.data();
    auto word = [&](int y, int kx) { return kx >= 0 && kx < words ? plane.row(y)[kx] : uint64_t(0); };

    for (int k0 = 0; k0 < words; k0 += kBlock) {
        for (int y = 0; y < n; ++y)
            for (int j = 0; j < bw; ++j) {
                const int kx = k0 - 1 + j;
                const uint64_t v = word(y, kx);
                col[size_t(y) * size_t(bw) + size_t(j)] = v;
                thick[size_t(y) * size_t(bw) + size_t(j)] = v ? ErodeAlongRow(v, word(y, kx + 1), k) : 0;
            }
        // Close short gaps down the columns, then keep runs of minLength.
        ColumnWindow<false>(col, vert, n, bw, 2 * r + 1, -r, g, h);
        ColumnWindow<true>(vert, vert, n, bw, 2 * r + 1, -r, g, h);
        ColumnWindow<true>(vert, vert, n, bw, minLength, 0, g, h);
        ColumnWindow<false>(vert, vert, n, bw, minLength, -(minLength - 1), g, h);
        // Ink covered by a k x k square of ink (an opening by the square).
        ColumnWindow<true>(thick, thick, n, bw, k, 0, g, h);
        ColumnWindow<false>(thick, thick, n, bw, k, -(k - 1), g, h);
        for (int y = 0; y < n; ++y) {
            const uint64_t *v = vert + size_t(y) * size_t(bw);
            const uint64_t *t = thick + size_t(y) * size_t(bw);
            uint64_t *out = lines.row(y);
            for (int j = 1; j <= kBlock; ++j) {
                const int kx = k0 - 1 + j;
                if (kx >= words)
                    break;
                const uint64_t tw = (t[j - 1] | t[j]) ? DilateAlongRow(t[j - 1], t[j], k) : 0;
                // Thick ink that lies on long runs both ways is a solid block
                // or a crossing of lines, and stays.
                const uint64_t hz = out[kx];
                out[kx] = (hz | v[j]) & (~tw | (hz & v[j]));
            }
        }
    }
    plane.bits.swap(lines.bits);
}

} // namespace borders_detail

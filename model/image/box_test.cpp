/*
 * Judges a ruled box by looking for ink, not by tracing lines: a narrow strip is laid over each
 * expected side and passes when no more than a tenth of the side's length is without ink across
 * the strip. IsFieldBox checks the descriptor, clips to the image and turns image rows into memory
 * rows; the counting helpers work on the raw bytes and do no bounds checks of their own. The first
 * side that fails ends the test, and the ink share of the inside is measured last. Bi-level rows
 * hold eight pixels a byte, grey rows one.
 */
#include "model/image/box_test.h"
#include "platform/cpu_clones.h"

#include "model/image/work_image.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Bits of byte k that lie in the columns [left, right].
uint8_t ColumnMask(int k, int left, int right) {
    // The leftmost pixel is the high bit, so the left edge shifts right and the right edge shifts
    // left. Columns 10 to 13 lie in byte 1: 0xFF >> 2 is 0x3F, 0xFF << 2 cut to a byte is 0xFC,
    // and together they leave 0x3C.
    uint8_t m = 0xFF;
    if (k == left / 8)
        m &= uint8_t(0xFF >> (left % 8));
    if (k == right / 8)
        m &= uint8_t(0xFF << (7 - right % 8));
    return m;
}

const uint8_t *Row(const uint8_t *rows, int y, int bytesPerRow) {
    // Both factors are widened first, so the offset into a large image does not overflow int.
    return rows + size_t(y) * size_t(bytesPerRow);
}

} // namespace

int CountZeroBits(uint8_t b) { return 8 - __builtin_popcount(b); }
int CountOneBits(uint8_t b) { return __builtin_popcount(b); }

// Row-wise: the band's bytes of every row ORed into one row (eight bytes at
// a time), then the white columns of that row counted. A column of ink
// down the band reads the rows in memory order, not across them.
int CountWhiteColumns(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance) {
    const int k0 = band.left / 8, k1 = band.right / 8;
    const size_t n = size_t(k1 - k0 + 1);
    std::vector<uint8_t> ored(n, 0);
    for (int y = band.top; y <= band.bottom; ++y) {
        const uint8_t *r = Row(rows, y, bytesPerRow) + k0;
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            // memcpy reads a word at any alignment, and the byte order does not matter because OR
            // treats each bit alone.
            uint64_t a, b;
            std::memcpy(&a, ored.data() + k, 8);
            std::memcpy(&b, r + k, 8);
            a |= b;
            std::memcpy(ored.data() + k, &a, 8);
        }
        for (; k < n; ++k)
            ored[k] |= r[k];
    }
    int white = 0;
    // A bit still 0 is a column without ink. The rows were ORed as whole bytes, so the columns
    // beside the band are dropped only here.
    for (int k = k0; k <= k1; ++k)
        white += CountOneBits(uint8_t(~ored[size_t(k - k0)] & ColumnMask(k, band.left, band.right)));
    return white <= allowance ? 1 : 0;
}

int CountWhiteColumns8(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance) {
    int white = 0;
    for (int x = band.left; x <= band.right; ++x) {
        bool ink = false;
        for (int y = band.top; y <= band.bottom && !ink; ++y)
            ink = Row(rows, y, bytesPerRow)[x] != 0;
        white += ink ? 0 : 1;
    }
    return white <= allowance ? 1 : 0;
}

namespace {
// Whether bytes [k0, k1] of a row hold ink under the band's edge masks.
bool RowHasInk(const uint8_t *r, int k0, int k1, uint8_t m0, uint8_t m1) {
    if (k0 == k1)
        return (r[k0] & m0 & m1) != 0;
    if ((r[k0] & m0) || (r[k1] & m1))
        return true;
    // Both edge bytes are done. The loops stop short of k1, whose bits right of the band must not
    // count.
    int k = k0 + 1;
    for (; k + 8 <= k1; k += 8) {
        uint64_t v;
        std::memcpy(&v, r + k, 8);
        if (v)
            return true;
    }
    for (; k < k1; ++k)
        if (r[k])
            return true;
    return false;
}
} // namespace

int CountWhiteRows(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance) {
    const int k0 = band.left / 8, k1 = band.right / 8;
    // The masks depend on the columns alone, so one pair serves all rows.
    const uint8_t m0 = ColumnMask(k0, band.left, band.right), m1 = ColumnMask(k1, band.left, band.right);
    int white = 0;
    for (int y = band.top; y <= band.bottom; ++y)
        white += RowHasInk(Row(rows, y, bytesPerRow), k0, k1, m0, m1) ? 0 : 1;
    return white <= allowance ? 1 : 0;
}

int CountWhiteRows8(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance) {
    int white = 0;
    for (int y = band.top; y <= band.bottom; ++y) {
        const uint8_t *r = Row(rows, y, bytesPerRow);
        bool ink = false;
        for (int x = band.left; x <= band.right && !ink; ++x)
            ink = r[x] != 0;
        white += ink ? 0 : 1;
    }
    return white <= allowance ? 1 : 0;
}

// Whole bytes between the edge bytes, eight at a time; the bit counts are
// the processor's own where it has them.
LUMINARIS_CLONES_V3 long long
CountInkPixels(const uint8_t *rows, const RECT &rc, int bytesPerRow) {
    const int k0 = rc.left / 8, k1 = rc.right / 8;
    const uint8_t m0 = ColumnMask(k0, rc.left, rc.right), m1 = ColumnMask(k1, rc.left, rc.right);
    long long ink = 0;
    for (int y = rc.top; y <= rc.bottom; ++y) {
        const uint8_t *r = Row(rows, y, bytesPerRow);
        // When both edges fall in the same byte, the sum below would count its pixels twice.
        if (k0 == k1) {
            ink += std::popcount(unsigned(r[k0] & m0 & m1));
            continue;
        }
        ink += std::popcount(unsigned(r[k0] & m0)) + std::popcount(unsigned(r[k1] & m1));
        int k = k0 + 1;
        for (; k + 8 <= k1; k += 8) {
            uint64_t v;
            std::memcpy(&v, r + k, 8);
            ink += std::popcount(v);
        }
        for (; k < k1; ++k)
            ink += std::popcount(unsigned(r[k]));
    }
    return ink;
}

long long CountInkPixels8(const uint8_t *rows, const RECT &rc, int bytesPerRow) {
    long long ink = 0;
    for (int y = rc.top; y <= rc.bottom; ++y) {
        const uint8_t *r = Row(rows, y, bytesPerRow);
        for (int x = rc.left; x <= rc.right; ++x)
            ink += r[x] != 0;
    }
    return ink;
}

int IsFieldBox(const CPictInfo *pi, RECT rc) {
    // The helpers index up to the last column of a row unchecked, so a row stride too short for
    // the width has to be refused here.
    if (!pi || !pi->pBits || pi->nWidth <= 0 || pi->nHeight <= 0 ||
        (pi->nBitCount != 1 && pi->nBitCount != 8) ||
        pi->nBytesPerRow < PictBytesPerRow(pi->nWidth, pi->nBitCount))
        return 0;
    const long W = pi->nWidth, H = pi->nHeight;
    // The edges are inclusive, so w and h are one less than the columns and rows covered; a
    // rectangle one pixel wide or high is refused.
    const long w = long(rc.right) - rc.left, h = long(rc.bottom) - rc.top;
    if (w <= 0 || h <= 0)
        return 0;
    if (rc.right < 0 || rc.bottom < 0 || rc.left > W - 1 || rc.top > H - 1)
        return 0;
    const int dpi = g_wImageDpi;
    // How far a line may lie from its expected place: the 2-degree drift over the width plus half
    // a millimetre. With w = 400 at 200 dpi that is 13.97 + 3.94, cut to 17 pixels.
    const long d = long(w * std::tan(2.0 * M_PI / 180.0) + dpi * 0.5 / 25.4);
    // The gaps allowed come from the unclipped sides, rounded down: a width of 405 may miss 40
    // columns.
    const int nH = int(w * 0.1);
    const int nV = int(h * 0.1);
    // Column and row ranges never leave the image.
    const long left = std::max(0L, long(rc.left)), right = std::min(W - 1, long(rc.right));
    const long top = std::max(0L, long(rc.top)), bottom = std::min(H - 1, long(rc.bottom));
    const bool grey = pi->nBitCount == 8;
    const int bpr = pi->nBytesPerRow;
    // Image rows [y0, y1] as memory rows (the descriptor is bottom up).
    auto band = [&](long x0, long x1, long y0, long y1) {
        // Turning the rows over also swaps their order, so y1 gives the top. With H = 100, image
        // rows 10 to 20 become memory rows 79 to 89.
        return RECT{LONG(x0), LONG(H - 1 - y1), LONG(x1), LONG(H - 1 - y0)};
    };
    auto columnsPass = [&](long y0, long y1) {
        y0 = std::max(0L, y0);
        y1 = std::min(H - 1, y1);
        // A strip wholly off the image cannot show a line, so that side fails.
        if (y0 > y1)
            return false;
        const RECT b = band(left, right, y0, y1);
        return (grey ? CountWhiteColumns8(pi->pBits, b, bpr, nH) : CountWhiteColumns(pi->pBits, b, bpr, nH)) == 1;
    };
    auto rowsPass = [&](long x0, long x1) {
        x0 = std::max(0L, x0);
        x1 = std::min(W - 1, x1);
        if (x0 > x1)
            return false;
        const RECT b = band(x0, x1, top, bottom);
        return (grey ? CountWhiteRows8(pi->pBits, b, bpr, nV) : CountWhiteRows(pi->pBits, b, bpr, nV)) == 1;
    };
    if (!columnsPass(rc.top - d, rc.top + d))
        return 0;
    if (!columnsPass(rc.bottom - d - 1, rc.bottom + d))
        return 0;
    if (!rowsPass(rc.right - d, rc.right + d))
        return 0;
    if (!rowsPass(rc.left - d, rc.left + d))
        return 0;
    // The bottom row is left out. With rc.top negative and rc.bottom 0 this becomes -1, above top,
    // and the ink test is skipped.
    const long insideBottom = std::min(H - 1, long(rc.bottom) - 1);
    if (top <= insideBottom) {
        const RECT inside = band(left, right, top, insideBottom);
        const long long ink = grey ? CountInkPixels8(pi->pBits, inside, bpr) : CountInkPixels(pi->pBits, inside, bpr);
        // The share is taken of the unclipped w * h, which the early check keeps from being 0. At
        // 100 by 50, 3250 ink pixels still pass and 3251 do not.
        if (double(ink) / (double(w) * double(h)) > 0.65)
            return 0;
    }
    return 1;
}

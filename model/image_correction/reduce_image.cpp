/*
 * Shrinks a bi-level working image by ORing each block of pixels into one, so that thin strokes
 * survive. ReduceImage checks the source, allocates the target blocks and fills them through
 * ReduceRowsBy2 for factor 2, which works on whole bytes with a lookup table, or through a pixel
 * loop for other factors. The caller's handles are set only after the rows are complete.
 */
#include "model/image_correction/reduce_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// For a byte of eight pixels, the four pixels of its pairs ORed together.
constexpr std::array<uint8_t, 256> kPairs = [] {
    // For example 0x41 has the pairs 01 00 00 01 and maps to 0x9.
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int v = 0;
        for (int i = 0; i < 4; ++i)
            if (b & (0xC0 >> (2 * i)))
                v |= 0x08 >> i;
        t[size_t(b)] = uint8_t(v);
    }
    return t;
}();

// Keeps a block locked for a scope, early returns included, without owning it; `p` is null when
// there is no handle or the lock failed.
struct Locked {
    explicit Locked(HGLOBAL h) : h(h), p(h ? static_cast<uint8_t *>(GlobalLock(h)) : nullptr) {}
    ~Locked() {
        if (p)
            GlobalUnlock(h);
    }
    HGLOBAL h;
    uint8_t *p;
};

void ReduceRowsGeneric(const uint8_t *src, int srcRowBytes, int srcRows, int factor, uint8_t *dst,
                       int dstRowBytes) {
    const int dstRows = (srcRows + factor - 1) / factor;
    const int srcBits = srcRowBytes * 8;
    for (int ty = 0; ty < dstRows; ++ty) {
        uint8_t *d = dst + size_t(ty) * size_t(dstRowBytes);
        const int y1 = std::min(srcRows, (ty + 1) * factor);
        for (int y = ty * factor; y < y1; ++y) {
            const uint8_t *s = src + size_t(y) * size_t(srcRowBytes);
            for (int x = 0; x < srcBits; ++x)
                if (s[x >> 3] & (0x80 >> (x & 7))) {
                    const int tx = x / factor;
                    // Source pixels beyond the last target column are skipped, which keeps the
                    // write inside the row.
                    if (tx < dstRowBytes * 8)
                        d[tx >> 3] |= uint8_t(0x80 >> (tx & 7));
                }
        }
    }
}

} // namespace

void ReduceRowsBy2(const uint8_t *src, int srcRowBytes, int srcRows, uint8_t *dst, int dstRowBytes) {
    const int dstRows = (srcRows + 1) / 2;
    // Source bytes that feed whole target bytes, and a last odd one.
    const int pairs = std::min(srcRowBytes / 2, dstRowBytes);
    // With 5 source and 4 target bytes, pairs is 2: source byte 4 fills the high half of target
    // byte 2, and target byte 3 is zeroed.
    const bool oddTail = srcRowBytes % 2 && pairs < dstRowBytes;
    for (int ty = 0; ty < dstRows; ++ty) {
        const uint8_t *a = src + size_t(2 * ty) * size_t(srcRowBytes);
        // An uneven last row is paired with itself, so nothing is read past the source.
        const uint8_t *b = 2 * ty + 1 < srcRows ? a + srcRowBytes : a;
        uint8_t *d = dst + size_t(ty) * size_t(dstRowBytes);
        for (int k = 0; k < pairs; ++k) {
            const uint8_t hi = uint8_t(a[2 * k] | b[2 * k]);
            const uint8_t lo = uint8_t(a[2 * k + 1] | b[2 * k + 1]);
            d[k] = uint8_t(kPairs[hi] << 4 | kPairs[lo]);
        }
        if (oddTail)
            d[pairs] = uint8_t(kPairs[uint8_t(a[2 * pairs] | b[2 * pairs])] << 4);
        std::fill(d + pairs + (oddTail ? 1 : 0), d + dstRowBytes, uint8_t(0));
    }
}

int ReduceImage(const WorkImage &image, int factor, HGLOBAL *phHeader, HGLOBAL *phBits) {
    if (!phHeader || !phBits)
        return 0;
    *phHeader = *phBits = nullptr;
    if (factor < 1 || !image.hHeader || !image.hBits || GlobalSize(image.hHeader) < kWorkHeaderBytes)
        return 0;
    Locked header(image.hHeader);
    Locked bits(image.hBits);
    if (!header.p || !bits.p)
        return 0;
    BITMAPINFOHEADER h;
    std::memcpy(&h, header.p, sizeof h);
    const int rowBytes = WorkRowBytes(h);
    const int rows = int(h.biHeight);
    if (rowBytes <= 0 || rows <= 0 || GlobalSize(image.hBits) < size_t(rowBytes) * size_t(rows))
        return 0;
    const int dstRowBytes = ((rowBytes * 8 / factor + 15) / 16) * 2;
    const int dstRows = (rows + factor - 1) / factor;

    HGLOBAL hHeader = GlobalAlloc(GHND, kWorkHeaderBytes);
    // The zero fill of GHND matters: ReduceRowsGeneric only sets bits. The minimum of 1 covers a
    // factor larger than the row's pixel count, where target rows have no bytes.
    HGLOBAL hBits = GlobalAlloc(GHND, std::max<size_t>(1, size_t(dstRowBytes) * size_t(dstRows)));
    if (!hHeader || !hBits) {
        if (hHeader)
            GlobalFree(hHeader);
        if (hBits)
            GlobalFree(hBits);
        return 0;
    }
    {
        // The inner scope unlocks both blocks before their handles go to the caller.
        Locked outHeader(hHeader);
        Locked outBits(hBits);
        BITMAPINFOHEADER r = h;
        r.biWidth = LONG(dstRowBytes) * 8;
        r.biHeight = dstRows;
        // The whole block is copied first and the changed fields laid over it; the other order
        // would bring back the old size.
        std::memcpy(outHeader.p, header.p, kWorkHeaderBytes);
        std::memcpy(outHeader.p, &r, sizeof r);
        if (factor == 2)
            ReduceRowsBy2(bits.p, rowBytes, rows, outBits.p, dstRowBytes);
        else
            ReduceRowsGeneric(bits.p, rowBytes, rows, factor, outBits.p, dstRowBytes);
    }
    *phHeader = hHeader;
    *phBits = hBits;
    return 1;
}

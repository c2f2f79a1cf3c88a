#include "platform/imaging/pict_pix.h"

#include <leptonica/allheaders.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint8_t *RowTopDown(const CPictInfo *pi, int32_t y) {
    return pi->pBits + size_t(pi->nHeight - 1 - y) * size_t(pi->nBytesPerRow);
}

// Transposes an 8 x 8 bit block: byte i of the word (from the top) is row i,
// the top bit of a byte column 0.
uint64_t Transpose8(uint64_t x) {
    uint64_t t;
    t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x = x ^ t ^ (t << 28);
    return x;
}

constexpr uint8_t ReverseBits(uint8_t b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

#if defined(__SSE2__)
constexpr auto kReversed = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[size_t(b)] = ReverseBits(uint8_t(b));
    return t;
}();
#endif

} // namespace

void AdoptPictRows(CPictInfo *pi, CPictInfo &fresh) {
    std::free(pi->pOwnedBits);
    pi->pBits = fresh.pBits;
    pi->pOwnedBits = fresh.pOwnedBits;
    pi->nWidth = fresh.nWidth;
    pi->nHeight = fresh.nHeight;
    pi->nBytesPerRow = fresh.nBytesPerRow;
    pi->nBitCount = fresh.nBitCount;
    fresh.pBits = fresh.pOwnedBits = nullptr;
}

Pix *PixFromPict(const CPictInfo *pi) {
    // Leptonica's notes go to stderr; results are checked here instead.
    static const bool quiet = (setMsgSeverity(L_SEVERITY_NONE), true);
    (void)quiet;
    PIX *pix = pixCreate(pi->nWidth, pi->nHeight, pi->nBitCount);
    if (!pix)
        return nullptr;
    pixSetResolution(pix, pi->nDpi, pi->nDpi);
    auto *data = reinterpret_cast<uint8_t *>(pixGetData(pix));
    const size_t wplBytes = size_t(pixGetWpl(pix)) * 4;
    const size_t n = std::min(wplBytes, size_t(pi->nBytesPerRow));
    for (int32_t y = 0; y < pi->nHeight; ++y) {
        uint8_t *dst = data + size_t(y) * wplBytes;
        std::memcpy(dst, RowTopDown(pi, y), n);
        if (pi->nBitCount == 8)
            for (size_t k = 0; k < n; ++k)
                dst[k] = uint8_t(255 - dst[k]);
    }
    pixEndianByteSwap(pix); // byte stream order -> Leptonica's word order
    pixSetPadBits(pix, 0);
    return pix;
}

Pix *BilevelPixFromGrey(const CPictInfo *pi) {
    if (!pi || !pi->pBits || pi->nBitCount != 8 || pi->nWidth <= 0 || pi->nHeight <= 0 ||
        pi->nBytesPerRow < pi->nWidth)
        return nullptr;
    PIX *pix = pixCreateNoInit(pi->nWidth, pi->nHeight, 1);
    if (!pix)
        return nullptr;
    pixSetResolution(pix, pi->nDpi, pi->nDpi);
    auto *data = reinterpret_cast<uint8_t *>(pixGetData(pix));
    const size_t wplBytes = size_t(pixGetWpl(pix)) * 4;
    const int32_t w = pi->nWidth;
    const int32_t whole = w / 8;
    constexpr uint64_t kTop = 0x8080808080808080ull;
    for (int32_t y = 0; y < pi->nHeight; ++y) {
        const uint8_t *src = RowTopDown(pi, y);
        uint8_t *dst = data + size_t(y) * wplBytes;
        // Eight grey bytes at a time: each must be its own top bit spread
        // over the byte (0x00 or 0xFF); the top bits, gathered with the
        // first pixel highest, are the packed byte.
        uint64_t bad = 0;
        int32_t k = 0;
#if defined(__SSE2__)
        // Sixteen at a time: the sign mask is the top bits, pixel 0 lowest.
        __m128i badv = _mm_setzero_si128();
        const __m128i zero = _mm_setzero_si128();
        for (; k + 4 <= whole; k += 4) {
            const auto *p = reinterpret_cast<const __m128i *>(src + size_t(k) * 8);
            const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
            badv = _mm_or_si128(badv, _mm_xor_si128(a, _mm_cmplt_epi8(a, zero)));
            badv = _mm_or_si128(badv, _mm_xor_si128(b, _mm_cmplt_epi8(b, zero)));
            const unsigned m = unsigned(_mm_movemask_epi8(a)) | unsigned(_mm_movemask_epi8(b)) << 16;
            dst[k] = kReversed[m & 0xFF];
            dst[k + 1] = kReversed[(m >> 8) & 0xFF];
            dst[k + 2] = kReversed[(m >> 16) & 0xFF];
            dst[k + 3] = kReversed[m >> 24];
        }
        bad |= uint64_t(_mm_movemask_epi8(_mm_cmpeq_epi8(badv, _mm_setzero_si128())) != 0xFFFF);
#endif
        for (; k < whole; ++k) {
            uint64_t v;
            std::memcpy(&v, src + size_t(k) * 8, 8);
            const uint64_t top = v & kTop;
            bad |= v ^ ((top >> 7) * 0xFF);
            if constexpr (std::endian::native == std::endian::little) {
                // Bit 8i (pixel i) moves to bit 63 - i; no two products meet.
                dst[k] = uint8_t(((top >> 7) * 0x8040201008040201ull) >> 56);
            } else {
                uint8_t b = 0;
                for (int i = 0; i < 8; ++i)
                    b = uint8_t(b | ((src[size_t(k) * 8 + size_t(i)] >> 7) << (7 - i)));
                dst[k] = b;
            }
        }
        uint8_t last = 0;
        for (int32_t x = whole * 8; x < w; ++x) {
            const uint8_t g = src[x];
            bad |= uint64_t(g != 0 && g != 255);
            last = uint8_t(last | ((g >> 7) << (7 - (x & 7))));
        }
        const size_t used = size_t(whole) + (w % 8 ? 1 : 0);
        if (w % 8)
            dst[whole] = last;
        std::memset(dst + used, 0, wplBytes - used);
        if (bad) {
            pixDestroy(&pix);
            return nullptr;
        }
    }
    pixEndianByteSwap(pix); // byte stream order -> Leptonica's word order
    return pix;
}

int16_t PictFromPix(Pix *pixIn, CPictInfo *pi) {
    const int d = pixGetDepth(pixIn);
    if (d != 1 && d != 8)
        return RI_ERR_PARAM;
    PIX *pix = pixCopy(nullptr, pixIn);
    if (!pix)
        return RI_ERR_MEMORY;
    pixSetPadBits(pix, 0);
    pixEndianByteSwap(pix);
    int16_t rc = AllocatePictRows(pi, pixGetWidth(pix), pixGetHeight(pix), d);
    if (rc == 1) {
        const auto *data = reinterpret_cast<const uint8_t *>(pixGetData(pix));
        const size_t wplBytes = size_t(pixGetWpl(pix)) * 4;
        const size_t n = std::min(wplBytes, size_t(pi->nBytesPerRow));
        for (int32_t y = 0; y < pi->nHeight; ++y) {
            uint8_t *dst = RowTopDown(pi, y);
            std::memcpy(dst, data + size_t(y) * wplBytes, n);
            if (d == 8)
                for (int32_t x = 0; x < pi->nWidth; ++x)
                    dst[x] = uint8_t(255 - dst[x]);
        }
    }
    pixDestroy(&pix);
    return rc;
}

int16_t QuarterTurn(CPictInfo *pi, int direction) {
    const int32_t W = pi->nWidth, H = pi->nHeight;
    CPictInfo fresh{};
    if (int16_t rc = AllocatePictRows(&fresh, H, W, pi->nBitCount); rc != 1)
        return rc;
    // Right: new(x, y) = old(y, H-1-x), the transpose of the image read from
    // the bottom row up. Left: new(x, y) = old(W-1-y, x), the transpose
    // written from the bottom row up.
    const bool right = direction > 0;
    if (pi->nBitCount == 1) {
        const int32_t srcBytes = (W + 7) / 8;
        for (int32_t bx = 0; bx * 8 < H; ++bx) {        // 8 source rows = 8 new columns
            const uint8_t *rows[8];
            for (int i = 0; i < 8; ++i) {
                const int32_t r = bx * 8 + i;
                rows[i] = r < H ? RowTopDown(pi, right ? H - 1 - r : r) : nullptr;
            }
            for (int32_t by = 0; by < srcBytes; ++by) { // 8 source columns = 8 new rows
                uint64_t block = 0;
                for (int i = 0; i < 8; ++i)
                    block = (block << 8) | (rows[i] ? rows[i][by] : 0);
                block = Transpose8(block);
                for (int j = 0; j < 8; ++j) {
                    const int32_t t = by * 8 + j; // row of the transpose
                    if (t >= W)
                        break;
                    const int32_t y = right ? t : W - 1 - t;
                    RowTopDown(&fresh, y)[bx] = uint8_t(block >> (56 - 8 * j));
                }
            }
        }
    } else {
        for (int32_t y = 0; y < W; ++y) {
            uint8_t *dst = RowTopDown(&fresh, y);
            for (int32_t x = 0; x < H; ++x)
                dst[x] = right ? RowTopDown(pi, H - 1 - x)[y] : RowTopDown(pi, x)[W - 1 - y];
        }
    }
    AdoptPictRows(pi, fresh);
    return 1;
}

int16_t HalfTurn(CPictInfo *pi) {
    const int32_t W = pi->nWidth, H = pi->nHeight;
    CPictInfo fresh{};
    if (int16_t rc = AllocatePictRows(&fresh, W, H, pi->nBitCount); rc != 1)
        return rc;
    if (pi->nBitCount == 1) {
        // Reversing the used bytes and their bits puts pixel x at
        // nb*8-1-x; shifting left by the padding brings it to W-1-x.
        const int32_t nb = (W + 7) / 8;
        const int pad = nb * 8 - W;
        std::vector<uint8_t> rev(size_t(nb) + 1, 0);
        for (int32_t y = 0; y < H; ++y) {
            const uint8_t *src = RowTopDown(pi, H - 1 - y);
            for (int32_t k = 0; k < nb; ++k)
                rev[size_t(k)] = ReverseBits(src[nb - 1 - k]);
            if (pad) {
                // The reversed padding bits (now leading) drop off by the shift.
                rev[0] &= uint8_t(0xFF >> pad);
            }
            uint8_t *dst = RowTopDown(&fresh, y);
            for (int32_t k = 0; k < nb; ++k)
                dst[k] = pad ? uint8_t((rev[size_t(k)] << pad) | (rev[size_t(k) + 1] >> (8 - pad)))
                             : rev[size_t(k)];
        }
    } else {
        for (int32_t y = 0; y < H; ++y) {
            const uint8_t *src = RowTopDown(pi, H - 1 - y);
            uint8_t *dst = RowTopDown(&fresh, y);
            for (int32_t x = 0; x < W; ++x)
                dst[x] = src[W - 1 - x];
        }
    }
    AdoptPictRows(pi, fresh);
    return 1;
}

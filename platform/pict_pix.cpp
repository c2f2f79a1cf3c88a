#include "platform/pict_pix.h"

#include <leptonica/allheaders.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

uint8_t ReverseBits(uint8_t b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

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

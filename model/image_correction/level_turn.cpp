/*
 * Rotates a bi-level image about its centre by walking the new rows and fetching, for each new
 * pixel, the old one under its centre. Each row's start is computed afresh and then stepped in
 * fixed point. Eight new pixels that fall on adjacent source columns are assembled by byte shifts,
 * the others one at a time. The result grows in separate rows, so a failed allocation leaves the
 * image unchanged.
 */
#include "model/image_correction/level_turn.h"

#include "platform/imaging/pict_pix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int16_t TurnBilevelLevel(CPictInfo *pi, double angleDegrees) {
    if (!pi || !pi->pBits || pi->nBitCount != 1 || pi->nWidth <= 0 || pi->nHeight <= 0 ||
        !std::isfinite(angleDegrees))
        return RI_ERR_PARAM;
    if (angleDegrees == 0)
        return 1;
    const int32_t W = pi->nWidth, H = pi->nHeight;
    CPictInfo fresh{};
    if (int16_t rc = AllocatePictRows(&fresh, W, H, 1); rc != 1)
        return rc;
    const double a = angleDegrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = W / 2.0, cy = H / 2.0;
    // Source position of a new pixel's centre, in 32.32 fixed point, moved
    // along the new row by (cos, sin); the shift floors negatives too.
    constexpr double kOne = 4294967296.0;
    const auto fixed = [](double v) { return int64_t(std::llround(v * kOne)); };
    const int64_t stepX = fixed(c), stepY = fixed(s);
    // Rows are stored bottom up.
    const auto row = [](const CPictInfo *p, int32_t y) {
        return p->pBits + size_t(p->nHeight - 1 - y) * size_t(p->nBytesPerRow);
    };
    const auto inside = [W, H](int64_t sx, int64_t sy) {
        // As unsigned values negative coordinates become huge, so one comparison per axis checks
        // both bounds.
        return uint64_t(sx) < uint64_t(W) && uint64_t(sy) < uint64_t(H);
    };
    const auto pixel = [&](int64_t fx, int64_t fy) -> unsigned {
        const int64_t sx = fx >> 32, sy = fy >> 32;
        return inside(sx, sy) ? (row(pi, int32_t(sy))[sx >> 3] >> (7 - (sx & 7))) & 1 : 0;
    };
    for (int32_t y = 0; y < H; ++y) {
        const double dx = 0.5 - cx, dy = y + 0.5 - cy;
        const int64_t fx0 = fixed(cx + dx * c - dy * s);
        const int64_t fy0 = fixed(cy + dx * s + dy * c);
        uint8_t *out = row(&fresh, y);
        for (int32_t x0 = 0; x0 < W; x0 += 8) {
            const int n = std::min<int32_t>(8, W - x0);
            const int64_t fx = fx0 + stepX * x0, fy = fy0 + stepY * x0;
            const int64_t sx = fx >> 32, sy = fy >> 32;
            const int64_t lastX = (fx + stepX * (n - 1)) >> 32, lastY = (fy + stepY * (n - 1)) >> 32;
            uint8_t byte = 0;
            // No step moves more than one column, so a gain of 7 over seven steps means adjacent
            // columns, and checking both ends covers the pixels between.
            if (n == 8 && lastX - sx == 7 && std::llabs(lastY - sy) <= 1 && inside(sx, sy) &&
                inside(lastX, lastY)) {
                // Eight neighbouring source columns, from one row or two
                // neighbouring ones: shifted copies, the first `m` pixels
                // from the first row.
                int m = 8;
                if (lastY != sy) {
                    const int64_t edge = (lastY > sy ? (sy + 1) : sy) * (int64_t(1) << 32);
                    // Going up, a position exactly on the edge still floors to the first row,
                    // hence the + 1.
                    const int64_t distance = lastY > sy ? edge - fy : fy - edge + 1;
                    const int64_t step = lastY > sy ? stepY : -stepY;
                    // Rounds up to the first pixel in the other row. Starting 0.9 into a row with
                    // a step of 0.03, the distance 0.1 gives m = 4: pixel 3 is at 0.99, pixel 4 at
                    // 1.02.
                    m = int((distance + step - 1) / step);
                }
                const auto eight = [&](int64_t y) {
                    const uint8_t *r = row(pi, int32_t(y)) + (sx >> 3);
                    const int shift = int(sx & 7);
                    // At shift 0 all eight pixels are in r[0], and r[1] might lie beyond the row.
                    return shift ? uint8_t((r[0] << shift) | (r[1] >> (8 - shift))) : r[0];
                };
                const uint8_t first = uint8_t(0xFF00u >> m);
                byte = uint8_t(eight(sy) & first);
                if (m < 8)
                    byte = uint8_t(byte | (eight(lastY) & ~first));
            } else {
                // Handles page borders and the partial last byte, whose unused bits stay 0.
                for (int k = 0; k < n; ++k)
                    byte = uint8_t(byte | pixel(fx + stepX * k, fy + stepY * k) << (7 - k));
            }
            out[x0 >> 3] = byte;
        }
    }
    AdoptPictRows(pi, fresh);
    return 1;
}

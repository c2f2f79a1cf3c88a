#include "platform/imaging/thicken.h"
#include "platform/cpu_clones.h"

#include <cstring>
#include <vector>

// (Built for x86-64-v3 as well: its byte-swapping loads and stores.)
LUMINARIS_CLONES_V3 void
ExpandImageBits(const uint8_t *src, int srcBytesPerRow, const RECT &area, uint8_t *dst, int dstBytesPerRow,
                int dstX, int dstY, uint8_t *repeats) {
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
    if (repeats)
        std::memset(repeats, 0, size_t(rows));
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
            if (repeats)
                repeats[row] = 1;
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

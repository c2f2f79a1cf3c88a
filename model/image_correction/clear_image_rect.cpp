/*
 * Sets a rectangle of a 1-bit image to 0 in place: the corners are ordered and clipped, then each
 * row has its partial end bytes masked and the whole bytes between them zeroed.
 */
#include "model/image_correction/clear_image_rect.h"

#include <algorithm>
#include <cstring>

bool ClearImageRect(CPictInfo *pi, RECT band) {
    if (!pi || !pi->pBits || pi->nBitCount != 1 || pi->nWidth <= 0 || pi->nHeight <= 0 ||
        pi->nBytesPerRow < PictBytesPerRow(pi->nWidth, 1))
        return false;
    const long left = std::max<long>(0, std::min(band.left, band.right));
    const long right = std::min<long>(pi->nWidth - 1, std::max(band.left, band.right));
    const long top = std::max<long>(0, std::min(band.top, band.bottom));
    const long bottom = std::min<long>(pi->nHeight - 1, std::max(band.top, band.bottom));
    // A band wholly outside the image counts as done, with nothing changed.
    if (left > right || top > bottom)
        return true;
    const long firstByte = left / 8, lastByte = right / 8;
    // Bits to keep: those left of the band in the first byte, right of it in
    // the last.
    const uint8_t keepFirst = uint8_t(0xFF00 >> (left % 8));
    // For columns 10 to 20 keepFirst is 0xC0 (pixels 8 and 9) and keepLast is 0x07 (pixels 21 to
    // 23).
    const uint8_t keepLast = uint8_t(0xFF >> (right % 8 + 1));
    for (long y = top; y <= bottom; ++y) {
        uint8_t *row = pi->pBits + size_t(pi->nHeight - 1 - y) * size_t(pi->nBytesPerRow);
        // Both masks must be joined here; applied in turn they would clear the whole byte.
        if (firstByte == lastByte) {
            row[firstByte] &= uint8_t(keepFirst | keepLast);
            continue;
        }
        row[firstByte] &= keepFirst;
        if (lastByte > firstByte + 1)
            std::memset(row + firstByte + 1, 0, size_t(lastByte - firstByte - 1));
        row[lastByte] &= keepLast;
    }
    return true;
}

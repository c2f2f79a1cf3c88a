/*
 * Reads a bi-level TIFF's header fields and its pixel rows through libtiff. Both entry points open
 * the file anew through OpenBilevel, so neither needs an earlier call to the other. Tiled files
 * and those that are not bi-level fail there, before any output is written.
 */
#include "platform/imaging/tiffhdr.h"

#include "platform/imaging/tiff_open.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using platform::TiffPtr;

// The header's outputs are 16-bit: no wider or higher image is read here.
constexpr uint32_t kMaxHeaderDimension = 32767;

TiffPtr OpenBilevel(const char *path, uint32_t &w, uint32_t &h, uint16_t &photometric) {
    if (!path)
        return nullptr;
    TiffPtr t = platform::OpenTiffBounded(path, "r");
    if (!t)
        return nullptr;
    platform::TiffLayout l;
    // Tiled images are turned away because the rows are read by scanline, which libtiff supports
    // only for strips.
    if (platform::CheckTiffLayout(t.get(), kMaxHeaderDimension, kMaxHeaderDimension, l) != 1 || !l.bilevel() ||
        l.tiled)
        return nullptr;
    w = l.width;
    h = l.height;
    photometric = l.photometric;
    return t;
}

// Gives 0 for a missing, non-positive or non-finite resolution, for a unit other than inch or
// centimetre, and from 100000 dpi up. Per-centimetre values are scaled: 118.11 * 2.54 = 299.9994,
// which rounds to 300.
int32_t DpiOf(TIFF *t, ttag_t tag) {
    float res = 0;
    if (!TIFFGetField(t, tag, &res) || !(res > 0) || !std::isfinite(res))
        return 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    const double dpi = unit == RESUNIT_CENTIMETER ? res * 2.54 : unit == RESUNIT_INCH ? res : 0;
    return dpi > 0 && dpi < 100000 ? int32_t(std::lround(dpi)) : 0;
}

template <typename T, typename V> void Put(T *out, V v) {
    if (out)
        *out = T(v);
}

} // namespace

int get_header_tif(const char *path, int16_t *width, int16_t *height, int16_t *bitsPerSample,
                   int16_t *compression, int16_t *photometric, int32_t *dataOffset,
                   int32_t *stripCount, int16_t *fillOrder, int32_t *xDpi, int32_t *yDpi,
                   int16_t *invert) {
    uint32_t w = 0, h = 0;
    uint16_t photo = 0;
    TiffPtr t = OpenBilevel(path, w, h, photo);
    if (!t)
        return -1;
    uint16_t comp = COMPRESSION_NONE, fill = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_COMPRESSION, &comp);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_FILLORDER, &fill);
    uint64_t *offsets = nullptr;
    const uint32_t strips = TIFFNumberOfStrips(t.get());
    int64_t first = 0;
    // Clamped so that a large offset cannot turn negative in the 32-bit output; it stays 0 when no
    // strip offsets are found.
    if (TIFFGetField(t.get(), TIFFTAG_STRIPOFFSETS, &offsets) && offsets && strips > 0)
        first = int64_t(std::min<uint64_t>(offsets[0], INT32_MAX));
    Put(width, w);
    Put(height, h);
    Put(bitsPerSample, 1);
    Put(compression, comp);
    Put(photometric, photo);
    Put(dataOffset, first);
    Put(stripCount, strips);
    Put(fillOrder, fill);
    Put(xDpi, DpiOf(t.get(), TIFFTAG_XRESOLUTION));
    Put(yDpi, DpiOf(t.get(), TIFFTAG_YRESOLUTION));
    Put(invert, photo == PHOTOMETRIC_MINISBLACK ? 1 : 0);
    return 0;
}

int read_rows_tif(const char *path, uint8_t *rows, int bytesPerRow, int height) {
    uint32_t w = 0, h = 0;
    uint16_t photo = 0;
    TiffPtr t = OpenBilevel(path, w, h, photo);
    // A height below the image's reads just the top rows.
    if (!t || !rows || height < 0 || uint32_t(height) > h || bytesPerRow < int((w + 7) / 8))
        return -1;
    const tmsize_t scan = TIFFScanlineSize(t.get());
    // The loop below takes (w + 7) / 8 bytes from each scanline, so a shorter one would be
    // overrun.
    if (scan < tmsize_t((w + 7) / 8))
        return -1;
    std::vector<uint8_t> line(static_cast<size_t>(scan));
    const size_t used = (w + 7) / 8;
    const int tail = int(w % 8);
    // Rows are asked for in ascending order, as libtiff needs for compressed strips. A failure
    // part way leaves the earlier rows written.
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(t.get(), line.data(), uint32_t(y), 0) < 0)
            return -1;
        uint8_t *dst = rows + size_t(y) * size_t(bytesPerRow);
        std::memset(dst, 0, size_t(bytesPerRow));
        for (size_t k = 0; k < used; ++k)
            dst[k] = photo == PHOTOMETRIC_MINISBLACK ? uint8_t(~line[k]) : line[k];
        // Inverting turns zero padding bits into ones, so they are cleared last. A width of 10
        // gives tail 2 and mask 0xC0, keeping the two leftmost bits.
        if (tail)
            dst[used - 1] &= uint8_t(0xFF << (8 - tail));
    }
    return 0;
}

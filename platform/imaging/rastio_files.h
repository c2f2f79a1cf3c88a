#pragma once
// The file side of rastio: BMP and TIFF readers and writers behind
// LookImageInfo, LoadImageFileProc and SaveImageFileProc.
#include "platform/imaging/rastio.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace rastio_detail {

struct RasterInfo {
    int32_t width = 0;
    int32_t height = 0;
    int bitCount = 0; // of the stored pixels: 1, 4, 8, 24, 32
    int dpi = 0;      // 0 when the file gives none
    int pages = 1;
};

// Receives the rows of a page top row first: either packed bi-level pixels
// (MSB leftmost, 1 black, at least (width + 7) / 8 bytes) or one ink-density
// byte per pixel (0 white, 255 black).
class RowSink {
public:
    virtual ~RowSink() = default;
    // Called once before the rows; false stops the read (memory, size cap).
    virtual int16_t begin(const RasterInfo &info, bool bilevel) = 0;
    virtual void row(int32_t y, const uint8_t *data) = 0;
};

// 2 TIFF, 3 BMP by content; 0 anything else; RI_ERR_FILE when unreadable.
int16_t ProbeFormat(const std::string &path);

int16_t LookBmp(const std::string &path, RasterInfo &info);
int16_t ReadBmp(const std::string &path, RowSink &sink);
int16_t WriteBmp(const CPictInfo &pi, const std::string &path);

int16_t LookTiff(const std::string &path, RasterInfo &info);
int16_t ReadTiff(const std::string &path, int page, RowSink &sink);
int16_t WriteTiff(const CPictInfo &pi, const std::string &path);

// Resolution from a BMP's pixels per metre, rounded (7874 -> 200).
int DpiFromPixelsPerMetre(uint32_t ppm);
uint32_t PixelsPerMetreFromDpi(int dpi);

// n bytes of packed bits, turned over when `invert`: eight bytes at a time
// (a row of a 600 dpi page is some 600 bytes, and pages have thousands).
inline void CopyBits(uint8_t *dst, const uint8_t *src, size_t n, bool invert) {
    if (!invert) {
        std::memcpy(dst, src, n);
        return;
    }
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t v;
        std::memcpy(&v, src + k, 8);
        v = ~v;
        std::memcpy(dst + k, &v, 8);
    }
    for (; k < n; ++k)
        dst[k] = uint8_t(~src[k]);
}

// Density of a colour: 0 white .. 255 black.
inline uint8_t InkOf(int r, int g, int b) {
    return uint8_t(255 - (r * 299 + g * 587 + b * 114 + 500) / 1000);
}

} // namespace rastio_detail

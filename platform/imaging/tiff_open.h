#pragma once
// Opening TIFF files that may be hostile: libtiff's own allocations are held
// to the program's memory cap, its messages are silenced (callers turn
// results into the program's messages), and the tags a read depends on are
// checked, in 64-bit arithmetic, before anything is decoded.
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct TiffCloser {
    void operator()(TIFF *t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// TIFFOpen with every single libtiff allocation limited to GlobalAllocCap().
TiffPtr OpenTiffBounded(const std::string &path, const char *mode);

// The current directory's layout, checked.
struct TiffLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    // One sample per pixel, white-is-zero or black-is-zero: read through the
    // scanline or tile interface, never the RGBA decoder.
    bool grey() const {
        return samplesPerPixel == 1 &&
               (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
    }
    bool bilevel() const { return grey() && bitsPerSample == 1; }
};

// 1 when the directory can be read within maxWidth x maxHeight and the memory
// cap: 1, 2, 4, 8 or 16 bits per sample; at most 4 samples per pixel, as the
// photometric interpretation needs them; a codec libtiff has; strips, tiles
// and the decoded raster within the cap. RI_ERR_FORMAT or RI_ERR_TOO_LARGE
// (rastio's codes) otherwise. Without withMemory only the tags are judged
// (reading a header needs no memory; the load checks the rest).
int16_t CheckTiffLayout(TIFF *t, uint32_t maxWidth, uint32_t maxHeight, TiffLayout &layout,
                        bool withMemory = true);

} // namespace platform

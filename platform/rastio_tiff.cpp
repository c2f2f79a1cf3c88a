// TIFF files for rastio through libtiff: any page, strips or tiles, any
// compression libtiff decodes, fill order and photometric interpretation
// honoured. Written as bi-level (none, CCITT G3, G4) or 8-bit grey.
#include "platform/global_memory.h"
#include "platform/rastio_files.h"
#include "platform/temp_files.h"

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace rastio_detail {

namespace {

// libtiff reports problems through handlers that print; the callers turn
// results into the program's own messages instead.
void Silence() {
    // The initialiser of a static runs once, even with several threads. The handlers belong to
    // libtiff as a whole, so this silences its other users in the process too.
    static const bool once = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)once;
}

// unique_ptr skips the deleter for a null pointer, so a failed open never reaches TIFFClose.
struct TiffCloser {
    void operator()(TIFF *t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr OpenTiff(const std::string &path, const char *mode) {
    Silence();
    return TiffPtr(TIFFOpen(path.c_str(), mode));
}

// Returns the horizontal resolution in dots per inch, or 0 when it is missing, unusable or has no
// absolute unit. A file with 118.11 dots per centimetre gives 118.11 * 2.54 = 299.9994, rounded to
// 300.
int DpiOf(TIFF *t) {
    float res = 0;
    if (!TIFFGetField(t, TIFFTAG_XRESOLUTION, &res) || !(res > 0) || !std::isfinite(res))
        return 0;
    // A file that names no unit gets libtiff's default, the inch.
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    double dpi = unit == RESUNIT_CENTIMETER ? res * 2.54 : unit == RESUNIT_INCH ? res : 0;
    return dpi > 0 && dpi < 100000 ? int(std::lround(dpi)) : 0;
}

// Fills in size, depth and resolution of the current directory and returns 1, or an error code.
// The depth counts all samples of a pixel: 3 samples of 8 bits give 24.
int16_t InfoOf(TIFF *t, RasterInfo &info) {
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (w == 0 || h == 0)
        return RI_ERR_FORMAT;
    // Checked while the values are still unsigned, so the casts to int32_t below cannot turn a
    // huge size negative.
    if (w > uint32_t(kMaxPictDimension) || h > uint32_t(kMaxPictDimension))
        return RI_ERR_TOO_LARGE;
    info.width = int32_t(w);
    info.height = int32_t(h);
    info.bitCount = bps * spp;
    info.dpi = DpiOf(t);
    return 1;
}

} // namespace

int16_t LookTiff(const std::string &path, RasterInfo &info) {
    TiffPtr t = OpenTiff(path, "r");
    if (!t)
        return RI_ERR_FORMAT;
    if (int16_t rc = InfoOf(t.get(), info); rc != 1)
        return rc;
    const tdir_t pages = TIFFNumberOfDirectories(t.get());
    // A count outside 1 to 32767 is reported as a single page.
    info.pages = pages > 0 && pages < 32768 ? int(pages) : 1;
    return 1;
}

// Delivers one page to the sink from the top row down. Plain 1-bit and 8-bit grey strips are read
// line by line; the rest is decoded whole to RGBA first and so needs memory for the full page.
int16_t ReadTiff(const std::string &path, int page, RowSink &sink) {
    TiffPtr t = OpenTiff(path, "r");
    if (!t)
        return RI_ERR_FORMAT;
    // Pages count from 0, and a freshly opened file already stands at directory 0.
    if (page > 0 && !TIFFSetDirectory(t.get(), tdir_t(page)))
        return RI_ERR_FORMAT;
    RasterInfo info;
    if (int16_t rc = InfoOf(t.get(), info); rc != 1)
        return rc;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(t.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = PHOTOMETRIC_MINISWHITE;
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    // Scanline reading does not work on tiled files, so even a bi-level page takes the RGBA way
    // when it is tiled.
    const bool simple = !TIFFIsTiled(t.get()) && spp == 1 && grey && (bps == 1 || bps == 8);
    const bool bilevel = bps == 1 && spp == 1;
    // The sink learns size and depth before the first row; a result other than 1 ends the reading
    // and goes back to the caller.
    if (int16_t b = sink.begin(info, bilevel); b != 1)
        return b;

    const size_t w = size_t(info.width);
    if (simple) {
        // A scanline shorter than the width needs would make the sink read past the decoded data.
        // At 1 bit, a width of 10 needs (10 + 7) / 8 = 2 bytes.
        const tmsize_t scan = TIFFScanlineSize(t.get());
        if (scan <= 0 || size_t(scan) < (bps == 1 ? (w + 7) / 8 : w))
            return RI_ERR_FORMAT;
        std::vector<uint8_t> line(size_t(scan) + 8);
        // Stored 1 = black is MINISWHITE; 0 = white likewise for 8 bits.
        const bool invert = photometric == PHOTOMETRIC_MINISBLACK;
        for (int32_t y = 0; y < info.height; ++y) {
            // Rows are asked for in ascending order, since libtiff cannot jump freely within a
            // compressed strip.
            if (TIFFReadScanline(t.get(), line.data(), uint32_t(y), 0) < 0)
                return RI_ERR_FORMAT;
            if (invert)
                for (tmsize_t k = 0; k < scan; ++k)
                    line[size_t(k)] = uint8_t(~line[size_t(k)]);
            sink.row(y, line.data());
        }
        return 1;
    }
    // Colour, palette, tiles, odd depths: let libtiff produce RGBA.
    std::vector<uint32_t> rgba;
    // RGBA takes 4 bytes a pixel, so 5000 x 7000 pixels need 140,000,000 bytes; the limit is
    // tested before the memory is requested.
    if (w * size_t(info.height) * 4 > platform::GlobalAllocCap())
        return RI_ERR_TOO_LARGE;
    try {
        rgba.resize(w * size_t(info.height));
    } catch (const std::bad_alloc &) {
        return RI_ERR_MEMORY;
    }
    // The top-left orientation puts the top row first in the buffer. The final 0 tells libtiff to
    // carry on after decoding errors, so a damaged page may arrive incomplete instead of being
    // refused.
    if (!TIFFReadRGBAImageOriented(t.get(), uint32_t(info.width), uint32_t(info.height), rgba.data(),
                                   ORIENTATION_TOPLEFT, 0))
        return RI_ERR_FORMAT;
    std::vector<uint8_t> line(w + 8, 0);
    for (int32_t y = 0; y < info.height; ++y) {
        const uint32_t *src = rgba.data() + size_t(y) * w;
        if (bilevel) {
            // The loop below only sets bits, so those of the previous row must be cleared first.
            // Pixel 10 lands in byte 1 as 0x80 >> 2 = 0x20.
            std::fill(line.begin(), line.end(), 0);
            for (size_t x = 0; x < w; ++x)
                if (InkOf(int(TIFFGetR(src[x])), int(TIFFGetG(src[x])), int(TIFFGetB(src[x]))) >= 128)
                    line[x >> 3] |= uint8_t(0x80 >> (x & 7));
        } else {
            for (size_t x = 0; x < w; ++x)
                line[x] = InkOf(int(TIFFGetR(src[x])), int(TIFFGetG(src[x])), int(TIFFGetB(src[x])));
        }
        sink.row(y, line.data());
    }
    return 1;
}

// Writes the picture as a one-page file and returns 1, or RI_ERR_FILE for any failure. The CCITT
// compressions apply to 1-bit pictures only; an 8-bit picture is stored uncompressed whatever
// nCompression says.
int16_t WriteTiff(const CPictInfo &pi, const std::string &path) {
    const bool bilevel = pi.nBitCount == 1;
    uint16_t compression = COMPRESSION_NONE;
    if (bilevel && pi.nCompression == PICT_COMP_G3)
        compression = COMPRESSION_CCITTFAX3;
    else if (bilevel && pi.nCompression == PICT_COMP_G4)
        compression = COMPRESSION_CCITTFAX4;

    // Written beside the target and renamed over it only when complete.
    const std::string temp = platform::CreateTempFile(platform::FolderOf(path), ".Temp", ".tif");
    if (temp.empty())
        return RI_ERR_FILE;
    bool ok = false;
    {
        // The inner block ends the life of the TiffPtr, so the file is closed before it is renamed
        // or removed.
        TiffPtr t = OpenTiff(temp, "w");
        if (t) {
            TIFF *tf = t.get();
            TIFFSetField(tf, TIFFTAG_IMAGEWIDTH, uint32_t(pi.nWidth));
            TIFFSetField(tf, TIFFTAG_IMAGELENGTH, uint32_t(pi.nHeight));
            TIFFSetField(tf, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
            TIFFSetField(tf, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
            TIFFSetField(tf, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
            TIFFSetField(tf, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
            TIFFSetField(tf, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
            TIFFSetField(tf, TIFFTAG_COMPRESSION, compression);
            // The default strip size is computed from the width, depth and samples, so those tags
            // have to be set earlier. A CCITT picture goes into one strip of full height.
            TIFFSetField(tf, TIFFTAG_ROWSPERSTRIP,
                         compression == COMPRESSION_NONE ? TIFFDefaultStripSize(tf, 0) : uint32_t(pi.nHeight));
            if (pi.nDpi > 0) {
                TIFFSetField(tf, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
                TIFFSetField(tf, TIFFTAG_XRESOLUTION, float(pi.nDpi));
                TIFFSetField(tf, TIFFTAG_YRESOLUTION, float(pi.nDpi));
            }
            const size_t used = bilevel ? size_t(pi.nWidth + 7) / 8 : size_t(pi.nWidth);
            // Number of pixels in a partly used last byte, 0 if the row ends on a byte boundary.
            // For width 10, used is 2 and tail is 2, and the mask 0xFF << 6 keeps the top two bits
            // (0xC0).
            const int tail = bilevel ? pi.nWidth % 8 : 0;
            std::vector<uint8_t> line(used);
            ok = true;
            for (int32_t y = 0; y < pi.nHeight && ok; ++y) {
                // The picture is stored bottom row first, so file row 0 comes from the last row in
                // memory.
                const uint8_t *src = pi.pBits + size_t(pi.nHeight - 1 - y) * size_t(pi.nBytesPerRow);
                std::copy(src, src + used, line.begin());
                if (tail)
                    line[used - 1] &= uint8_t(0xFF << (8 - tail));
                ok = TIFFWriteScanline(tf, line.data(), uint32_t(y), 0) >= 0;
            }
            // Writing the directory here gives a result to test; TIFFClose returns none.
            ok = ok && TIFFWriteDirectory(tf);
        }
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return 1;
    // After a failure only the temporary file goes; an existing target keeps its old content.
    platform::RemoveFile(temp);
    return RI_ERR_FILE;
}

} // namespace rastio_detail

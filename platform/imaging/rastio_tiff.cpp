// TIFF files for rastio through libtiff: any page, strips or tiles, any
// compression libtiff decodes, fill order and photometric interpretation
// honoured. Every layout is checked before decoding; one sample per pixel
// (bi-level and grey) is read row by row, colour through the RGBA decoder.
// Written as bi-level (none, CCITT G3, G4) or 8-bit grey.
#include "platform/global_memory.h"
#include "platform/imaging/rastio_files.h"
#include "platform/temp_files.h"
#include "platform/imaging/tiff_open.h"

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace rastio_detail {

namespace {

using platform::TiffLayout;
using platform::TiffPtr;

TiffPtr OpenTiff(const std::string &path, const char *mode) { return platform::OpenTiffBounded(path, mode); }

// Returns 0 whenever the file gives no usable resolution, which is what RasterInfo means by none.
int DpiOf(TIFF *t) {
    float res = 0;
    // Written as !(res > 0) so that NaN is caught as well as zero and negative values.
    if (!TIFFGetField(t, TIFFTAG_XRESOLUTION, &res) || !(res > 0) || !std::isfinite(res))
        return 0;
    uint16_t unit = RESUNIT_INCH;
    // The defaulted getter supplies inches when the unit tag is absent. A unit of "none" describes
    // just the aspect ratio and yields 0; 78.74 per centimetre yields 200.
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    double dpi = unit == RESUNIT_CENTIMETER ? res * 2.54 : unit == RESUNIT_INCH ? res : 0;
    return dpi > 0 && dpi < 100000 ? int(std::lround(dpi)) : 0;
}

// `info` is touched only when the layout passes, and its page count is left for the caller.
// `withMemory` is handed on to the layout check: LookTiff passes false as it decodes nothing,
// ReadTiff true.
int16_t InfoOf(TIFF *t, RasterInfo &info, TiffLayout &layout, bool withMemory) {
    if (int16_t rc = platform::CheckTiffLayout(t, uint32_t(kMaxPictWidth), uint32_t(kMaxPictHeight), layout,
                                               withMemory);
        rc != 1)
        return rc;
    info.width = int32_t(layout.width);
    info.height = int32_t(layout.height);
    info.bitCount = layout.bitsPerSample * layout.samplesPerPixel; // at most 64 once checked
    info.dpi = DpiOf(t);
    return 1;
}

// Turns stored rows of one sample per pixel into what the sink takes:
// packed bits for bi-level, else one ink-density byte a pixel.
class GreyRows {
public:
    // The layout and the sink are held by reference and must outlive this object. The output row
    // is reused, so the data given to the sink changes with the next emit.
    GreyRows(const TiffLayout &l, RowSink &sink)
        : m_l(l), m_sink(sink), m_out(size_t(l.width) + 8, 0) {}
    void emit(int32_t y, const uint8_t *raw) {
        const size_t w = m_l.width;
        // The sink wants 0 as white. Files where 0 is black are turned over, the others pass as
        // they are.
        const bool blackIsZero = m_l.photometric == PHOTOMETRIC_MINISBLACK;
        if (m_l.bilevel()) {
            CopyBits(m_out.data(), raw, (w + 7) / 8, blackIsZero);
            m_sink.row(y, m_out.data());
            return;
        }
        const int bps = m_l.bitsPerSample;
        for (size_t x = 0; x < w; ++x) {
            unsigned v;
            // Only the high byte of a 16-bit sample is kept: 0xABCD becomes 0xAB.
            if (bps == 16) {
                uint16_t s;
                std::memcpy(&s, raw + 2 * x, 2); // libtiff hands samples over in host order
                v = s >> 8;
            } else if (bps == 8) {
                v = raw[x];
            } else {
                // Samples are packed from the top bit down and scaled to 0..255. With 4 bits, x =
                // 3 starts at bit 12, the low half of byte 1, and a value of 5 becomes 5 * 255 /
                // 15 = 85. Each sample is taken from a single byte, so the depth must divide 8.
                const size_t bit = x * size_t(bps);
                const unsigned max = (1u << bps) - 1;
                v = ((raw[bit >> 3] >> (8 - bps - (bit & 7))) & max) * 255 / max;
            }
            m_out[x] = uint8_t(blackIsZero ? 255 - v : v);
        }
        m_sink.row(y, m_out.data());
    }

private:
    const TiffLayout &m_l;
    RowSink &m_sink;
    std::vector<uint8_t> m_out;
};

int16_t ReadGreyStrips(TIFF *t, const TiffLayout &l, RowSink &sink) {
    const uint64_t scan = TIFFScanlineSize64(t);
    const uint64_t need = (uint64_t(l.width) * l.bitsPerSample + 7) / 8;
    // GreyRows reads `need` bytes of every row, so a shorter decoded scanline is refused before
    // the buffer is used.
    if (scan < need)
        return RI_ERR_FORMAT;
    std::vector<uint8_t> line(size_t(scan) + 8);
    GreyRows rows(l, sink);
    // Rows are asked for strictly in order, since libtiff cannot jump about freely inside
    // compressed strips. A failure part way leaves the sink with the rows already sent.
    for (uint32_t y = 0; y < l.height; ++y) {
        if (TIFFReadScanline(t, line.data(), y, 0) < 0)
            return RI_ERR_FORMAT;
        rows.emit(int32_t(y), line.data());
    }
    return 1;
}

// Decodes one row of tiles at a time into a band of full image rows, then emits the band. Width
// 1000 with 8-bit tiles 256 wide needs 4 tiles, so a band row is 1024 bytes, of which emit reads
// the first 1000.
int16_t ReadGreyTiles(TIFF *t, const TiffLayout &l, RowSink &sink) {
    const uint64_t tileBytes = TIFFTileSize64(t);
    const size_t tileRow = size_t(l.tileWidth) * l.bitsPerSample / 8; // tile widths are multiples of 16
    const size_t across = (size_t(l.width) + l.tileWidth - 1) / l.tileWidth;
    const size_t bandRow = across * tileRow;
    // The copy below takes tileHeight rows of tileRow bytes from each tile, so the decoded tile
    // must be at least that large.
    if (tileBytes < uint64_t(tileRow) * l.tileHeight)
        return RI_ERR_FORMAT;
    std::vector<uint8_t> tile, band;
    try {
        tile.resize(size_t(tileBytes));
        band.resize(bandRow * l.tileHeight + 8);
    } catch (const std::bad_alloc &) {
        return RI_ERR_MEMORY;
    }
    GreyRows rows(l, sink);
    for (uint32_t y0 = 0; y0 < l.height; y0 += l.tileHeight) {
        for (size_t i = 0; i < across; ++i) {
            const uint32_t x0 = uint32_t(i) * l.tileWidth;
            if (TIFFReadEncodedTile(t, TIFFComputeTile(t, x0, y0, 0, 0), tile.data(), tmsize_t(tileBytes)) < 0)
                return RI_ERR_FORMAT;
            for (uint32_t r = 0; r < l.tileHeight; ++r)
                std::memcpy(band.data() + r * bandRow + i * tileRow, tile.data() + r * tileRow, tileRow);
        }
        // Tiles at the bottom edge are stored full size; with height 1000 and tiles 256 high, the
        // last band starts at 768 and has 232 real rows.
        const uint32_t n = std::min(l.tileHeight, l.height - y0);
        for (uint32_t r = 0; r < n; ++r)
            rows.emit(int32_t(y0 + r), band.data() + r * bandRow);
    }
    return 1;
}

// Colour, palette, grey with alpha: libtiff's RGBA decoder, on a layout
// already checked against the memory cap.
int16_t ReadRgba(TIFF *t, const RasterInfo &info, RowSink &sink) {
    const size_t w = size_t(info.width);
    std::vector<uint32_t> rgba;
    try {
        rgba.resize(w * size_t(info.height));
    } catch (const std::bad_alloc &) {
        return RI_ERR_MEMORY;
    }
    // The oriented call puts the top row first, where the plain one would start at the bottom. The
    // final 0 lets libtiff carry on past damaged data and deliver what it can.
    if (!TIFFReadRGBAImageOriented(t, uint32_t(info.width), uint32_t(info.height), rgba.data(),
                                   ORIENTATION_TOPLEFT, 0))
        return RI_ERR_FORMAT;
    std::vector<uint8_t> line(w + 8, 0);
    for (int32_t y = 0; y < info.height; ++y) {
        const uint32_t *src = rgba.data() + size_t(y) * w;
        // Alpha is not looked at; only red, green and blue count towards the ink.
        for (size_t x = 0; x < w; ++x)
            line[x] = InkOf(int(TIFFGetR(src[x])), int(TIFFGetG(src[x])), int(TIFFGetB(src[x])));
        sink.row(y, line.data());
    }
    return 1;
}

} // namespace

int16_t LookTiff(const std::string &path, RasterInfo &info) {
    TiffPtr t = OpenTiff(path, "r");
    if (!t)
        return RI_ERR_FORMAT;
    TiffLayout layout;
    if (int16_t rc = InfoOf(t.get(), info, layout, false); rc != 1)
        return rc;
    const tdir_t pages = TIFFNumberOfDirectories(t.get());
    // The descriptor's nPageCount is an int16_t, so a count that would not fit it, or a count of
    // 0, is reported as 1.
    info.pages = pages > 0 && pages < 32768 ? int(pages) : 1;
    return 1;
}

int16_t ReadTiff(const std::string &path, int page, RowSink &sink) {
    TiffPtr t = OpenTiff(path, "r");
    if (!t)
        return RI_ERR_FORMAT;
    // `page` counts from 0 here, unlike the descriptor's nPage. Opening already selects directory
    // 0, so only later pages need a switch, and it must come before the layout is read.
    if (page > 0 && !TIFFSetDirectory(t.get(), tdir_t(page)))
        return RI_ERR_FORMAT;
    RasterInfo info;
    TiffLayout layout;
    if (int16_t rc = InfoOf(t.get(), info, layout, true); rc != 1)
        return rc;
    const bool bilevel = layout.bilevel();
    // The sink learns size and pixel form before the first row, and its refusal is passed back
    // unchanged.
    if (int16_t b = sink.begin(info, bilevel); b != 1)
        return b;
    if (layout.grey())
        return layout.tiled ? ReadGreyTiles(t.get(), layout, sink) : ReadGreyStrips(t.get(), layout, sink);
    return ReadRgba(t.get(), info, sink);
}

int16_t WriteTiff(const CPictInfo &pi, const std::string &path) {
    const bool bilevel = pi.nBitCount == 1;
    // The CCITT schemes code bi-level pixels only, so grey is written uncompressed whatever
    // nCompression asks for.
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
        TiffPtr t = OpenTiff(temp, "w");
        if (t) {
            TIFF *tf = t.get();
            TIFFSetField(tf, TIFFTAG_IMAGEWIDTH, uint32_t(pi.nWidth));
            TIFFSetField(tf, TIFFTAG_IMAGELENGTH, uint32_t(pi.nHeight));
            TIFFSetField(tf, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
            TIFFSetField(tf, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
            // Both pixel forms of the descriptor have 0 as white, so the rows need no inversion
            // here or when GreyRows reads them back.
            TIFFSetField(tf, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
            TIFFSetField(tf, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
            TIFFSetField(tf, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
            TIFFSetField(tf, TIFFTAG_COMPRESSION, compression);
            // Fax-coded pages go into a single strip. The default strip size is computed from the
            // row length, so width, depth and samples must be set before this.
            TIFFSetField(tf, TIFFTAG_ROWSPERSTRIP,
                         compression == COMPRESSION_NONE ? TIFFDefaultStripSize(tf, 0) : uint32_t(pi.nHeight));
            // Without a resolution the tags are left out, and DpiOf then reports 0 on reading.
            if (pi.nDpi > 0) {
                TIFFSetField(tf, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
                TIFFSetField(tf, TIFFTAG_XRESOLUTION, float(pi.nDpi));
                TIFFSetField(tf, TIFFTAG_YRESOLUTION, float(pi.nDpi));
            }
            const size_t used = bilevel ? size_t(pi.nWidth + 7) / 8 : size_t(pi.nWidth);
            const int tail = bilevel ? pi.nWidth % 8 : 0;
            std::vector<uint8_t> line(used);
            ok = true;
            for (int32_t y = 0; y < pi.nHeight && ok; ++y) {
                // TIFF rows run top down while pBits starts with the bottom row, so y = 0 takes
                // the last stored row.
                const uint8_t *src = pi.pBits + size_t(pi.nHeight - 1 - y) * size_t(pi.nBytesPerRow);
                std::copy(src, src + used, line.begin());
                // Clears the padding bits to white in the copy, leaving the caller's rows alone:
                // width 10 uses 2 bytes and keeps the top 2 bits of the second.
                if (tail)
                    line[used - 1] &= uint8_t(0xFF << (8 - tail));
                ok = TIFFWriteScanline(tf, line.data(), uint32_t(y), 0) >= 0;
            }
            ok = ok && TIFFWriteDirectory(tf);
        }
    }
    // The inner scope has ended by now, so `t` is gone before the file is renamed. If anything
    // failed, the temporary file is removed and an existing target keeps its old contents.
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return 1;
    platform::RemoveFile(temp);
    return RI_ERR_FILE;
}

} // namespace rastio_detail

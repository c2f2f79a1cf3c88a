/*
 * Opens TIFF files through libtiff with a limit on each allocation, and decides from the tags
 * whether the current page can be read. A caller opens first, selects a page if needed, then has
 * the layout checked before it decodes anything. The checked layout is what the readers size their
 * buffers by, so the check has to be repeated after a change of page. Since libtiff's messages are
 * suppressed, a null handle or a result code is the only sign of failure.
 */
#include "platform/imaging/tiff_open.h"

#include "platform/global_memory.h"
#include "platform/imaging/rastio.h"

#include <algorithm>
#include <cstdarg>

namespace platform {

namespace {

// Returning 1 tells libtiff the message has been dealt with, so it does not go on to the global
// handler.
int Quiet(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// The handlers belong to the whole process, so other libtiff users in it fall silent too. The
// static initialiser runs once, even with several threads.
void SilenceGlobalHandlers() {
    static const bool once = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)once;
}

// Room for a strip or tile buffer: small images may have tiles larger than
// themselves, but not by orders of magnitude.
constexpr uint64_t kSmallBufferBytes = 4u << 20;

} // namespace

TiffPtr OpenTiffBounded(const std::string &path, const char *mode) {
    SilenceGlobalHandlers();
    TIFFOpenOptions *opts = TIFFOpenOptionsAlloc();
    if (!opts)
        return nullptr;
    // libtiff's own bookkeeping (directories, tag arrays) needs a little
    // whatever the cap; the images' buffers are checked against the cap itself.
    const uint64_t cap = std::clamp<uint64_t>(GlobalAllocCap(), kSmallBufferBytes, uint64_t(INT64_MAX));
    // The lower bound lifts a cap of 1 MB to 4 MB; the upper one keeps the value from turning
    // negative in the signed tmsize_t.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(cap));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, Quiet, nullptr);
    TiffPtr t(TIFFOpenExt(path.c_str(), mode, opts));
    // libtiff has taken over the settings by now, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(opts);
    return t;
}

int16_t CheckTiffLayout(TIFF *t, uint32_t maxWidth, uint32_t maxHeight, TiffLayout &l, bool withMemory) {
    // Starts from the defaults, so nothing from a previously checked page survives.
    l = TiffLayout{};
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.height) ||
        l.width == 0 || l.height == 0)
        return RI_ERR_FORMAT;
    if (l.width > maxWidth || l.height > maxHeight)
        return RI_ERR_TOO_LARGE;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l.compression);
    // libtiff has no default for this tag, so a missing one is inferred from the sample count:
    // three or more mean RGB, fewer white-is-zero.
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    const uint16_t bps = l.bitsPerSample, spp = l.samplesPerPixel;
    if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16)
        return RI_ERR_FORMAT;
    if (spp < 1 || spp > 4)
        return RI_ERR_FORMAT;
    if (l.planar != PLANARCONFIG_CONTIG && l.planar != PLANARCONFIG_SEPARATE)
        return RI_ERR_FORMAT;
    bool usable = false;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        usable = spp <= 2; // grey, perhaps with alpha
        break;
    case PHOTOMETRIC_PALETTE:
        usable = spp == 1 && bps <= 8;
        break;
    case PHOTOMETRIC_RGB:
        usable = spp >= 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkset = INKSET_CMYK;
        TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkset);
        usable = spp == 4 && inkset == INKSET_CMYK;
        break;
    }
    case PHOTOMETRIC_YCBCR:
        usable = spp == 3 && bps == 8;
        break;
    default:
        break;
    }
    if (!usable || !TIFFIsCODECConfigured(l.compression))
        return RI_ERR_FORMAT;
    l.tiled = TIFFIsTiled(t) != 0;
    // ReadGreyTiles counts on multiples of 16: even at 1 bit per pixel a tile row is then a whole
    // number of bytes.
    if (l.tiled && (!TIFFGetField(t, TIFFTAG_TILEWIDTH, &l.tileWidth) ||
                    !TIFFGetField(t, TIFFTAG_TILELENGTH, &l.tileHeight) || l.tileWidth == 0 || l.tileHeight == 0 ||
                    l.tileWidth % 16 || l.tileHeight % 16))
        return RI_ERR_FORMAT;
    if (!withMemory)
        return 1;

    const uint64_t cap = GlobalAllocCap();
    const uint64_t storedRow = (uint64_t(l.width) * bps * spp + 7) / 8;
    const uint64_t stored = storedRow * l.height;
    // A 100 x 100 grey image stores 10,000 bytes, yet a tile of 1024 x 1024 (1 MB) passes thanks
    // to the 4 MB floor. Large images may take twice their stored size, as edge tiles reach past
    // the image. The cap overrides both.
    const uint64_t bufferLimit = std::min(cap, std::max(kSmallBufferBytes, 2 * stored));
    if (l.tiled) {
        const uint64_t tile = (uint64_t(l.tileWidth) * bps * spp + 7) / 8 * l.tileHeight;
        // A row of tiles is held while its rows are handed on.
        const uint64_t band = (uint64_t(l.width) + l.tileWidth - 1) / l.tileWidth * tile;
        if (tile > bufferLimit || band > bufferLimit)
            return RI_ERR_TOO_LARGE;
        // 0 is how libtiff reports a size it could not work out.
        if (TIFFTileSize64(t) == 0)
            return RI_ERR_FORMAT;
    } else {
        const uint64_t scan = TIFFScanlineSize64(t);
        if (scan == 0 || scan > cap)
            return RI_ERR_FORMAT;
        // No doubling here, unlike for tiles: strips are as wide as the image, without columns
        // past its edge.
        if (TIFFStripSize64(t) > std::min(cap, std::max(kSmallBufferBytes, stored)))
            return RI_ERR_TOO_LARGE;
    }
    if (!l.grey()) {
        // The RGBA decoder holds the raster and about the stored image.
        if (uint64_t(l.width) * l.height * 4 > cap || stored > cap)
            return RI_ERR_TOO_LARGE;
    }
    return 1;
}

} // namespace platform

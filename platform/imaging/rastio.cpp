/*
 * Loads, saves and transforms pictures held in a descriptor as bottom-up rows, either 1-bit with
 * ink as 1 or 8-bit ink density with 255 as full ink. A load probes the file's first bytes, then
 * the matching reader feeds PictSink, which flips the rows and converts their depth. Shrinking,
 * free rotation and speck removal go through a Leptonica copy and return by TakePix; the other
 * operations work on the rows directly. Since replacing rows frees pOwnedBits, a descriptor must
 * be zeroed, as InitCPictInfo does, before its first use.
 */
#include "platform/imaging/rastio.h"

#include "platform/byte_io.h"
#include "platform/global_memory.h"
#include "platform/imaging/pict_pix.h"
#include "platform/imaging/rastio_files.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace rastio_detail;

int32_t PictBytesPerRow(int32_t width, int bitCount) {
    // Rounds up to whole 32-bit words, as DIB rows need: 33 pixels at 1 bit give (33 + 31) / 32 *
    // 4 = 8 bytes. The product is 64-bit so that a large width can't overflow before the division.
    return int32_t((int64_t(width) * bitCount + 31) / 32 * 4);
}

namespace {

void ReleaseBits(CPictInfo *pi) {
    std::free(pi->pOwnedBits);
    pi->pOwnedBits = nullptr;
    pi->pBits = nullptr;
}

// Ownership is not checked, so rows that pBits merely points at are accepted too. The stride must
// cover the padded row, not just the pixels.
bool HasImage(const CPictInfo *pi) {
    return pi && pi->pBits && pi->nWidth > 0 && pi->nHeight > 0 &&
           (pi->nBitCount == 1 || pi->nBitCount == 8) &&
           pi->nBytesPerRow >= PictBytesPerRow(pi->nWidth, pi->nBitCount);
}

// Rows for an image, zeroed, owned by the descriptor; geometry set.
int16_t AllocatePict(CPictInfo *pi, int32_t width, int32_t height, int bitCount) {
    if (width <= 0 || height <= 0)
        return RI_ERR_PARAM;
    if (width > kMaxPictWidth || height > kMaxPictHeight)
        return RI_ERR_TOO_LARGE;
    const int32_t bpr = PictBytesPerRow(width, bitCount);
    const size_t bytes = size_t(bpr) * size_t(height);
    if (bytes > platform::GlobalAllocCap())
        return RI_ERR_TOO_LARGE;
    auto *p = static_cast<uint8_t *>(std::calloc(bytes ? bytes : 1, 1));
    if (!p)
        return RI_ERR_MEMORY;
    // The old rows go only once the new ones exist, so a refused size or failed allocation leaves
    // the descriptor's image as it was.
    ReleaseBits(pi);
    pi->pOwnedBits = pi->pBits = p;
    pi->nWidth = width;
    pi->nHeight = height;
    pi->nBitCount = int16_t(bitCount);
    pi->nBytesPerRow = bpr;
    return 1;
}

// Stores the rows of a file into a descriptor, converting to the load mode.
class PictSink : public RowSink {
public:
    PictSink(CPictInfo *pi, int mode) : m_pi(pi), m_mode(mode) {}
    int16_t begin(const RasterInfo &info, bool bilevel) override {
        m_srcBilevel = bilevel;
        int bits = 8;
        if (m_mode == PICT_LOAD_BILEVEL || (m_mode == PICT_LOAD_ASIS && bilevel))
            bits = 1;
        m_pi->nDpi = int16_t(std::clamp(info.dpi, 0, 32767));
        return AllocatePict(m_pi, info.width, info.height, bits);
    }
    void row(int32_t y, const uint8_t *data) override {
        // Row y counts from the top, while storage starts at the bottom: in a picture 10 high, row
        // 0 lands in stored row 9.
        uint8_t *dst = m_pi->pBits + size_t(m_pi->nHeight - 1 - y) * size_t(m_pi->nBytesPerRow);
        const int32_t w = m_pi->nWidth;
        if (m_pi->nBitCount == 1) {
            if (m_srcBilevel) {
                std::memcpy(dst, data, size_t(w + 7) / 8);
                // Clears the bits past the right edge, which the file may have left set. With w =
                // 10 the mask's low byte is 0xC0, keeping two pixels of the second byte.
                if (w % 8)
                    dst[w / 8] &= uint8_t(0xFF << (8 - w % 8));
            } else {
                // Only ink bits are set, which relies on the rows having been allocated zeroed.
                // Density 128 and above becomes ink.
                for (int32_t x = 0; x < w; ++x)
                    if (data[x] >= 128)
                        dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        } else if (m_srcBilevel) {
            for (int32_t x = 0; x < w; ++x)
                dst[x] = (data[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            std::memcpy(dst, data, size_t(w));
        }
    }

private:
    CPictInfo *m_pi;
    int m_mode;
    bool m_srcBilevel = false;
};

// Puts a Leptonica result back into the descriptor.
int16_t TakePix(CPictInfo *pi, PIX *pix) {
    if (!pix)
        return RI_ERR_MEMORY;
    // Building in a temporary keeps the descriptor's present rows intact if the conversion fails.
    CPictInfo tmp{};
    const int16_t rc = PictFromPix(pix, &tmp);
    pixDestroy(&pix);
    if (rc != 1)
        return rc;
    AdoptPictRows(pi, tmp);
    return 1;
}

} // namespace

int16_t AllocatePictRows(CPictInfo *pi, int32_t width, int32_t height, int bitCount) {
    return AllocatePict(pi, width, height, bitCount);
}

int16_t InitCPictInfo(CPictInfo *pi) {
    if (!pi)
        return RI_ERR_PARAM;
    *pi = CPictInfo{};
    return 1;
}

int16_t ClearCPictInfo(CPictInfo *pi) {
    if (!pi)
        return RI_ERR_PARAM;
    ReleaseBits(pi);
    pi->nWidth = pi->nHeight = pi->nBytesPerRow = 0;
    pi->nPageCount = 0;
    return 1;
}

// Returns the format code rather than 1 on success, and 0 for an unrecognised file. Only the
// fields are filled: pBits is left alone, and any depth other than 1 is reported as 8, the depth
// an as-is load would give.
int16_t LookImageInfo(CPictInfo *pi) {
    if (!pi || !pi->pszFileName)
        return RI_ERR_PARAM;
    const std::string path = pi->pszFileName;
    const int16_t format = ProbeFormat(path);
    if (format != PICT_FMT_BMP && format != PICT_FMT_TIFF)
        return format;
    RasterInfo info;
    const int16_t rc = format == PICT_FMT_BMP ? LookBmp(path, info) : LookTiff(path, info);
    if (rc != 1)
        return rc;
    pi->nWidth = info.width;
    pi->nHeight = info.height;
    pi->nBitCount = int16_t(info.bitCount == 1 ? 1 : 8);
    pi->nBytesPerRow = PictBytesPerRow(info.width, pi->nBitCount);
    pi->nDpi = int16_t(std::clamp(info.dpi, 0, 32767));
    pi->nFormat = format;
    pi->nPageCount = int16_t(info.pages);
    return format;
}

int16_t LoadImageFileProc(CPictInfo *pi, int loadMode, int) {
    if (!pi || !pi->pszFileName || loadMode < PICT_LOAD_ASIS || loadMode > PICT_LOAD_BILEVEL)
        return RI_ERR_PARAM;
    const std::string path = pi->pszFileName;
    const int16_t format = ProbeFormat(path);
    // The sink may replace the rows before a later read error, so every failure from here on drops
    // the descriptor's rows, including those of an earlier image.
    PictSink sink(pi, loadMode);
    int16_t rc = RI_ERR_FORMAT;
    if (format == PICT_FMT_BMP)
        rc = ReadBmp(path, sink);
    else if (format == PICT_FMT_TIFF)
        rc = ReadTiff(path, std::max(1, int(pi->nPage)) - 1, sink);
    else if (format == RI_ERR_FILE)
        rc = RI_ERR_FILE;
    if (rc != 1) {
        ReleaseBits(pi);
        return rc;
    }
    pi->nFormat = format;
    return 1;
}

int16_t SaveImageFileProc(CPictInfo *pi) {
    if (!HasImage(pi) || !pi->pszFileName)
        return RI_ERR_PARAM;
    if (pi->nFormat == PICT_FMT_BMP)
        return WriteBmp(*pi, pi->pszFileName);
    if (pi->nFormat == PICT_FMT_TIFF)
        return WriteTiff(*pi, pi->pszFileName);
    return RI_ERR_PARAM;
}

// Produces only the header and palette, 48 bytes for 1-bit and 1064 for 8-bit; the pixels stay in
// the descriptor. A handle passed in is resized and may change, and it is kept if resizing fails.
int16_t ConvertCPictToDIB(CPictInfo *pi, HGLOBAL *phDib) {
    if (!HasImage(pi) || !phDib)
        return RI_ERR_PARAM;
    const uint32_t colours = pi->nBitCount == 1 ? 2 : 256;
    const size_t bytes = 40 + colours * 4;
    HGLOBAL h = *phDib ? GlobalReAlloc(*phDib, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                       : GlobalAlloc(GHND, bytes);
    if (!h)
        return RI_ERR_MEMORY;
    *phDib = h;
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    // GMEM_ZEROINIT clears only the added part of a resized block, so old content must be wiped.
    // The header fields not stored below, such as compression, rely on being zero.
    std::memset(p, 0, bytes);
    const uint32_t ppm = PixelsPerMetreFromDpi(pi->nDpi);
    platform::StoreU32(p, 40);
    platform::StoreU32(p + 4, uint32_t(pi->nWidth));
    platform::StoreU32(p + 8, uint32_t(pi->nHeight)); // positive: rows bottom up
    platform::StoreU16(p + 12, 1);
    platform::StoreU16(p + 14, uint16_t(pi->nBitCount));
    platform::StoreU32(p + 20, uint32_t(pi->nBytesPerRow) * uint32_t(pi->nHeight));
    platform::StoreU32(p + 24, ppm);
    platform::StoreU32(p + 28, ppm);
    platform::StoreU32(p + 32, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        // The palette runs from white to black because stored values mean ink: 1-bit index 1 and
        // grey index 255 are both black.
        const uint8_t v = pi->nBitCount == 1 ? (i == 0 ? 255 : 0) : uint8_t(255 - i);
        p[40 + i * 4] = p[41 + i * 4] = p[42 + i * 4] = v;
    }
    GlobalUnlock(h);
    return 1;
}

int16_t MakeShrinkImageFromPict(CPictInfo *src, CPictInfo *dst, double scale, int) {
    // Writing the test as !(scale > 0) also refuses NaN.
    if (!HasImage(src) || !dst || dst == src || !(scale > 0) || scale >= 1)
        return RI_ERR_PARAM;
    PIX *pix = PixFromPict(src);
    if (!pix)
        return RI_ERR_MEMORY;
    // Bi-level shrinks to grey so thin ruled lines stay visible.
    PIX *out = src->nBitCount == 1 ? pixScaleToGray(pix, float(scale))
                                   : pixScaleAreaMap(pix, float(scale), float(scale));
    pixDestroy(&pix);
    const int16_t rc = TakePix(dst, out);
    if (rc == 1) {
        // Fewer pixels cover the same paper, so resolution falls with the scale: 300 dpi at 0.5
        // becomes 150.
        dst->nDpi = int16_t(std::lround(src->nDpi * scale));
        dst->nFormat = src->nFormat;
    }
    return rc;
}

int16_t Make90DegreeRotatedImage(CPictInfo *pi) {
    if (!HasImage(pi))
        return RI_ERR_PARAM;
    return QuarterTurn(pi, 1);
}

int16_t Make270DegreeRotatedImage(CPictInfo *pi) {
    if (!HasImage(pi))
        return RI_ERR_PARAM;
    return QuarterTurn(pi, -1);
}

int16_t Make180DegreeRotatedImage(CPictInfo *pi) {
    if (!HasImage(pi))
        return RI_ERR_PARAM;
    return HalfTurn(pi);
}

int16_t RISimpleRotation(CPictInfo *pi, double angleDegrees) {
    if (!HasImage(pi) || !std::isfinite(angleDegrees))
        return RI_ERR_PARAM;
    if (angleDegrees == 0)
        return 1;
    PIX *pix = PixFromPict(pi);
    if (!pix)
        return RI_ERR_MEMORY;
    // A line at +a (y down) runs down to the right; Leptonica turns clockwise
    // for positive angles, so turning by -a levels it. White comes in at the
    // corners; the size stays.
    const float rad = float(-angleDegrees * M_PI / 180.0);
    PIX *out = pi->nBitCount == 1
                   ? pixRotate(pix, rad, L_ROTATE_SHEAR, L_BRING_IN_WHITE, 0, 0)
                   : pixRotate(pix, rad, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
    // For very small angles pixRotate may return another reference to its input; this drops only
    // ours, so `out` stays valid.
    pixDestroy(&pix);
    return TakePix(pi, out);
}

int16_t MakeGrayScaleDataFromBinData(CPictInfo *src, CPictInfo *dst) {
    // Source and target must differ, since allocating the target frees its old rows before the
    // source is read.
    if (!HasImage(src) || src->nBitCount != 1 || !dst || dst == src)
        return RI_ERR_PARAM;
    if (int16_t rc = AllocatePict(dst, src->nWidth, src->nHeight, 8); rc != 1)
        return rc;
    // Each source byte becomes eight grey bytes: ink 255, white 0, same rows.
    static const auto table = [] {
        struct T {
            uint8_t v[256][8];
        } t{};
        // Expands the top bit first: byte 0xA0 becomes 255, 0, 255 and five zeros.
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                t.v[b][i] = (b & (0x80 >> i)) ? 255 : 0;
        return t;
    }();
    const int32_t w = src->nWidth;
    const size_t whole = size_t(w / 8);
    for (int32_t y = 0; y < src->nHeight; ++y) {
        const uint8_t *s = src->pBits + size_t(y) * size_t(src->nBytesPerRow);
        uint8_t *d = dst->pBits + size_t(y) * size_t(dst->nBytesPerRow);
        for (size_t k = 0; k < whole; ++k)
            std::memcpy(d + k * 8, table.v[s[k]], 8);
        // The last w % 8 pixels go singly, as a full eight-byte copy could run past the row's end.
        for (int32_t x = int32_t(whole * 8); x < w; ++x)
            d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    dst->nDpi = src->nDpi;
    dst->nFormat = src->nFormat;
    return 1;
}

int16_t RIAutoNoiseReduction(CPictInfo *pi) {
    if (!HasImage(pi) || pi->nBitCount != 1)
        return RI_ERR_PARAM;
    // Specks: ink pieces no larger than 0.2 mm either way.
    const int dpi = pi->nDpi > 0 ? pi->nDpi : 200;
    // At 300 dpi this is round(2.36) = 2 pixels; the floor of 1 keeps low resolutions from giving
    // 0.
    const int speck = std::max(1, int(std::lround(dpi * 0.2 / 25.4)));
    PIX *pix = PixFromPict(pi);
    if (!pix)
        return RI_ERR_MEMORY;
    l_int32 changed = 0;
    // A piece stays if its width or its height exceeds the limit, so with a limit of 2 a 2 x 2 dot
    // goes and a 3 x 1 dash stays. Pixels touching at corners count as one piece.
    PIX *out = pixSelectBySize(pix, speck, speck, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, &changed);
    pixDestroy(&pix);
    return TakePix(pi, out);
}

// Judges by content, not by file extension. The result is 0 for an unknown or too short file, and
// RI_ERR_FILE only if it can't be opened.
int16_t rastio_detail::ProbeFormat(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return RI_ERR_FILE;
    unsigned char head[4] = {};
    const size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    if (n >= 2 && head[0] == 'B' && head[1] == 'M')
        return PICT_FMT_BMP;
    // The number 42 follows the byte order mark in that same order, hence the two mirrored
    // patterns.
    if (n == 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                   (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)))
        return PICT_FMT_TIFF;
    return 0;
}

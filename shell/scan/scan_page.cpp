/*
 * Converts a scanner's memory bitmap into a work file. SaveScannedPage reads the header fields,
 * refuses blocks whose sizes do not fit, and copies the rows into a picture of its own. That copy
 * is inverted if needed, given its resolution, turned and saved. Exits after the lock release it,
 * and those after the allocation also clear the picture.
 */
#include "shell/scan/scan_page.h"

#include "platform/imaging/pict_pix.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"

#include <cstring>
#include <vector>

namespace {

// Reads little-endian byte by byte, so p needs no alignment: 01 02 00 00 gives 513.
uint32_t Get32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

int ScannedPageDpi(long pixelsPerMetre) {
    if (pixelsPerMetre <= 0)
        return 400;
    // One inch is 0.0254 m, and 0.5 rounds to nearest: 11811 gives 300, which is kept. 25000 gives
    // 635 and becomes 600; 5906 gives 150 and becomes 200.
    const int r = int(double(pixelsPerMetre) * 0.0254 + 0.5);
    if (r >= 200 && r <= 600)
        return r;
    if (r > 400)
        return 600;
    if (r > 300)
        return 400;
    if (r > 200)
        return 300;
    return 200;
}

ScannedPageFile SaveScannedPage(HGLOBAL hDib, int loadRotation, const std::string &workFolder) {
    ScannedPageFile out;
    if (!hDib)
        return out;
    const size_t size = GlobalSize(hDib);
    const auto *p = static_cast<const uint8_t *>(GlobalLock(hDib));
    // The fields read below lie within the first 40 bytes, so a shorter block is refused before
    // any is touched.
    if (!p || size < 40) {
        GlobalUnlock(hDib);
        return out;
    }
    const uint32_t headerSize = Get32(p);
    const int32_t width = int32_t(Get32(p + 4));
    const int32_t rawHeight = int32_t(Get32(p + 8));
    const uint16_t bits = uint16_t(p[14] | p[15] << 8);
    const uint32_t compression = Get32(p + 16);
    const long ppm = long(int32_t(Get32(p + 24)));
    // A colour count of 0 stands for the full palette, two entries at 1 bit.
    uint32_t colours = Get32(p + 32);
    if (colours == 0)
        colours = 2;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    // Bitmap rows are padded to 4 bytes: a width of 32 takes 4 bytes, 33 takes 8 and 1700 takes
    // 216.
    const size_t rowBytes = size_t(width + 31) / 32 * 4;
    const size_t offset = size_t(headerSize) + size_t(colours) * 4;
    // offset > size must be tested before size - offset is used, since the unsigned difference
    // would wrap to a huge value.
    if (headerSize < 40 || bits != 1 || compression != 0 || colours > 2 || width <= 0 || height <= 0 ||
        width > kMaxPictWidth || height > kMaxPictHeight || offset > size ||
        rowBytes * size_t(height) > size - offset) {
        GlobalUnlock(hDib);
        return out;
    }
    // 0 = black in the palette's first entry: the picture is inverted.
    const uint8_t *pal = p + headerSize;
    // Palette entries are stored blue, green, red, reserved; only the red byte of the first entry
    // decides.
    const bool invert = pal[2] == 0;

    CPictInfo pi;
    InitCPictInfo(&pi);
    if (AllocatePictRows(&pi, width, height, 1) != 1) {
        GlobalUnlock(hDib);
        return out;
    }
    const int whole = width / 8;
    const int rest = width % 8;
    // Keeps the used bits of the last partial byte. Width 1700 gives whole 212, rest 4 and mask
    // 0xF0. With rest 0 the mask is 0, so it is applied only when rest is not 0.
    const uint8_t mask = uint8_t(0xFF00 >> rest);
    // The two row lengths may differ, so no more than the shorter one is copied.
    const size_t copy = std::min(rowBytes, size_t(pi.nBytesPerRow));
    for (int32_t y = 0; y < height; ++y) {
        // The descriptor is bottom-up like the bitmap.
        const uint8_t *src = p + offset + size_t(topDown ? height - 1 - y : y) * rowBytes;
        uint8_t *dst = pi.pBits + size_t(y) * size_t(pi.nBytesPerRow);
        std::memcpy(dst, src, copy);
        if (invert) {
            for (int x = 0; x < whole; ++x)
                dst[x] = uint8_t(~dst[x]);
            if (rest)
                dst[whole] = uint8_t(~dst[whole] & mask);
            // Clears the bytes after the last used one; at width 1700 that is from byte 213 on.
            std::memset(dst + whole + (rest ? 1 : 0), 0, size_t(pi.nBytesPerRow) - size_t(whole + (rest ? 1 : 0)));
        } else if (rest) {
            dst[whole] &= mask;
        }
    }
    GlobalUnlock(hDib);

    // Set before the save, so dpi can be filled although the page failed; only a non-empty path
    // means success.
    out.dpi = ScannedPageDpi(ppm);
    pi.nDpi = int16_t(out.dpi);
    int16_t rc = 1;
    switch (loadRotation) {
    case 1: rc = Make270DegreeRotatedImage(&pi); break;
    case 2: rc = Make90DegreeRotatedImage(&pi); break;
    case 3: rc = Make180DegreeRotatedImage(&pi); break;
    default: break;
    }
    // The file is created only after a successful turn, so a failed one has nothing to remove.
    std::string name = rc == 1 ? platform::CreateTempFile(workFolder, "Temp", ".bmp") : std::string();
    if (name.empty()) {
        ClearCPictInfo(&pi);
        return out;
    }
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    pi.pszFileName = buf.data();
    pi.nFormat = PICT_FMT_BMP;
    const int16_t saved = SaveImageFileProc(&pi);
    // The name's memory belongs to buf, so the pointer is taken out before the picture is cleared.
    pi.pszFileName = nullptr;
    ClearCPictInfo(&pi);
    if (saved != 1) {
        platform::RemoveFile(name);
        return out;
    }
    out.path = name;
    return out;
}

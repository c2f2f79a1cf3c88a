// BMP files for rastio: uncompressed 1, 4, 8, 24 and 32 bits per pixel, any
// info header size (the palette follows the header's own size), rows bottom
// up or top down. Written as 1-bit (white, black) or 8-bit grey.
#include "platform/atomic_file.h"
#include "platform/byte_io.h"
#include "platform/imaging/rastio_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace rastio_detail {

namespace {

// What ParseBmp learns from the file and info headers. Once it has returned 1, the palette and all
// rows are known to lie inside the file, so ReadBmp indexes its buffer from these fields without
// further checks. After any other result the fields may be half filled.
struct BmpHeader {
    uint32_t offBits = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0; // always positive
    bool topDown = false;
    int bitCount = 0;
    uint32_t ppm = 0;
    uint32_t colours = 0;     // palette entries
    uint32_t entrySize = 4;   // 3 for a core header
    uint64_t rowBytes = 0;
};

// Checks everything a read relies on against the file's real size.
int16_t ParseBmp(const uint8_t *data, size_t size, uint64_t fileSize, BmpHeader &h) {
    // `data` may be just the start of the file while `fileSize` is its real length: LookBmp passes
    // 128 bytes, and the fields read here end at byte 50. Offsets are therefore compared with
    // `fileSize`, not `size`.
    platform::ByteReader r(data, size);
    uint8_t b0 = r.u8(), b1 = r.u8();
    r.skip(8);
    h.offBits = r.u32();
    h.infoSize = r.u32();
    if (!r.ok() || b0 != 'B' || b1 != 'M')
        return RI_ERR_FORMAT;
    uint32_t compression = 0;
    // The 12-byte core header has 16-bit sizes, 3-byte palette entries and neither resolution nor
    // colour count, so ppm stays 0 and the palette is taken as full below.
    if (h.infoSize == 12) {
        h.width = r.u16();
        h.height = int16_t(r.u16());
        r.u16();
        h.bitCount = r.u16();
        h.entrySize = 3;
    } else if (h.infoSize >= 40 && h.infoSize <= 1024) {
        h.width = r.i32();
        h.height = r.i32();
        r.u16();
        h.bitCount = r.u16();
        compression = r.u32();
        r.u32();
        h.ppm = r.u32();
        r.u32();
        h.colours = r.u32();
    } else {
        return RI_ERR_FORMAT;
    }
    if (!r.ok() || compression != 0)
        return RI_ERR_FORMAT;
    if (h.height < 0) {
        h.topDown = true;
        // INT32_MIN has no positive counterpart in 32 bits; it becomes 0 and is refused by the
        // next check.
        h.height = h.height == INT32_MIN ? 0 : -h.height;
    }
    if (h.width <= 0 || h.height <= 0)
        return RI_ERR_FORMAT;
    // With these limits the largest image, 32768 x 32767 at 32 bits, takes about 4.3 GB, which
    // overflows 32 bits but not the 64-bit sums below.
    if (h.width > kMaxPictWidth || h.height > kMaxPictHeight)
        return RI_ERR_TOO_LARGE;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24 && h.bitCount != 32)
        return RI_ERR_FORMAT;
    if (h.bitCount <= 8) {
        const uint32_t maxColours = 1u << h.bitCount;
        // A count of 0 means a full palette. Capping the count at 2^bitCount also keeps ReadBmp
        // inside its 256-entry ink table.
        if (h.colours == 0 || h.colours > maxColours)
            h.colours = maxColours;
    } else {
        h.colours = 0;
    }
    // Rows are padded to 4 bytes: 33 pixels of 1 bit give (33 + 31) / 32 * 4 = 8.
    h.rowBytes = (uint64_t(h.width) * uint64_t(h.bitCount) + 31) / 32 * 4;
    const uint64_t paletteEnd = 14 + uint64_t(h.infoSize) + uint64_t(h.colours) * h.entrySize;
    if (paletteEnd > fileSize || h.offBits < 14 + h.infoSize)
        return RI_ERR_FORMAT;
    if (uint64_t(h.offBits) + h.rowBytes * uint64_t(h.height) > fileSize)
        return RI_ERR_FORMAT;
    return 1;
}

// Gives 0 when the file cannot be examined, and no header passes ParseBmp with that size.
uint64_t FileSizeOf(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

} // namespace

// Rounding lets common values survive a round trip: 300 dpi is written as 11811 pixels per metre,
// and 11811 * 0.0254 = 299.9994 comes back as 300.
int DpiFromPixelsPerMetre(uint32_t ppm) { return int(std::lround(double(ppm) * 0.0254)); }
uint32_t PixelsPerMetreFromDpi(int dpi) { return dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0; }

int16_t LookBmp(const std::string &path, RasterInfo &info) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return RI_ERR_FILE;
    uint8_t head[128] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    BmpHeader h;
    const int16_t rc = ParseBmp(head, n, FileSizeOf(path), h);
    if (rc != 1)
        return rc;
    info = RasterInfo{h.width, h.height, h.bitCount, DpiFromPixelsPerMetre(h.ppm), 1};
    return 1;
}

int16_t ReadBmp(const std::string &path, RowSink &sink) {
    std::vector<uint8_t> file;
    if (!platform::ReadWholeFile(path, file))
        return RI_ERR_FILE;
    BmpHeader h;
    const int16_t rc = ParseBmp(file.data(), file.size(), file.size(), h);
    if (rc != 1)
        return rc;
    const RasterInfo info{h.width, h.height, h.bitCount, DpiFromPixelsPerMetre(h.ppm), 1};
    // Entries past a short palette stay 0, so pixels that point there come out white.
    uint8_t ink[256] = {};
    const uint8_t *pal = file.data() + 14 + h.infoSize;
    // Palette entries are stored blue, green, red. Images of 24 or 32 bits have no colours here
    // and skip the loop.
    for (uint32_t i = 0; i < h.colours; ++i)
        ink[i] = InkOf(pal[i * h.entrySize + 2], pal[i * h.entrySize + 1], pal[i * h.entrySize]);
    const bool bilevel = h.bitCount == 1;
    if (int16_t b = sink.begin(info, bilevel); b != 1)
        return b;
    // A 1-bit file stores bit 1 as palette entry 1: keep it as ink when that
    // entry is the darker one, else turn the bits over.
    const bool invert = bilevel && ink[0] > ink[1];
    std::vector<uint8_t> line(size_t(h.width) + 8);
    for (int32_t i = 0; i < h.height; ++i) {
        const uint8_t *src = file.data() + h.offBits + h.rowBytes * uint64_t(i);
        // Rows go to the sink in file order with their image row: in a bottom-up file 100 rows
        // high, stored row 0 is y = 99 and y counts down.
        const int32_t y = h.topDown ? i : h.height - 1 - i;
        switch (h.bitCount) {
        case 1:
            CopyBits(line.data(), src, size_t(h.width + 7) / 8, invert);
            break;
        case 4:
            // The high half of each byte is the left pixel: x = 4 takes the top four bits of
            // src[2], x = 5 the low four.
            for (int32_t x = 0; x < h.width; ++x)
                line[size_t(x)] = ink[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int32_t x = 0; x < h.width; ++x)
                line[size_t(x)] = ink[src[x]];
            break;
        default: {
            // Pixels are blue, green, red; with 32 bits the fourth byte is skipped.
            const int step = h.bitCount / 8;
            for (int32_t x = 0; x < h.width; ++x) {
                const uint8_t *p = src + size_t(x) * size_t(step);
                line[size_t(x)] = InkOf(p[2], p[1], p[0]);
            }
        }
        }
        sink.row(y, line.data());
    }
    return 1;
}

int16_t WriteBmp(const CPictInfo &pi, const std::string &path) {
    const int bc = pi.nBitCount;
    // The file's row length is worked out afresh, because the descriptor's nBytesPerRow may
    // differ; the copy loop steps the source by its own stride.
    const int32_t rowBytes = PictBytesPerRow(pi.nWidth, bc);
    const uint32_t colours = bc == 1 ? 2 : 256;
    // 54 bytes of headers plus the palette: pixels start at 62 for 1-bit and at 1078 for grey.
    const uint32_t offBits = 14 + 40 + colours * 4;
    const uint64_t image = uint64_t(rowBytes) * uint64_t(pi.nHeight);
    platform::ByteWriter w;
    w.reserve(size_t(offBits + image));
    w.u8('B');
    w.u8('M');
    w.u32(uint32_t(offBits + image));
    w.u32(0);
    w.u32(offBits);
    w.u32(40);
    w.i32(pi.nWidth);
    w.i32(pi.nHeight);
    w.u16(1);
    w.u16(uint16_t(bc));
    w.u32(0);
    w.u32(uint32_t(image));
    w.u32(PixelsPerMetreFromDpi(pi.nDpi));
    w.u32(PixelsPerMetreFromDpi(pi.nDpi));
    w.u32(colours);
    w.u32(0);
    for (uint32_t i = 0; i < colours; ++i) {
        // The palette carries the polarity, so pixel values are stored unchanged: density i shows
        // as grey 255 - i, and InkOf turns that back into i on reading.
        const uint8_t v = bc == 1 ? (i == 0 ? 255 : 0) : uint8_t(255 - i);
        w.u8(v);
        w.u8(v);
        w.u8(v);
        w.u8(0);
    }
    // Rows are bottom-up in both; padding past the width is written white.
    const int usedBits = bc == 1 ? pi.nWidth : pi.nWidth * 8;
    const size_t fullBytes = size_t(usedBits / 8);
    const int tailBits = usedBits % 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int32_t j = 0; j < pi.nHeight; ++j) {
        const uint8_t *src = pi.pBits + size_t(j) * size_t(pi.nBytesPerRow);
        std::fill(row.begin(), row.end(), 0);
        std::copy(src, src + fullBytes, row.begin());
        // A width of 10 has one full byte and 2 tail bits, so the mask keeps the top two bits of
        // the second byte. With no tail bits, fullBytes can equal the row length (4 at width 32),
        // and this write would then land past the end.
        if (tailBits)
            row[fullBytes] = uint8_t(src[fullBytes] & (0xFF << (8 - tailBits)));
        w.bytes(row.data(), row.size());
    }
    return platform::WriteFileAtomic(path, w.data()) ? int16_t(1) : RI_ERR_FILE;
}

} // namespace rastio_detail

/*
 * Reads 1-bit BMP and TIFF files into the two blocks of a working image and writes such images
 * back as BMP. ReadDibFile picks the reader from the content; both readers allocate through
 * AllocateWorkImage and hand the blocks over only once the pixels are complete. On the way out
 * JoinDibRows packs header, palette and flipped rows into one block, which WriteDibFile checks and
 * writes. BlockGuard owns the blocks and Locked holds their locks, so an early return unlocks and
 * frees them.
 */
#include "model/image/work_image.h"

#include "platform/byte_io.h"
#include "platform/imaging/tiffhdr.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

WORD g_wImageDpi = 0;
WORD g_wImageFileMode = IMAGE_FILE_BMP;

namespace {

// Owns a block until released to the caller.
class BlockGuard {
public:
    explicit BlockGuard(HGLOBAL h = nullptr) : m_h(h) {}
    ~BlockGuard() { FreeGlobal(&m_h); }
    BlockGuard(const BlockGuard &) = delete;
    BlockGuard &operator=(const BlockGuard &) = delete;
    HGLOBAL get() const { return m_h; }
    // The old block is freed first, so h must not be the handle already held.
    void reset(HGLOBAL h) {
        FreeGlobal(&m_h);
        m_h = h;
    }
    HGLOBAL release() {
        HGLOBAL h = m_h;
        m_h = nullptr;
        return h;
    }

private:
    HGLOBAL m_h;
};

// Locks for a scope.
class Locked {
public:
    // get() is null when the lock failed; users test it before touching the block, and the
    // destructor then skips the unlock.
    explicit Locked(HGLOBAL h) : m_h(h), m_p(static_cast<uint8_t *>(GlobalLock(h))) {}
    ~Locked() {
        if (m_p)
            GlobalUnlock(m_h);
    }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
    uint8_t *get() const { return m_p; }

private:
    HGLOBAL m_h;
    uint8_t *m_p;
};

enum class ReadResult { Ok, Short, Error };

// Tells a file that ends early from one that cannot be read: 5 bytes where 8 were asked for give
// Short, which ReadBmp treats as a refused file.
ReadResult ReadExact(QFile &file, void *buf, qint64 n) {
    qint64 got = file.read(static_cast<char *>(buf), n);
    if (got < 0)
        return ReadResult::Error;
    return got == n ? ReadResult::Ok : ReadResult::Short;
}

// Reads field by field in file order, 40 bytes in all. WriteInfoHeader must keep the same order.
void ReadInfoHeader(platform::ByteReader &r, BITMAPINFOHEADER &h) {
    h.biSize = r.u32();
    h.biWidth = r.i32();
    h.biHeight = r.i32();
    h.biPlanes = r.u16();
    h.biBitCount = r.u16();
    h.biCompression = r.u32();
    h.biSizeImage = r.u32();
    h.biXPelsPerMeter = r.i32();
    h.biYPelsPerMeter = r.i32();
    h.biClrUsed = r.u32();
    h.biClrImportant = r.u32();
}

void WriteInfoHeader(platform::ByteWriter &w, const BITMAPINFOHEADER &h) {
    w.u32(h.biSize);
    w.i32(h.biWidth);
    w.i32(h.biHeight);
    w.u16(h.biPlanes);
    w.u16(h.biBitCount);
    w.u32(h.biCompression);
    w.u32(h.biSizeImage);
    w.i32(h.biXPelsPerMeter);
    w.i32(h.biYPelsPerMeter);
    w.u32(h.biClrUsed);
    w.u32(h.biClrImportant);
}

// Tests the three colour bytes only; the reserved fourth byte of a palette entry may hold
// anything.
bool IsWhite(const uint8_t *q) { return q[0] == 255 && q[1] == 255 && q[2] == 255; }
bool IsBlack(const uint8_t *q) { return q[0] == 0 && q[1] == 0 && q[2] == 0; }

// Sets the bits of a row at and past `width` pixels to white (0), keeping
// the real pixels of a partial last byte.
void WhitenPadding(uint8_t *row, size_t rowBytes, LONG width) {
    // For width 13 in a 4-byte row, full is 1 and tail is 5: byte 1 is masked with 0xF8, which
    // keeps its five leftmost pixels, and bytes 2 and 3 become 0. For width 16 there is no partial
    // byte and clearing starts at byte 2.
    const size_t full = size_t(width) / 8;
    const int tail = int(width % 8);
    size_t k = full;
    if (tail && k < rowBytes)
        row[k++] &= uint8_t(0xFF << (8 - tail));
    if (k < rowBytes)
        std::memset(row + k, 0, rowBytes - k);
}

struct WorkBlocks {
    BlockGuard header;
    BlockGuard bits;
};

// Allocates both blocks for a width x height image; the header block gets
// `info` with biWidth rounded up to 32 pixels and palette entry 0 white.
bool AllocateWorkImage(WorkBlocks &blocks, BITMAPINFOHEADER info, size_t &rowBytes) {
    // Width 33 gives 8 bytes per row and a stored biWidth of 64. info is a copy, so the caller
    // still has the real width.
    rowBytes = (size_t(info.biWidth) + 31) / 32 * 4;
    info.biWidth = LONG(rowBytes * 8);
    HGLOBAL hHeader = GlobalAlloc(GHND, kWorkHeaderBytes);
    if (!hHeader)
        return false;
    blocks.header.reset(hHeader);
    {
        Locked p(hHeader);
        if (!p.get())
            return false;
        platform::ByteWriter w;
        WriteInfoHeader(w, info);
        w.u8(255);
        w.u8(255);
        w.u8(255);
        w.u8(0);
        std::memcpy(p.get(), w.data().data(), kWorkHeaderBytes);
    }
    // GHND zeroes the block, so the image starts out white. If this allocation fails, the header
    // block stays in blocks and is freed with it.
    HGLOBAL hBits = GlobalAlloc(GHND, rowBytes * size_t(info.biHeight));
    if (!hBits)
        return false;
    blocks.bits.reset(hBits);
    return true;
}

HGLOBAL ReadBmp(QFile &file, HGLOBAL *phBits, bool *pFileError) {
    auto fail = [&](ReadResult r) -> HGLOBAL {
        if (r == ReadResult::Error && pFileError)
            *pFileError = true;
        return nullptr;
    };
    // ReadDibFile has already consumed the first bytes, so reading starts over.
    if (!file.seek(0))
        return fail(ReadResult::Error);
    const qint64 fileSize = file.size();

    uint8_t fileHeader[14];
    if (ReadResult r = ReadExact(file, fileHeader, 14); r != ReadResult::Ok)
        return fail(r);
    platform::ByteReader fr(fileHeader, 14);
    const uint8_t b0 = fr.u8(), b1 = fr.u8();
    const uint32_t declaredSize = fr.u32();
    fr.u32();
    const uint32_t offBits = fr.u32();
    // A declared size of 0 passes, and so does one below the real size; only a claim beyond the
    // end of the file is refused.
    if (b0 != 'B' || b1 != 'M' || (declaredSize != 0 && qint64(declaredSize) > fileSize))
        return nullptr;

    uint8_t infoBytes[40];
    if (ReadResult r = ReadExact(file, infoBytes, 40); r != ReadResult::Ok)
        return fail(r);
    platform::ByteReader ir(infoBytes, 40);
    BITMAPINFOHEADER info{};
    ReadInfoHeader(ir, info);
    // A 1-bit, uncompressed, bottom-up image of sane size, whose palette
    // follows the header's own size (newer headers are longer than 40).
    if (info.biSize < 40 || info.biSize > 1024 || info.biBitCount != 1 || info.biCompression != 0 ||
        info.biWidth <= 0 || info.biHeight <= 0 || info.biWidth > kMaxWorkImageWidth ||
        info.biHeight > kMaxWorkImageHeight)
        return nullptr;
    if (!file.seek(qint64(14) + info.biSize))
        return fail(ReadResult::Error);
    uint8_t palette[8];
    if (ReadResult r = ReadExact(file, palette, 8); r != ReadResult::Ok)
        return fail(r);
    // Only pure black and white are accepted, in either order. With blackFirst a 1 bit means white
    // in the file, the opposite of the working image.
    const bool whiteFirst = IsWhite(palette) && IsBlack(palette + 4);
    const bool blackFirst = IsBlack(palette) && IsWhite(palette + 4);
    if (!whiteFirst && !blackFirst)
        return nullptr;

    const size_t fileRowBytes = (size_t(info.biWidth) + 31) / 32 * 4;
    // Refuses pixels that start inside the headers or run past the end of the file. An image of
    // 100 x 50 pixels has 16-byte rows, so 800 bytes must follow offBits.
    if (offBits < 14 + info.biSize || qint64(offBits) + qint64(fileRowBytes) * info.biHeight > fileSize)
        return nullptr;

    const LONG width = info.biWidth;
    // A longer header is cut down to the 40 bytes that the header block has room for.
    info.biSize = 40;
    // A 1-bit image has two colours whatever the file claims; another count
    // would size the palette wrongly when the image is written back.
    if (info.biClrUsed != 0)
        info.biClrUsed = 2;
    WorkBlocks blocks;
    size_t rowBytes = 0;
    if (!AllocateWorkImage(blocks, info, rowBytes))
        return nullptr;
    if (!file.seek(offBits))
        return fail(ReadResult::Error);
    {
        // Declared after blocks, so a return from the loop unlocks the block before it is freed.
        Locked bits(blocks.bits.get());
        if (!bits.get())
            return nullptr;
        // The file's rows come bottom up; the working image is top row first.
        for (LONG i = 0; i < info.biHeight; ++i) {
            // In an image of 3 rows the first row read goes to row 2 and the last to row 0. File
            // and memory rows are both padded to 4 bytes, so each is read straight into place.
            uint8_t *row = bits.get() + size_t(info.biHeight - 1 - i) * rowBytes;
            if (ReadResult r = ReadExact(file, row, qint64(rowBytes)); r != ReadResult::Ok)
                return fail(r);
            // Inverting turns 0xF0 into 0x0F. It must come before WhitenPadding, or the cleared
            // padding would turn black.
            if (blackFirst)
                for (size_t k = 0; k < rowBytes; ++k)
                    row[k] = uint8_t(~row[k]);
            WhitenPadding(row, rowBytes, width);
        }
    }
    *phBits = blocks.bits.release();
    // Both guards are empty after this, and the caller has to free the two blocks.
    return blocks.header.release();
}

HGLOBAL ReadTiff(QFile &file, HGLOBAL *phBits, bool *pFileError) {
    const QString name = file.fileName();
    const QByteArray path = QFile::encodeName(name);
    // The TIFF routines work from a path, so the file is closed for the header and then opened
    // again to leave the caller an open file.
    file.close();
    int16_t w = 0, h = 0, invert = 0;
    if (get_header_tif(path.constData(), &w, &h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, &invert) != 0)
        return nullptr;
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 1;
    WorkBlocks blocks;
    size_t rowBytes = 0;
    // The sign tests come first because AllocateWorkImage converts the sizes to size_t, where a
    // negative one would become huge.
    if (w <= 0 || h <= 0 || !AllocateWorkImage(blocks, info, rowBytes))
        return nullptr;
    {
        Locked bits(blocks.bits.get());
        if (!bits.get() || read_rows_tif(path.constData(), bits.get(), int(rowBytes), h) != 0)
            return nullptr;
    }
    *phBits = blocks.bits.release();
    return blocks.header.release();
}

} // namespace

HGLOBAL ReadDibFile(QFile &file, HGLOBAL *phBits, bool *pFileError) {
    if (pFileError)
        *pFileError = false;
    if (!phBits)
        return nullptr;
    *phBits = nullptr;
    // The content decides: a TIFF saved under a BMP's name is still a TIFF.
    char head[4] = {};
    if (!file.seek(0))
        return nullptr;
    const qint64 got = file.read(head, 4);
    if (got < 0) {
        if (pFileError)
            *pFileError = true;
        return nullptr;
    }
    // These are the two TIFF byte orders, II for little-endian and MM for big-endian, each
    // followed by the number 42. A file shorter than 4 bytes goes to ReadBmp, which refuses it.
    const bool tiff = got == 4 && ((std::memcmp(head, "II\x2A\0", 4) == 0) || std::memcmp(head, "MM\0\x2A", 4) == 0);
    return tiff ? ReadTiff(file, phBits, pFileError) : ReadBmp(file, phBits, pFileError);
}

namespace {
// 536870911 entries of 4 bytes make 2147483644, just under the largest 32-bit int.
constexpr uint32_t kMaxDibColours = 0x7FFFFFFF / 4;
} // namespace

int DibNumColors(const void *header) {
    if (!header)
        return 0;
    const auto *p = static_cast<const uint8_t *>(header);
    const uint32_t size = platform::LoadU32(p);
    int bits = 0;
    // A core header has its bit count at offset 10 and no colour count. Any other size is read as
    // an info header, so the caller must supply at least 36 readable bytes.
    if (size == 12) {
        bits = platform::LoadU16(p + 10);
    } else {
        // Capped so that the palette size in bytes stays an int; a count
        // that large never fits a block and is refused by its users.
        const uint32_t used = platform::LoadU32(p + 32);
        if (used != 0)
            return int(std::min<uint32_t>(used, kMaxDibColours));
        bits = platform::LoadU16(p + 14);
    }
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

int DibPaletteSize(const void *header) {
    if (!header)
        return 0;
    const uint32_t size = platform::LoadU32(static_cast<const uint8_t *>(header));
    // A 1-bit info header with biClrUsed 0 gives 2 x 4 = 8 bytes, a 1-bit core header 2 x 3 = 6.
    return DibNumColors(header) * (size == 12 ? 3 : 4);
}

int WriteDibFile(HGLOBAL hDib, QFile &file, bool *pFileError) {
    if (pFileError)
        *pFileError = false;
    if (!hDib)
        return 0;
    Locked p(hDib);
    if (!p.get() || GlobalSize(hDib) < 40)
        return 0;
    platform::ByteReader r(p.get(), 40);
    BITMAPINFOHEADER info{};
    ReadInfoHeader(r, info);
    if (info.biSize != 40 || info.biWidth <= 0 || info.biHeight <= 0)
        return 0;
    const uint32_t paletteBytes = uint32_t(DibPaletteSize(p.get()));
    uint64_t image = 0;
    // 1 and 2 are the run-length compressions, whose size does not follow from the dimensions, so
    // the header's own figure is used.
    if (info.biCompression == 1 || info.biCompression == 2) {
        image = info.biSizeImage;
    } else {
        image = (uint64_t(info.biBitCount) * uint64_t(info.biWidth) + 31) / 32 * 4 * uint64_t(info.biHeight);
        info.biSizeImage = DWORD(image);
    }
    // Never write past the block, whatever its header claims.
    const uint64_t blockBytes = 40 + uint64_t(paletteBytes) + image;
    // The upper limit leaves room for the 14-byte file header, so the total still fits the 32-bit
    // size field.
    if (blockBytes > GlobalSize(hDib) || blockBytes > 0xFFFFFFF0ull)
        return 0;
    info.biWidth = (info.biWidth + 31) / 32 * 32;

    platform::ByteWriter w;
    w.reserve(size_t(14 + blockBytes));
    w.u8('B');
    w.u8('M');
    w.u32(uint32_t(14 + blockBytes));
    w.u16(0);
    w.u16(0);
    w.u32(14 + 40 + paletteBytes);
    WriteInfoHeader(w, info);
    std::vector<uint8_t> palette(p.get() + 40, p.get() + 40 + paletteBytes);
    if (paletteBytes >= 8) {
        const uint8_t entries[8] = {255, 255, 255, 0, 0, 0, 0, 0};
        std::memcpy(palette.data(), entries, 8);
    }
    w.bytes(palette.data(), palette.size());
    w.bytes(p.get() + 40 + paletteBytes, size_t(image));
    // The block stays as it was but for the sizes written into it.
    platform::StoreU32(p.get() + 4, uint32_t(info.biWidth));
    platform::StoreU32(p.get() + 20, info.biSizeImage);
    std::memcpy(p.get() + 40, palette.data(), palette.size());
    if (file.write(reinterpret_cast<const char *>(w.data().data()), qint64(w.size())) != qint64(w.size())) {
        if (pFileError)
            *pFileError = true;
        return 0;
    }
    return 1;
}

int JoinDibRows(HGLOBAL hHeader, HGLOBAL hBits, QFile &file, bool *pFileError) {
    if (pFileError)
        *pFileError = false;
    if (!hHeader || !hBits)
        return 0;
    BITMAPINFOHEADER info{};
    int paletteBytes = 0;
    {
        Locked h(hHeader);
        if (!h.get() || GlobalSize(hHeader) < 40)
            return 0;
        platform::ByteReader r(h.get(), 40);
        ReadInfoHeader(r, info);
        if (info.biSize != 40 || info.biWidth <= 0 || info.biHeight <= 0 || info.biBitCount != 1)
            return 0;
        paletteBytes = DibPaletteSize(h.get());
    }
    const size_t dibRow = (size_t(info.biBitCount) * size_t(info.biWidth) + 31) / 32 * 4;
    const size_t workRow = size_t(WorkRowBytes(info));
    // Refuses a bits block smaller than the rows its header promises, before any of them is
    // copied.
    if (size_t(info.biHeight) * workRow > GlobalSize(hBits))
        return 0;
    BlockGuard dib(GlobalAlloc(GHND, 40 + size_t(paletteBytes) + dibRow * size_t(info.biHeight)));
    if (!dib.get())
        return 0;
    {
        // Both locks end with this scope, before WriteDibFile takes its own lock on the packed
        // block.
        Locked d(dib.get());
        Locked b(hBits);
        if (!d.get() || !b.get())
            return 0;
        platform::ByteWriter w;
        WriteInfoHeader(w, info);
        std::memcpy(d.get(), w.data().data(), 40);
        // The working image's header block carries only the white entry, so both entries are
        // filled in here.
        if (paletteBytes >= 8) {
            const uint8_t entries[8] = {255, 255, 255, 0, 0, 0, 0, 0};
            std::memcpy(d.get() + 40, entries, 8);
        }
        uint8_t *rows = d.get() + 40 + paletteBytes;
        // The two row lengths agree when biWidth is a multiple of 32. At 40 pixels a DIB row has 8
        // bytes and a working row 6: 6 are copied and the other 2 stay 0 from GHND.
        const size_t n = std::min(dibRow, workRow);
        for (LONG y = 0; y < info.biHeight; ++y)
            std::memcpy(rows + size_t(info.biHeight - 1 - y) * dibRow, b.get() + size_t(y) * workRow, n);
    }
    // WriteDibFile changes the block it is given; here that is the packed copy, so the caller's
    // header block stays untouched.
    return WriteDibFile(dib.get(), file, pFileError);
}

std::unique_ptr<LOGPALETTE> CreateGrayPalette() {
    // Plain new would throw when memory runs out; this form gives the null that the next test
    // turns into the result.
    std::unique_ptr<LOGPALETTE> pal(new (std::nothrow) LOGPALETTE);
    if (!pal)
        return nullptr;
    pal->palVersion = 0x300;
    pal->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        pal->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
    return pal;
}

void FreeGlobal(HGLOBAL *ph) {
    if (!ph || !*ph)
        return;
    // GlobalUnlock returns nonzero while locks remain: for a block locked three times the third
    // call returns zero and ends the loop.
    while (GlobalUnlock(*ph)) {
    }
    // GlobalFree returns null on success. After a failure the handle is kept, so the caller still
    // knows the block.
    if (GlobalFree(*ph) == nullptr)
        *ph = nullptr;
}

// A second call finds the freed handles null and does nothing.
void FreeWorkImage(WorkImage &image) {
    FreeGlobal(&image.hHeader);
    FreeGlobal(&image.hBits);
}

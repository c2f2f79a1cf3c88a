/*
 * Turns drawn 1-bit forms into image descriptors and back, and builds the BMP and TIFF files that
 * the image tests load. Pict flips the row order when it takes a form and again when a pixel is
 * read, so callers count rows from the top. MakeBmp and MakeTiff append fields to a Bytes buffer
 * in file order, with offsets worked out beforehand, while WriteTiffDirect leaves the layout to
 * libtiff. The usual path is form to file, file to Pict, then toForm() and SamePixels against the
 * drawn form.
 */
#include "image_test_support.h"

#include <cstring>
#include <tiffio.h>

namespace imagetest {

void Pict::assign(const synthetic::Form &form) {
    // Clearing comes first, while the descriptor still refers to its old buffer; the lines below
    // overwrite both pointers.
    ClearCPictInfo(&pi);
    const int w = form.width(), h = form.height();
    const int32_t bpr = PictBytesPerRow(w, 1);
    // Zeroed memory matters because rows are padded to 4 bytes and the copy fills only
    // form.bytesPerRow() of them, so the tail stays white.
    pi.pOwnedBits = pi.pBits = static_cast<uint8_t *>(std::calloc(size_t(bpr) * size_t(h), 1));
    pi.nWidth = w;
    pi.nHeight = h;
    pi.nBytesPerRow = bpr;
    pi.nBitCount = 1;
    pi.nDpi = int16_t(form.dpi());
    for (int y = 0; y < h; ++y)
        std::memcpy(pi.pBits + size_t(h - 1 - y) * size_t(bpr),
                    form.rows().data() + size_t(y) * size_t(form.bytesPerRow()), size_t(form.bytesPerRow()));
}

void Pict::setFile(const std::string &path) {
    // snprintf cuts paths longer than 4095 characters. The descriptor points into this object, so
    // the name lasts only as long as the Pict.
    std::snprintf(name, sizeof name, "%s", path.c_str());
    pi.pszFileName = name;
}

int Pict::at(int x, int y) const {
    // In a 21-row picture y = 0 reads memory row 20. x and y must lie inside the picture, since
    // nothing here checks them.
    const uint8_t *row = pi.pBits + size_t(pi.nHeight - 1 - y) * size_t(pi.nBytesPerRow);
    if (pi.nBitCount == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    return row[x] != 0;
}

synthetic::Form Pict::toForm(int dpi) const {
    // The resolution comes from the argument, not from pi.nDpi, and SamePixels does not compare
    // it, so tests check nDpi separately.
    synthetic::Form f(pi.nWidth, pi.nHeight, dpi);
    for (int y = 0; y < pi.nHeight; ++y)
        for (int x = 0; x < pi.nWidth; ++x)
            if (at(x, y))
                f.setPixel(x, y);
    return f;
}

bool SamePixels(const synthetic::Form &a, const synthetic::Form &b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

std::vector<uint8_t> MakeBmp(const synthetic::Form &form, const BmpSpec &spec) {
    const int w = spec.width, h = spec.height;
    // Rows round up to 32 bits: 33 pixels at 1 bit give 64 / 32 * 4 = 8 bytes, 40 pixels at 8 bits
    // give 351 / 32 * 4 = 40.
    const size_t rowBytes = (size_t(w) * size_t(spec.bitCount) + 31) / 32 * 4;
    std::vector<uint32_t> palette = spec.palette;
    if (palette.empty()) {
        if (spec.bitCount == 1)
            palette = spec.blackFirst ? std::vector<uint32_t>{0x000000, 0xFFFFFF}
                                      : std::vector<uint32_t>{0xFFFFFF, 0x000000};
        else
            for (uint32_t i = 0; i < 256; ++i)
                palette.push_back((255 - i) * 0x010101u); // index = ink
    }
    // Pixels follow both headers and the palette: 14 + 40 + 2 * 4 = 62 by default, 14 + 40 + 256 *
    // 4 = 1078 for grey.
    const uint32_t off = 14 + spec.infoSize + uint32_t(palette.size()) * 4;
    const uint32_t total = off + uint32_t(rowBytes * size_t(h));
    Bytes b;
    b.u8('B').u8('M').u32(spec.declaredSize >= 0 ? uint32_t(spec.declaredSize) : total).u32(0).u32(off);
    b.u32(spec.infoSize).u32(uint32_t(w)).u32(spec.topDown ? uint32_t(-h) : uint32_t(h)).u16(1).u16(spec.bitCount);
    b.u32(spec.compression).u32(uint32_t(rowBytes * size_t(h))).u32(spec.ppm).u32(spec.ppm).u32(0).u32(0);
    // infoSize must be at least 40 because the subtraction is unsigned; 124 adds 84 zero bytes.
    b.zeros(spec.infoSize - 40);
    for (uint32_t c : palette)
        b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
    for (int i = 0; i < h; ++i) {
        // i counts rows in the file and y rows of the picture, so a bottom-up file starts with row
        // h - 1.
        const int y = spec.topDown ? i : h - 1 - i;
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < w; ++x) {
            bool ink = form.pixel(x, y);
            if (spec.bitCount == 1) {
                const bool bit = spec.blackFirst ? !ink : ink;
                if (bit)
                    row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
            } else {
                row[size_t(x)] = ink ? 255 : 0;
            }
        }
        // Padding bits are set where 1 means what the padding should say.
        if (spec.bitCount == 1 && spec.inkInPadding != spec.blackFirst)
            for (int x = w; x < int(rowBytes * 8); ++x)
                row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
        b.v.insert(b.v.end(), row.begin(), row.end());
    }
    // Cutting comes last, so the headers still state the full size. A limit beyond the end changes
    // nothing.
    if (spec.truncate >= 0 && size_t(spec.truncate) < b.v.size())
        b.v.resize(size_t(spec.truncate));
    return b.v;
}

void WriteTiffDirect(const std::string &path, const std::vector<synthetic::Form> &pages, uint16_t photometric,
                     uint16_t fillOrder, uint16_t compression, uint16_t unit, float res) {
    TIFF *t = TIFFOpen(path.c_str(), "w");
    if (!t)
        return;
    for (const synthetic::Form &f : pages) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(f.width()));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(f.height()));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(t, TIFFTAG_FILLORDER, fillOrder);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(7)); // several strips
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, res);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, res);
        std::vector<uint8_t> line(size_t(f.width() + 7) / 8);
        for (int y = 0; y < f.height(); ++y) {
            std::memcpy(line.data(), f.rows().data() + size_t(y) * size_t(f.bytesPerRow()), line.size());
            // Here a 1 bit means white, so the ink bits are inverted. The line stays most
            // significant bit first for either fill order, as libtiff does the reversal itself.
            if (photometric == PHOTOMETRIC_MINISBLACK)
                for (auto &b : line)
                    b = uint8_t(~b);
            TIFFWriteScanline(t, line.data(), uint32_t(y), 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

std::vector<uint8_t> MakeTiff(const std::vector<TiffEntry> &entries, const std::vector<uint8_t> &data) {
    Bytes t;
    t.u8('I').u8('I').u16(42).u32(8);
    // Header 8, entry count 2, 12 per entry and next-directory offset 4: nine entries put the data
    // at 122.
    const uint32_t dataAt = uint32_t(8 + 2 + 12 * entries.size() + 4);
    t.u16(unsigned(entries.size()));
    for (const TiffEntry &e : entries) {
        t.u16(e.tag).u16(e.type).u32(e.count);
        const uint32_t v = e.value == kAtData ? dataAt : e.value;
        // A single SHORT sits in the first two bytes of the four-byte value field.
        if (e.type == 3 && e.count == 1)
            t.u16(v).u16(0);
        else
            t.u32(v);
    }
    t.u32(0);
    t.v.insert(t.v.end(), data.begin(), data.end());
    return t.v;
}

} // namespace imagetest

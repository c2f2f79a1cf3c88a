// The working image and its BMP work files.
#include "image_test_support.h"
#include "model/image/work_image.h"
#include "platform/byte_io.h"
#include "platform/imaging/rastio.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <functional>

using imagetest::BmpSpec;
using synthetic::Form;
using synthetic::Rect;

namespace {

// Runs BMP and TIFF files through ReadDibFile and checks the working image it yields: a header
// block and a separate bits block, one bit per pixel with 1 for black, top row first, width
// rounded up to a multiple of 32. Loaded holds both handles and frees them at scope end, and its
// picture() turns them into a Form to compare with the drawn one. Other tests write images back
// with JoinDibRows or WriteDibFile, or check the palette helpers. Allocation limits and the image
// file mode are global, so tests that change them set them back.
struct Loaded {
    HGLOBAL header = nullptr;
    HGLOBAL bits = nullptr;
    bool fileError = false;
    // FreeGlobal leaves a null handle alone, so this also works after a refused read.
    ~Loaded() {
        FreeGlobal(&header);
        FreeGlobal(&bits);
    }
    // Needs a non-null header, so tests assert that the read worked first. The result is a copy
    // and outlives the unlock.
    BITMAPINFOHEADER info() const {
        BITMAPINFOHEADER h{};
        std::memcpy(&h, GlobalLock(header), 40);
        GlobalUnlock(header);
        return h;
    }
    // The working image as a form (top row first).
    Form picture() const {
        const BITMAPINFOHEADER h = info();
        Form f(h.biWidth, h.biHeight);
        const auto *p = static_cast<const uint8_t *>(GlobalLock(bits));
        const int bpr = WorkRowBytes(h);
        // The leftmost pixel is the top bit of its byte: x = 9 is in byte 1 and is shifted down by
        // 7 - 1 = 6.
        for (int y = 0; y < h.biHeight; ++y)
            for (int x = 0; x < h.biWidth; ++x)
                if ((p[size_t(y) * size_t(bpr) + size_t(x >> 3)] >> (7 - (x & 7))) & 1)
                    f.setPixel(x, y);
        GlobalUnlock(bits);
        return f;
    }
};

// The handles in out are overwritten, not freed, so pass a fresh Loaded. False means either that
// the file would not open or that the reader gave no header.
bool ReadFile(const std::string &path, Loaded &out) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out.header = ReadDibFile(file, &out.bits, &out.fileError);
    return out.header != nullptr;
}

bool ReadBytes(const std::vector<uint8_t> &bytes, Loaded &out) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.file("x.bmp"), bytes);
    return ReadFile(dir.file("x.bmp"), out);
}

// The form widened to `w` pixels (white on the right).
Form Widened(const Form &f, int w) {
    // Starts all white and copies only ink, so a 40-pixel form widened to 64 has columns 40 to 63
    // empty.
    Form r(w, f.height());
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.pixel(x, y))
                r.setPixel(x, y);
    return r;
}

// The pattern has no symmetry, so a flipped, mirrored or shifted result cannot match: a 5 by 3
// block at the top left, one pixel at the bottom right and a line at half height. The single pixel
// sits in the last real column, where a wrong padding mask would erase it.
Form Marked(int w, int h) {
    Form f(w, h);
    f.fill(Rect(0, 0, 4, 2));
    f.setPixel(w - 1, h - 1);
    f.hline(3, w - 4, h / 2, synthetic::LineStyle{1});
    return f;
}

} // namespace

TEST(WorkImage, EitherPaletteOrderGivesTheSameImage) {
    const Form f = Marked(40, 30);
    BmpSpec white, black;
    // The same picture is stored with the opposite bit values, so the reader has to invert these
    // bits to arrive at the same image.
    black.blackFirst = true;
    Loaded a, b;
    ASSERT_TRUE(ReadBytes(imagetest::MakeBmp(f, white), a));
    ASSERT_TRUE(ReadBytes(imagetest::MakeBmp(f, black), b));
    EXPECT_TRUE(imagetest::SamePixels(a.picture(), Widened(f, 64)));
    EXPECT_TRUE(imagetest::SamePixels(b.picture(), Widened(f, 64)));
    // The header block: 40-byte header, width rounded to 32, palette entry 0 white.
    const BITMAPINFOHEADER h = b.info();
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 64);
    EXPECT_EQ(h.biHeight, 30);
    // The working header is the same fixed size whichever palette order the file used.
    EXPECT_EQ(GlobalSize(b.header), kWorkHeaderBytes);
    const auto *p = static_cast<const uint8_t *>(GlobalLock(b.header));
    EXPECT_EQ(p[40], 255);
    EXPECT_EQ(p[41], 255);
    EXPECT_EQ(p[42], 255);
    GlobalUnlock(b.header);
    // The bits: top row first, the mark in the first bytes.
    const auto *bits = static_cast<const uint8_t *>(GlobalLock(b.bits));
    // Five black pixels from the left edge give 11111000, which is 0xF8.
    EXPECT_EQ(bits[0], 0xF8);
    GlobalUnlock(b.bits);
}

TEST(WorkImage, WidthIsRoundedUpWithWhiteColumns) {
    Form f(1700, 12);
    f.fill(Rect(1690, 0, 1699, 11)); // ink up to the very last column
    BmpSpec spec;
    spec.width = 1700;
    spec.height = 12;
    spec.inkInPadding = true; // the file's own padding says black
    Loaded a;
    ASSERT_TRUE(ReadBytes(imagetest::MakeBmp(f, spec), a));
    // 1700 is not a multiple of 32; the next one is 54 * 32 = 1728, leaving 28 columns that must
    // be white.
    EXPECT_EQ(a.info().biWidth, 1728);
    const Form got = a.picture();
    EXPECT_EQ(got.blackCount(Rect(1700, 0, 1727, 11)), 0);
    // Ten columns by twelve rows, so clearing the padding has not eaten into the last real pixels.
    EXPECT_EQ(got.blackCount(Rect(1690, 0, 1699, 11)), 120);
}

TEST(WorkImage, PartialLastByteKeepsItsRealPixels) {
    // The third byte holds five real pixels and three padding bits. The padding has to be cleared
    // after any inversion for palette order, and only under a mask of 0xF8, so both orders are
    // tried.
    for (bool blackFirst : {false, true}) {
        Form f(21, 6);
        f.fill(Rect(16, 0, 20, 5)); // pixels 16..20 live in the partial third byte
        BmpSpec spec;
        spec.width = 21;
        spec.height = 6;
        spec.blackFirst = blackFirst;
        spec.inkInPadding = true;
        Loaded a;
        ASSERT_TRUE(ReadBytes(imagetest::MakeBmp(f, spec), a));
        EXPECT_TRUE(imagetest::SamePixels(a.picture(), Widened(f, 32))) << blackFirst;
    }
}

TEST(WorkImage, NewerInfoHeadersAreRead) {
    const Form f = Marked(50, 20);
    // The palette follows the info header, so it moves with the header's size. A reader that
    // assumed 40 bytes would take header fields for colours.
    for (uint32_t size : {52u, 108u, 124u}) {
        BmpSpec spec;
        spec.width = 50;
        spec.height = 20;
        spec.infoSize = size;
        spec.blackFirst = true;
        Loaded a;
        ASSERT_TRUE(ReadBytes(imagetest::MakeBmp(f, spec), a)) << size;
        EXPECT_EQ(a.info().biSize, 40u);
        EXPECT_TRUE(imagetest::SamePixels(a.picture(), Widened(f, 64))) << size;
    }
}

// Each case breaks one thing in a BMP that is otherwise readable. A case either changes the spec
// before the file is built or patches the finished bytes, for values the builder would not produce
// itself.
TEST(WorkImage, DamagedOrForeignFilesAreRefused) {
    const Form f = Marked(40, 30);
    struct Case {
        const char *name;
        BmpSpec spec;
        std::function<void(std::vector<uint8_t> &)> patch;
    };
    auto withSpec = [](auto change) {
        BmpSpec s;
        change(s);
        return s;
    };
    // Offsets count from the start of the file, past its 14-byte file header: 10 is the pixel
    // offset, 14 the info header size, 18 the width and 22 the height. The returned closure holds
    // its own copies of both arguments, so it can be stored in the table.
    auto setU32 = [](size_t at, uint32_t v) {
        return [=](std::vector<uint8_t> &b) { std::memcpy(&b[at], &v, 4); };
    };
    // An intact file has 14 + 40 + 8 = 62 bytes before the pixels, then 30 rows of 8 bytes.
    // Cutting at 58 leaves one palette entry of two, at 30 only 16 bytes of info header, and at 10
    // not even the file header.
    const std::vector<Case> cases = {
        {"colour palette", withSpec([](BmpSpec &s) { s.palette = {0xFF0000, 0x00FF00}; }), nullptr},
        {"grey palette", withSpec([](BmpSpec &s) { s.palette = {0xFFFFFF, 0x808080}; }), nullptr},
        {"eight bits", withSpec([](BmpSpec &s) { s.bitCount = 8; }), nullptr},
        {"rle", withSpec([](BmpSpec &s) { s.compression = 1; }), nullptr},
        {"top down", withSpec([](BmpSpec &s) { s.topDown = true; }), nullptr},
        {"zero width", {}, setU32(18, 0)},
        {"zero height", {}, setU32(22, 0)},
        {"absurd width", {}, setU32(18, 2000000)},
        {"absurd height", {}, setU32(22, 40000)},
        {"declared size beyond file", withSpec([](BmpSpec &s) { s.declaredSize = 1 << 20; }), nullptr},
        {"rows beyond file", withSpec([](BmpSpec &s) { s.truncate = 62 + 4 * 29; }), nullptr},
        {"short palette", withSpec([](BmpSpec &s) { s.truncate = 58; }), nullptr},
        {"short info header", withSpec([](BmpSpec &s) { s.truncate = 30; }), nullptr},
        {"short file header", withSpec([](BmpSpec &s) { s.truncate = 10; }), nullptr},
        {"not BM", {}, [](std::vector<uint8_t> &b) { b[0] = 'X'; }},
        {"core header", {}, setU32(14, 12)},
        {"huge header size", {}, setU32(14, 0x7FFFFFFF)},
        {"offset inside header", {}, setU32(10, 20)},
        {"offset beyond file", {}, setU32(10, 0x7FFFFFF0)},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = imagetest::MakeBmp(f, c.spec);
        // Cases that only change the spec have an empty function here, and calling that would
        // throw.
        if (c.patch)
            c.patch(bytes);
        Loaded a;
        EXPECT_FALSE(ReadBytes(bytes, a)) << c.name;
        EXPECT_EQ(a.bits, nullptr) << c.name;
        // A file with bad contents is refused without being reported as a file error, so callers
        // can tell the two apart.
        EXPECT_FALSE(a.fileError) << c.name;
    }
}

TEST(WorkImage, RefusesWhatCannotBeAllocated) {
    const Form f = Marked(40, 30);
    const std::vector<uint8_t> bytes = imagetest::MakeBmp(f, BmpSpec{});
    {
        // One allocation succeeds and the next fails, so the reader already owns a block when it
        // has to give up. It must then return neither handle.
        platform::SetGlobalAllocFailAfter(1); // the header block, not the bits
        Loaded a;
        EXPECT_FALSE(ReadBytes(bytes, a));
        // Non-fatal checks are used up to here so that this reset runs even if the read wrongly
        // succeeds; otherwise later tests would inherit the failure.
        platform::SetGlobalAllocFailAfter(-1);
        EXPECT_EQ(a.bits, nullptr);
    }
    const size_t cap = platform::GlobalAllocCap();
    // The bits alone need 8 * 30 = 240 bytes, well over this cap.
    platform::SetGlobalAllocCap(100);
    Loaded b;
    EXPECT_FALSE(ReadBytes(bytes, b));
    platform::SetGlobalAllocCap(cap);
}

TEST(WorkImage, JoinedRowsReadBackTheSame) {
    testsupport::TempDir dir;
    const Form f = Marked(70, 33);
    Loaded a;
    ASSERT_TRUE(ReadBytes(imagetest::MakeBmp(f, [] {
        BmpSpec s;
        s.width = 70;
        s.height = 33;
        return s;
    }()), a));
    {
        // The inner scope closes the file, so everything is on disk before it is read back.
        QFile out(QString::fromStdString(dir.file("joined.tmp")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_EQ(JoinDibRows(a.header, a.bits, out), 1);
    }
    const std::vector<uint8_t> file = testsupport::ReadBytes(dir.file("joined.tmp"));
    // The checks below index into the headers, so a shorter file has to end the test here.
    ASSERT_GE(file.size(), 62u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(platform::LoadU32(file.data() + 2), file.size());
    EXPECT_EQ(platform::LoadU32(file.data() + 10), 62u);
    // 70 pixels round up to 96, which is 12 bytes a row, for 33 rows: 62 + 396 = 458 bytes.
    EXPECT_EQ(file.size(), 62u + 12u * 33u);
    // The bottom row of the picture is the first row in the file.
    EXPECT_EQ(file[62 + 12 * 32] & 0xF8, 0xF8);

    Loaded b;
    ASSERT_TRUE(ReadFile(dir.file("joined.tmp"), b));
    const BITMAPINFOHEADER ha = a.info(), hb = b.info();
    // The width is already a multiple of 32 the second time, so reading the file again must not
    // change any header field.
    EXPECT_EQ(std::memcmp(&ha, &hb, 40), 0);
    EXPECT_TRUE(imagetest::SamePixels(a.picture(), b.picture()));
}


TEST(WorkImage, AnAbsurdColourCountInTheFileStillWritesBack) {
    // A 1-bit file may claim any number of used colours; the working image
    // made from it must still be written as a two-entry BMP.
    testsupport::TempDir dir;
    const Form f = Marked(40, 30);
    // These are below two, just above two, a count whose four-byte entries total 2^32 and wrap to
    // 0 in 32 bits, and one that is -1 as a signed int.
    for (uint32_t used : {1u, 3u, 0x40000000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = imagetest::MakeBmp(f, BmpSpec{});
        // The used-colour count is at offset 32 of the info header, which itself starts at byte
        // 14.
        platform::StoreU32(bytes.data() + 14 + 32, used);
        Loaded a;
        ASSERT_TRUE(ReadBytes(bytes, a)) << used;
        {
            QFile out(QString::fromStdString(dir.file("joined.tmp")));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            EXPECT_EQ(JoinDibRows(a.header, a.bits, out), 1) << used;
        }
        Loaded b;
        ASSERT_TRUE(ReadFile(dir.file("joined.tmp"), b)) << used;
        EXPECT_TRUE(imagetest::SamePixels(a.picture(), b.picture())) << used;
    }
}
TEST(WorkImage, WriteDibFileChecksTheBlock) {
    testsupport::TempDir dir;
    QFile out(QString::fromStdString(dir.file("w.bmp")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_EQ(WriteDibFile(nullptr, out), 0);
    // Room for a header, two palette entries and ten rows; 20 pixels fit in a 4-byte row. GHND
    // zeroes the block.
    HGLOBAL h = GlobalAlloc(GHND, 40 + 8 + 4 * 10);
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = 20;
    info.biHeight = 10;
    info.biPlanes = 1;
    info.biBitCount = 1;
    std::memcpy(p, &info, 40);
    GlobalUnlock(h);
    EXPECT_EQ(WriteDibFile(h, out), 1);
    EXPECT_EQ(out.size(), 14 + 40 + 8 + 40);
    p = static_cast<uint8_t *>(GlobalLock(h));
    // Writing also updates the caller's block in place, so its header afterwards describes the
    // file that was written.
    EXPECT_EQ(platform::LoadU32(p + 4), 32u); // width rounded to 32
    EXPECT_EQ(platform::LoadU32(p + 20), 40u); // image size stored
    // Eleven rows need 40 + 8 + 44 = 92 bytes, but only 88 were allocated.
    info.biHeight = 11;                       // claims more rows than the block holds
    std::memcpy(p, &info, 40);
    GlobalUnlock(h);
    EXPECT_EQ(WriteDibFile(h, out), 0);
    p = static_cast<uint8_t *>(GlobalLock(h));
    // The height is put back first, so that the palette is the only thing wrong. Its size would be
    // 2^31 bytes, one more than a signed 32-bit int can hold.
    info.biHeight = 10;
    info.biClrUsed = 0x20000000; // a palette far beyond the block
    std::memcpy(p, &info, 40);
    GlobalUnlock(h);
    EXPECT_EQ(WriteDibFile(h, out), 0);
    info.biClrUsed = 0;
    p = static_cast<uint8_t *>(GlobalLock(h));
    std::memcpy(p, &info, 40);
    // A header size of 124 is more than the whole block, while all other fields are valid again.
    platform::StoreU32(p, 124);
    GlobalUnlock(h);
    EXPECT_EQ(WriteDibFile(h, out), 0);
    GlobalFree(h);
}

TEST(WorkImage, TiffModeReadsThroughTheHeaderReader) {
    testsupport::TempDir dir;
    const Form f = Marked(45, 21);
    imagetest::Pict p(f);
    p.setFile(dir.file("w.tif"));
    p.pi.nFormat = PICT_FMT_TIFF;
    p.pi.nCompression = PICT_COMP_G4;
    ASSERT_EQ(SaveImageFileProc(&p.pi), 1);
    // ReadDibFile chooses its format from this global, not from the file's name or contents.
    g_wImageFileMode = IMAGE_FILE_TIFF;
    Loaded a;
    QFile file(QString::fromStdString(dir.file("w.tif")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    a.header = ReadDibFile(file, &a.bits);
    // Set back before the handle is checked, because a failed ASSERT leaves the test at once and
    // later tests would still be in TIFF mode.
    g_wImageFileMode = IMAGE_FILE_BMP;
    ASSERT_NE(a.header, nullptr);
    // The file object belongs to the caller, and the reader must leave it open.
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(a.info().biWidth, 64);
    EXPECT_EQ(a.info().biBitCount, 1);
    EXPECT_TRUE(imagetest::SamePixels(a.picture(), Widened(f, 64)));

    testsupport::WriteBytes(dir.file("bad.tif"), {'I', 'I', 42, 0});
    QFile bad(QString::fromStdString(dir.file("bad.tif")));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    g_wImageFileMode = IMAGE_FILE_TIFF;
    // A non-null dummy shows that a failed read clears the output itself. It is a plain variable
    // because Loaded would try to free the dummy if it were left in place.
    HGLOBAL bits = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(ReadDibFile(bad, &bits), nullptr);
    g_wImageFileMode = IMAGE_FILE_BMP;
    EXPECT_EQ(bits, nullptr);
}

TEST(WorkImage, PaletteHelpers) {
    uint8_t info[40] = {};
    uint8_t core[12] = {};
    platform::StoreU32(info, 40);
    platform::StoreU32(core, 12);
    // The bit count is at offset 14 in the 40-byte header and at 10 in the 12-byte one. Palette
    // entries take four bytes in the first and three in the second, so one bit per pixel gives 8
    // and 6 bytes. Above 8 bits there is no palette.
    for (auto [bits, colours] : {std::pair{1, 2}, {4, 16}, {8, 256}, {24, 0}, {32, 0}}) {
        platform::StoreU16(info + 14, uint16_t(bits));
        platform::StoreU16(core + 10, uint16_t(bits));
        EXPECT_EQ(DibNumColors(info), colours);
        EXPECT_EQ(DibPaletteSize(info), colours * 4);
        EXPECT_EQ(DibNumColors(core), colours);
        EXPECT_EQ(DibPaletteSize(core), colours * 3);
    }
    // The loop left the depth at 32, which alone would give 0 colours, so the 5 can only come from
    // this field.
    platform::StoreU32(info + 32, 5); // biClrUsed wins
    EXPECT_EQ(DibNumColors(info), 5);
    // An absurd count gives a palette size that is still a positive int.
    for (uint32_t used : {0x20000000u, 0x80000000u, 0xFFFFFFFFu}) {
        platform::StoreU32(info + 32, used);
        EXPECT_GT(DibPaletteSize(info), 0) << used;
        // The count itself has to be limited, not just the size, or the two would disagree. The
        // first value times four is 2^31, already too large for an int.
        EXPECT_EQ(DibPaletteSize(info), DibNumColors(info) * 4) << used;
    }

    std::unique_ptr<LOGPALETTE> pal = CreateGrayPalette();
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->palNumEntries, 256);
    EXPECT_EQ(pal->palPalEntry[0].peRed, 0);
    EXPECT_EQ(pal->palPalEntry[200].peGreen, 200);
    EXPECT_EQ(pal->palPalEntry[255].peFlags, 0);

    HGLOBAL h = GlobalAlloc(GHND, 10);
    GlobalLock(h);
    GlobalLock(h);
    // Two locks are still held here, and the handle must be released and nulled all the same.
    FreeGlobal(&h);
    EXPECT_EQ(h, nullptr);
    FreeGlobal(&h); // a null handle is left alone
}

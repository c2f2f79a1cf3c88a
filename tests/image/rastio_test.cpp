// Image files and whole-image operations, checked on drawn marks.
#include "image_test_support.h"
#include "platform/imaging/pict_pix.h"
#include "platform/imaging/rastio.h"
#include "platform/imaging/tiffhdr.h"
#include "support/peak_memory.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <random>

using imagetest::Pict;
using synthetic::Form;
using synthetic::Rect;

namespace {

// A picture with a mark in the top-left corner only, so that any mix-up of
// row order or direction shows.
Form CornerMarked(int w, int h, int dpi = 300) {
    // The sizes used in this file leave the 5 by 3 block and the single pixel apart. As the block
    // is not square and the opposite corner holds only one pixel, no flip or turn maps the picture
    // onto itself.
    Form f(w, h, dpi);
    f.fill(Rect(0, 0, 4, 2)); // 5 wide, 3 high at the top left
    f.setPixel(w - 1, h - 1);  // one pixel at the bottom right
    return f;
}

// About a third of the pixels become ink. std::mt19937 yields the same sequence for a seed on
// every platform, so a failing picture can be drawn again from its size and seed.
Form Random(int w, int h, unsigned seed) {
    Form f(w, h, 300);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rng() % 3 == 0)
                f.setPixel(x, y);
    return f;
}

// The format and compression come from the arguments, not from the file name, which lets a test
// save a BMP under a .tif name. The result is the writer's own code; the tests expect 1 for
// success.
int16_t Save(Pict &p, const std::string &path, int16_t format, int16_t compression = PICT_COMP_NONE) {
    p.setFile(path);
    p.pi.nFormat = format;
    p.pi.nCompression = compression;
    return SaveImageFileProc(&p.pi);
}

// Loads into a descriptor that may still hold an earlier picture, so it is cleared and set up
// afresh, and only then given its name. The look has to report a known format (above 0) before the
// load runs; otherwise -99 comes back, which no caller can mistake for the expected 1.
int16_t Load(Pict &p, const std::string &path, int mode = PICT_LOAD_ASIS) {
    ClearCPictInfo(&p.pi);
    InitCPictInfo(&p.pi);
    p.setFile(path);
    if (LookImageInfo(&p.pi) <= 0)
        return -99;
    return LoadImageFileProc(&p.pi, mode, 0);
}

} // namespace

TEST(Rastio, DescriptorRowsAreBottomUp) {
    Pict p(CornerMarked(37, 21));
    // The top-left mark lives in the last memory row.
    EXPECT_EQ(p.pi.pBits[size_t(20) * size_t(p.pi.nBytesPerRow)] & 0xF8, 0xF8);
    // Rows are padded to whole 4-byte units: 37 bits need 5 bytes and take 8, 1700 bits need 213
    // and take 216, and 3 grey bytes take 4.
    EXPECT_EQ(p.pi.nBytesPerRow, 8);
    EXPECT_EQ(PictBytesPerRow(1700, 1), 216);
    EXPECT_EQ(PictBytesPerRow(3, 8), 4);
}

// One TIFF compression for the round trip. The name becomes the suffix of the generated test's
// name, so it must be unique and alphanumeric.
struct TiffCase {
    int16_t compression;
    const char *name;
};
class RoundTrip : public ::testing::TestWithParam<TiffCase> {};

// Looks at the saved file first and checks the size, depth, resolution and page count before any
// pixels are loaded, then loads through the same descriptor and compares the pixels. The width of
// 203 leaves 3 pixels in the last byte, so a codec that mishandles a partly used byte shows up.
TEST_P(RoundTrip, TiffKeepsEveryBitAndTheResolution) {
    testsupport::TempDir dir;
    const Form f = Random(203, 97, 7);
    Pict p(f);
    // The form says 300 dpi, so 400 can only come back if the descriptor's own value was written
    // and read.
    p.pi.nDpi = 400;
    ASSERT_EQ(Save(p, dir.file("a.tif"), PICT_FMT_TIFF, GetParam().compression), 1);
    Pict q;
    q.setFile(dir.file("a.tif"));
    EXPECT_EQ(LookImageInfo(&q.pi), PICT_FMT_TIFF);
    EXPECT_EQ(q.pi.nWidth, 203);
    EXPECT_EQ(q.pi.nHeight, 97);
    EXPECT_EQ(q.pi.nBitCount, 1);
    EXPECT_EQ(q.pi.nDpi, 400);
    EXPECT_EQ(q.pi.nPageCount, 1);
    ASSERT_EQ(LoadImageFileProc(&q.pi, PICT_LOAD_ASIS, 0), 1);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), f));
}

INSTANTIATE_TEST_SUITE_P(Rastio, RoundTrip,
                         ::testing::Values(TiffCase{PICT_COMP_NONE, "none"}, TiffCase{PICT_COMP_G3, "g3"},
                                           TiffCase{PICT_COMP_G4, "g4"}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(Rastio, BmpKeepsEveryBitAndTheResolution) {
    testsupport::TempDir dir;
    const Form f = CornerMarked(203, 97);
    Pict p(f);
    // 200 dpi is 200 / 0.0254 = 7874.02 pixels per metre, stored as 7874. Reading gives 7874 *
    // 0.0254 = 199.9996, so cutting off the fraction instead of rounding would give 199.
    p.pi.nDpi = 200;
    ASSERT_EQ(Save(p, dir.file("a.bmp"), PICT_FMT_BMP), 1);
    Pict q;
    ASSERT_EQ(Load(q, dir.file("a.bmp")), 1);
    EXPECT_EQ(q.pi.nFormat, PICT_FMT_BMP);
    EXPECT_EQ(q.pi.nDpi, 200); // 7874 pixels per metre, rounded
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), f));
}

// The extensions deliberately contradict the contents. The look has three kinds of answer here:
// the format found, 0 for a readable file of no known format, and a negative code for a file that
// is not there.
TEST(Rastio, FormatComesFromTheContent) {
    testsupport::TempDir dir;
    Pict p(CornerMarked(40, 30));
    ASSERT_EQ(Save(p, dir.file("really_bmp.tif"), PICT_FMT_BMP), 1);
    ASSERT_EQ(Save(p, dir.file("really_tiff.bmp"), PICT_FMT_TIFF), 1);
    testsupport::WriteBytes(dir.file("text.tif"), {'h', 'e', 'l', 'l', 'o'});
    Pict q;
    q.setFile(dir.file("really_bmp.tif"));
    EXPECT_EQ(LookImageInfo(&q.pi), PICT_FMT_BMP);
    q.setFile(dir.file("really_tiff.bmp"));
    EXPECT_EQ(LookImageInfo(&q.pi), PICT_FMT_TIFF);
    q.setFile(dir.file("text.tif"));
    EXPECT_EQ(LookImageInfo(&q.pi), 0);
    q.setFile(dir.file("missing.tif"));
    EXPECT_LT(LookImageInfo(&q.pi), 0);
    EXPECT_LT(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), 0);
}

TEST(Rastio, TiffFromOtherWritersHonoursPhotometricFillOrderStripsAndUnits) {
    testsupport::TempDir dir;
    const Form f = CornerMarked(61, 45);
    // One way of writing the same picture, and the resolution in dots per inch expected back.
    // Centimetre values convert by 2.54: 78.74 gives 199.9996 and 118.11 gives 299.9994, so both
    // need rounding to reach 200 and 300.
    struct Case {
        uint16_t photometric, fill, compression, unit;
        float res;
        int dpi;
    } cases[] = {
        {PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, COMPRESSION_NONE, RESUNIT_INCH, 300, 300},
        {PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, COMPRESSION_NONE, RESUNIT_INCH, 300, 300},
        {PHOTOMETRIC_MINISWHITE, FILLORDER_LSB2MSB, COMPRESSION_CCITTFAX4, RESUNIT_INCH, 600, 600},
        {PHOTOMETRIC_MINISBLACK, FILLORDER_LSB2MSB, COMPRESSION_CCITTFAX3, RESUNIT_CENTIMETER, 78.74f, 200},
        {PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, COMPRESSION_PACKBITS, RESUNIT_CENTIMETER, 118.11f, 300},
    };
    // i is raised while the path is built, so a failure message that prints 1 belongs to t0.tif.
    int i = 0;
    for (const Case &c : cases) {
        const std::string path = dir.file("t" + std::to_string(i++) + ".tif");
        imagetest::WriteTiffDirect(path, {f}, c.photometric, c.fill, c.compression, c.unit, c.res);
        Pict q;
        ASSERT_EQ(Load(q, path, PICT_LOAD_BILEVEL), 1) << i;
        EXPECT_EQ(q.pi.nDpi, c.dpi) << i;
        EXPECT_TRUE(imagetest::SamePixels(q.toForm(), f)) << i;
    }
}

TEST(Rastio, SeveralPagesAreCountedAndChosen) {
    testsupport::TempDir dir;
    // Both pages have the same size and differ only in which corner is black, so loading the wrong
    // page fails on the pixels and not on the dimensions.
    Form one(50, 40, 300), two(50, 40, 300);
    one.fill(Rect(0, 0, 9, 9));
    two.fill(Rect(40, 30, 49, 39));
    imagetest::WriteTiffDirect(dir.file("p.tif"), {one, two}, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB,
                    COMPRESSION_CCITTFAX4, RESUNIT_INCH, 300);
    Pict q;
    q.setFile(dir.file("p.tif"));
    ASSERT_EQ(LookImageInfo(&q.pi), PICT_FMT_TIFF);
    EXPECT_EQ(q.pi.nPageCount, 2);
    EXPECT_EQ(q.pi.nPage, 0); // as InitCPictInfo leaves it: the first page
    ASSERT_EQ(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), 1);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), one));
    // Page numbers count from 1 and 0 also selects the first page, so 0 and 1 load the same
    // picture, 2 loads the second and 3 is past the end. Each load reuses the descriptor and must
    // replace the picture held before.
    q.pi.nPage = 1;
    ASSERT_EQ(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), 1);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), one));
    q.pi.nPage = 2;
    ASSERT_EQ(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), 1);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), two));
    q.pi.nPage = 3;
    EXPECT_LT(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), 0);
}

TEST(Rastio, GreyFilesAndGreyLoadsKeepZeroWhite) {
    testsupport::TempDir dir;
    const Form f = CornerMarked(40, 30);
    // The 8-bit file uses MakeBmp's default palette, in which index 255 is black and 0 is white.
    // The loaded grey bytes follow the same rule, the reverse of ordinary luminance.
    imagetest::BmpSpec spec;
    spec.bitCount = 8;
    testsupport::WriteBytes(dir.file("g.bmp"), imagetest::MakeBmp(f, spec));
    Pict q;
    ASSERT_EQ(Load(q, dir.file("g.bmp"), PICT_LOAD_ASIS), 1);
    EXPECT_EQ(q.pi.nBitCount, 8);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), f));
    EXPECT_EQ(q.pi.pBits[size_t(29) * size_t(q.pi.nBytesPerRow)], 255); // top left: ink
    ASSERT_EQ(Load(q, dir.file("g.bmp"), PICT_LOAD_BILEVEL), 1);
    EXPECT_EQ(q.pi.nBitCount, 1);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), f));

    // The opposite direction: a 1-bit file asked for as grey must be widened to the bytes 0 and
    // 255.
    Pict b(f);
    ASSERT_EQ(Save(b, dir.file("b.bmp"), PICT_FMT_BMP), 1);
    ASSERT_EQ(Load(q, dir.file("b.bmp"), PICT_LOAD_GRAY), 1);
    EXPECT_EQ(q.pi.nBitCount, 8);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), f));
    EXPECT_EQ(q.pi.pBits[5], 0); // bottom row, white
}

TEST(Rastio, BmpWithLongerHeaderAndTopDownRowsIsRead) {
    testsupport::TempDir dir;
    const Form f = CornerMarked(33, 20);
    // With a 124-byte info header the palette starts at 14 + 124 = 138 and the pixels at 146, so a
    // reader that assumes 40 bytes would take header zeros for colours. The negative height means
    // the rows must be flipped on loading, and a width of 33 puts one pixel into the second 32-bit
    // word of each row.
    imagetest::BmpSpec spec;
    spec.width = 33;
    spec.height = 20;
    spec.infoSize = 124;
    spec.topDown = true;
    spec.ppm = 7874;
    testsupport::WriteBytes(dir.file("v5.bmp"), imagetest::MakeBmp(f, spec));
    Pict q;
    ASSERT_EQ(Load(q, dir.file("v5.bmp")), 1);
    EXPECT_EQ(q.pi.nDpi, 200);
    EXPECT_TRUE(imagetest::SamePixels(q.toForm(), f));
}

TEST(Rastio, HostileHeadersAllocateNothing) {
    testsupport::TempDir dir;
    const Form f(8, 8);
    imagetest::BmpSpec huge;
    huge.width = 100000;
    huge.height = 100000;
    huge.truncate = 200;
    // The file is built at 1 by 1 because MakeBmp would really produce the rows of a 100000 by
    // 100000 picture, 12500 * 100000 = 1.25 GB. At 62 + 4 = 66 bytes the result is shorter than
    // the limit of 200, so nothing is cut off.
    testsupport::WriteBytes(dir.file("huge.bmp"), imagetest::MakeBmp(Form(1, 1), [&] {
        imagetest::BmpSpec s = huge;
        s.width = 1;
        s.height = 1;
        return s;
    }()));
    // Patch the dimensions after the fact: a header that promises 10^10 pixels.
    std::vector<uint8_t> bytes = testsupport::ReadBytes(dir.file("huge.bmp"));
    // Width and height are the 4-byte fields at offsets 18 and 22, after the 14-byte file header
    // and the info header's size field. memcpy uses the host's byte order, so this relies on a
    // little-endian host.
    const uint32_t big = 100000;
    std::memcpy(&bytes[18], &big, 4);
    std::memcpy(&bytes[22], &big, 4);
    testsupport::WriteBytes(dir.file("huge.bmp"), bytes);
    Pict q;
    q.setFile(dir.file("huge.bmp"));
    EXPECT_EQ(LookImageInfo(&q.pi), RI_ERR_TOO_LARGE);
    EXPECT_EQ(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), RI_ERR_TOO_LARGE);
    EXPECT_EQ(q.pi.pBits, nullptr);

    // A TIFF whose directory claims 2^31 rows.
    imagetest::Bytes t;
    // Byte order mark, the number 42 and the offset of the first directory, which follows at byte
    // 8.
    t.u8('I').u8('I').u16(42).u32(8);
    const uint16_t entries = 5;
    t.u16(entries);
    // The value is written as 32 bits for SHORT entries too; in little-endian order a small value
    // has the same bytes either way.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        t.u16(tag).u16(type).u32(count).u32(value);
    };
    // 2^31 rows do not fit a signed 32-bit integer, so the height turns negative if it is narrowed
    // before being checked.
    entry(256, 4, 1, 50000);      // width
    entry(257, 4, 1, 0x80000000); // height
    entry(258, 3, 1, 1);
    entry(273, 4, 1, 8);
    entry(279, 4, 1, 1);
    t.u32(0);
    testsupport::WriteBytes(dir.file("huge.tif"), t.v);
    q.setFile(dir.file("huge.tif"));
    EXPECT_LT(LookImageInfo(&q.pi), 0);
    EXPECT_LT(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), 0);
    EXPECT_EQ(q.pi.pBits, nullptr);

    // Damaged BMPs: RLE, short rows, no palette room.
    imagetest::BmpSpec rle;
    // Only the compression field says RLE; the rows that follow are still plain. The reader has to
    // refuse on the field itself.
    rle.compression = 1;
    testsupport::WriteBytes(dir.file("rle.bmp"), imagetest::MakeBmp(Form(40, 30), rle));
    imagetest::BmpSpec cut;
    // The whole file would be 62 + 30 * 8 = 302 bytes. Cut at 100 it keeps 38 bytes of pixels,
    // four full rows and part of a fifth, while the header still promises 30 rows.
    cut.truncate = 100;
    testsupport::WriteBytes(dir.file("cut.bmp"), imagetest::MakeBmp(Form(40, 30), cut));
    for (const char *name : {"rle.bmp", "cut.bmp"}) {
        q.setFile(dir.file(name));
        EXPECT_EQ(LoadImageFileProc(&q.pi, PICT_LOAD_BILEVEL, 0), RI_ERR_FORMAT) << name;
    }
}

// Reference turns, pixel by pixel, in image coordinates (y down).
Form TurnRight(const Form &f) {
    // Width and height change places, and (x, y) goes to (height - 1 - y, x). In a 40 by 30
    // picture (0, 0) lands on (29, 0) and (39, 29) on (0, 39).
    Form r(f.height(), f.width(), f.dpi());
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.pixel(x, y))
                r.setPixel(f.height() - 1 - y, x);
    return r;
}

// Turns one descriptor in place through a chain of steps, so each check also depends on the turns
// before it. The order is right, back to the start, left, back to the start, half, and back to the
// start; the left turn is compared with three reference right turns.
TEST(Rastio, QuarterAndHalfTurnsGoTheStatedWay) {
    // The sizes cover widths and heights off byte edges, a row that exactly fills 64 bits, a
    // narrow picture whose rows grow from 9 to 130 pixels, and a single pixel.
    for (auto [w, h] : {std::pair{37, 21}, std::pair{64, 8}, std::pair{9, 130}, std::pair{1, 1}}) {
        const Form f = Random(w, h, unsigned(w * 31 + h));
        Pict p(f);
        ASSERT_EQ(Make90DegreeRotatedImage(&p.pi), 1);
        const Form right = TurnRight(f);
        EXPECT_TRUE(imagetest::SamePixels(p.toForm(), right)) << w << "x" << h;
        ASSERT_EQ(Make270DegreeRotatedImage(&p.pi), 1);
        EXPECT_TRUE(imagetest::SamePixels(p.toForm(), f)) << w << "x" << h;
        ASSERT_EQ(Make270DegreeRotatedImage(&p.pi), 1);
        EXPECT_TRUE(imagetest::SamePixels(p.toForm(), TurnRight(TurnRight(right)))) << w << "x" << h;
        ASSERT_EQ(Make90DegreeRotatedImage(&p.pi), 1);
        ASSERT_EQ(Make180DegreeRotatedImage(&p.pi), 1);
        EXPECT_TRUE(imagetest::SamePixels(p.toForm(), TurnRight(right))) << w << "x" << h;
        ASSERT_EQ(Make180DegreeRotatedImage(&p.pi), 1);
        EXPECT_TRUE(imagetest::SamePixels(p.toForm(), f)) << w << "x" << h;
    }
    // The corner mark: a right turn takes the top-left corner to the top right.
    Pict c(CornerMarked(40, 30));
    ASSERT_EQ(Make90DegreeRotatedImage(&c.pi), 1);
    EXPECT_EQ(c.pi.nWidth, 30);
    EXPECT_EQ(c.pi.nHeight, 40);
    EXPECT_EQ(c.at(29, 0), 1);
    // The block's inner corner (4, 2) goes to (30 - 1 - 2, 4) = (27, 4), which shows that the
    // whole block turned and not just its outer corner.
    EXPECT_EQ(c.at(27, 4), 1);
    EXPECT_EQ(c.at(0, 0), 0);
    EXPECT_EQ(c.at(0, 39), 1); // the bottom-right pixel went to the bottom left
}

TEST(Rastio, GreyImagesTurnToo) {
    const Form f = CornerMarked(23, 11);
    Pict p(f);
    Pict g;
    ASSERT_EQ(MakeGrayScaleDataFromBinData(&p.pi, &g.pi), 1);
    ASSERT_EQ(Make90DegreeRotatedImage(&g.pi), 1);
    EXPECT_TRUE(imagetest::SamePixels(g.toForm(), TurnRight(f)));
    // The right turn already made plus 180 and 270 degrees is 540, which equals a half turn, hence
    // two reference right turns below.
    ASSERT_EQ(Make180DegreeRotatedImage(&g.pi), 1);
    ASSERT_EQ(Make270DegreeRotatedImage(&g.pi), 1);
    EXPECT_TRUE(imagetest::SamePixels(g.toForm(), TurnRight(TurnRight(f))));
}

namespace {
// Rows of the top and bottom ink of a thin line across columns x0..x1.
std::pair<int, int> InkRowsSpan(const Pict &p, int x0, int x1) {
    // The start values lie outside any picture, so the first ink pixel replaces both. If the
    // columns hold no ink, the pair comes back as {1 << 30, -1}.
    int lo = 1 << 30, hi = -1;
    for (int x = x0; x <= x1; ++x)
        for (int y = 0; y < p.pi.nHeight; ++y)
            if (p.at(x, y)) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
    return {lo, hi};
}
} // namespace

// Draws a sloping line through the middle of the picture, rotates by the same angle and measures
// how many rows the line spans before and after. With y growing downwards a positive angle falls
// to the right, so the rotation is expected to turn the picture counter-clockwise for positive
// angles and to keep its size.
TEST(Rastio, SimpleRotationLevelsALineDrawnAtThatAngle) {
    for (double angle : {2.0, -2.0, 7.5}) {
        Form f(800, 400, 300);
        const double t = std::tan(angle * M_PI / 180.0);
        for (int x = 100; x < 700; ++x) {
            const int y = int(std::lround(200 + (x - 400) * t)); // y grows downwards
            f.fill(Rect(x, y, x, y + 2));
        }
        Pict p(f);
        // Columns 150 to 650 stay clear of the line's ends at 100 and 699, which rotation may
        // shift.
        const auto before = InkRowsSpan(p, 150, 650);
        ASSERT_EQ(RISimpleRotation(&p.pi, angle), 1);
        EXPECT_EQ(p.pi.nWidth, 800);
        EXPECT_EQ(p.pi.nHeight, 400);
        const auto after = InkRowsSpan(p, 150, 650);
        // At 2 degrees the line runs from row 191 to row 209 over these columns and is 3 rows
        // thick, a difference of 20. Once level, the thickness alone gives 2, and the limit of 5
        // leaves some rows for rounding.
        EXPECT_GT(before.second - before.first, 15) << angle;
        EXPECT_LE(after.second - after.first, 5) << angle; // 3 rows thick, level
        EXPECT_EQ(p.at(0, 0), 0);                          // corners come in white
    }
}

TEST(Rastio, GreyDisplayImageHasTheSameRowsAndZeroWhite) {
    const Form f = CornerMarked(45, 17);
    Pict p(f);
    Pict g;
    ASSERT_EQ(MakeGrayScaleDataFromBinData(&p.pi, &g.pi), 1);
    EXPECT_EQ(g.pi.nBitCount, 8);
    EXPECT_EQ(g.pi.nWidth, 45);
    EXPECT_EQ(g.pi.nHeight, 17);
    // 45 one-byte pixels are padded to 48, so the top image row starts at memory offset 16 * 48.
    EXPECT_EQ(g.pi.nBytesPerRow, 48);
    EXPECT_TRUE(imagetest::SamePixels(g.toForm(), f));
    EXPECT_EQ(g.pi.pBits[size_t(16) * 48], 255); // top left
    EXPECT_EQ(g.pi.pBits[10], 0);                // white
    EXPECT_LT(MakeGrayScaleDataFromBinData(&g.pi, &p.pi), 0); // needs a bi-level source
}

TEST(Rastio, DibHeaderMatchesTheDescriptor) {
    Pict p(CornerMarked(45, 17));
    p.pi.nDpi = 300;
    // The block starts with 44 bytes, too few for a 40-byte header and two 4-byte palette entries.
    // The conversion therefore gets the handle's address and has to leave a block large enough for
    // the reads below.
    HGLOBAL h = GlobalAlloc(GHND, 44);
    ASSERT_EQ(ConvertCPictToDIB(&p.pi, &h), 1);
    auto *b = static_cast<uint8_t *>(GlobalLock(h));
    // The header is read at fixed offsets: width at 4, height at 8, bits per pixel at 14, and the
    // palette from 40 on.
    int32_t v;
    std::memcpy(&v, b + 4, 4);
    EXPECT_EQ(v, 45);
    std::memcpy(&v, b + 8, 4);
    EXPECT_EQ(v, 17); // positive: bottom-up rows, as pBits holds them
    EXPECT_EQ(b[14], 1);
    EXPECT_EQ(b[40], 255); // entry 0 white
    EXPECT_EQ(b[44], 0);   // entry 1 black
    GlobalUnlock(h);
    Pict g;
    ASSERT_EQ(MakeGrayScaleDataFromBinData(&p.pi, &g.pi), 1);
    // The same handle is used again, so the block must be unlocked before this call and locked
    // anew after it; the old pointer must not be used any more. The expected size covers the
    // header and 256 palette entries of 4 bytes, without pixels.
    ASSERT_EQ(ConvertCPictToDIB(&g.pi, &h), 1);
    EXPECT_EQ(GlobalSize(h), 40u + 1024u);
    b = static_cast<uint8_t *>(GlobalLock(h));
    EXPECT_EQ(b[14], 8);
    EXPECT_EQ(b[40], 255);          // grey 0 shows white
    EXPECT_EQ(b[40 + 255 * 4], 0);  // 255 shows black
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(Rastio, ShrinkKeepsThePictureInPlace) {
    Form f(400, 200, 400);
    // The block covers a quarter of the width and of the height. At factor 0.5 it shrinks to
    // columns 0 to 49 and rows 0 to 24, so (10, 10) is well inside it and (150, 80) far outside.
    f.fill(Rect(0, 0, 99, 49)); // top-left quarter black
    Pict p(f);
    Pict s;
    ASSERT_EQ(MakeShrinkImageFromPict(&p.pi, &s.pi, 0.5, 1), 1);
    EXPECT_EQ(s.pi.nWidth, 200);
    EXPECT_EQ(s.pi.nHeight, 100);
    // The resolution shrinks with the pixels, 400 * 0.5 = 200, so the picture keeps its physical
    // size.
    EXPECT_EQ(s.pi.nDpi, 200);
    // The shrunken picture is read as one byte per pixel, with the row flipped as in Pict::at.
    // Pict::at itself would report only zero or nonzero and lose the level.
    auto grey = [&](int x, int y) { return s.pi.pBits[size_t(s.pi.nHeight - 1 - y) * size_t(s.pi.nBytesPerRow) + size_t(x)]; };
    EXPECT_GT(grey(10, 10), 200); // dark: ink
    EXPECT_EQ(grey(150, 80), 0);  // white
    // A factor above 1 would enlarge, and the call must refuse it.
    EXPECT_LT(MakeShrinkImageFromPict(&p.pi, &s.pi, 1.5, 1), 0);
}

TEST(Rastio, NoiseReductionRemovesSpecksAndKeepsLines) {
    Form f(300, 200, 300);
    f.hline(10, 290, 100, synthetic::LineStyle{2});
    f.setPixel(50, 50);
    // The second speck is 2 by 2 pixels, as Rect includes both corners, so removing single pixels
    // alone does not pass. The point checked on the line, (200, 100), lies away from its ends.
    f.fill(Rect(150, 30, 151, 31));
    Pict p(f);
    RIAutoNoiseReduction(&p.pi);
    EXPECT_EQ(p.at(50, 50), 0);
    EXPECT_EQ(p.at(150, 30), 0);
    EXPECT_EQ(p.at(200, 100), 1);
    EXPECT_EQ(p.pi.nWidth, 300);
}

TEST(Rastio, OperationsRefuseAnEmptyDescriptor) {
    // A bare descriptor is used without the Pict wrapper, so the test clears it itself at the end.
    // It has no pixels, and each operation must return a negative code; clearing it is still a
    // success.
    CPictInfo pi;
    InitCPictInfo(&pi);
    EXPECT_LT(Make90DegreeRotatedImage(&pi), 0);
    EXPECT_LT(Make180DegreeRotatedImage(&pi), 0);
    EXPECT_LT(RISimpleRotation(&pi, 1.0), 0);
    EXPECT_LT(SaveImageFileProc(&pi), 0);
    HGLOBAL h = nullptr;
    EXPECT_LT(ConvertCPictToDIB(&pi, &h), 0);
    EXPECT_EQ(ClearCPictInfo(&pi), 1);
}

// The descriptor's byte rows against Leptonica's own pixel reader: word
// order, row order and grey polarity all in one.
TEST(Rastio, LeptonicaSeesTheSamePixels) {
    // 77 pixels take two full 32-bit words and 13 bits of a third. Leptonica keeps its rows in
    // words with the leftmost pixel in the highest bit, so on a little-endian host an error in
    // byte order moves pixels within a word.
    const Form f = Random(77, 13, 5);
    Pict p(f);
    PIX *pix = PixFromPict(&p.pi);
    ASSERT_NE(pix, nullptr);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 77; ++x) {
            l_uint32 v = 0;
            pixGetPixel(pix, x, y, &v);
            ASSERT_EQ(int(v), f.pixel(x, y) ? 1 : 0) << x << "," << y;
        }
    Pict back;
    // The way back has to restore the bottom-up rows, otherwise the form would come out upside
    // down. The PIX belongs to the caller, so it is destroyed here after the copy is made.
    ASSERT_EQ(PictFromPix(pix, &back.pi), 1);
    EXPECT_TRUE(imagetest::SamePixels(back.toForm(), f));
    pixDestroy(&pix);

    Pict g;
    ASSERT_EQ(MakeGrayScaleDataFromBinData(&p.pi, &g.pi), 1);
    // pixDestroy has set pix to null, so the variable can be used again. In grey the two sides
    // disagree on polarity: the descriptor's 255 for ink has to become 0 in the PIX, and the other
    // way round on the return.
    pix = PixFromPict(&g.pi);
    for (int x = 0; x < 77; ++x) {
        l_uint32 v = 0;
        pixGetPixel(pix, x, 0, &v);
        EXPECT_EQ(v, f.pixel(x, 0) ? 0u : 255u); // Leptonica: 0 black, 255 white
    }
    Pict gb;
    ASSERT_EQ(PictFromPix(pix, &gb.pi), 1);
    EXPECT_EQ(gb.pi.nBitCount, 8);
    EXPECT_TRUE(imagetest::SamePixels(gb.toForm(), f));
    pixDestroy(&pix);
}

TEST(Rastio, ColourFilesBecomeBilevelByDarkness) {
    testsupport::TempDir dir;
    // 3 x 2 pixels: dark red, white, black / light yellow, dark blue, grey 100.
    const uint8_t rgb[2][3][3] = {{{120, 0, 0}, {255, 255, 255}, {0, 0, 0}},
                                  {{250, 250, 200}, {0, 0, 90}, {100, 100, 100}}};
    // Expected ink. The dark samples have no channel above 120 and the light ones none below 200,
    // so the test separates clearly dark from clearly light and does not fix the exact threshold.
    const bool ink[2][3] = {{true, false, true}, {false, true, true}};
    imagetest::Bytes b;
    // Three pixels of 3 bytes make 9, padded to 12. At 24 bits there is no palette, so the pixels
    // start at 14 + 40 = 54.
    const uint32_t rowBytes = 12, off = 54;
    b.u8('B').u8('M').u32(off + rowBytes * 2).u32(0).u32(off);
    b.u32(40).u32(3).u32(2).u16(1).u16(24).u32(0).u32(rowBytes * 2).u32(11811).u32(11811).u32(0).u32(0);
    // The BMP stores the bottom row first and each pixel as blue, green, red, hence the downward
    // loop and the reversed channels.
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 3; ++x)
            b.u8(rgb[y][x][2]).u8(rgb[y][x][1]).u8(rgb[y][x][0]);
        b.zeros(3);
    }
    testsupport::WriteBytes(dir.file("c.bmp"), b.v);

    // The same pixels as a TIFF need no rearranging: libtiff takes the rows top first and the
    // samples in red, green, blue order.
    TIFF *t = TIFFOpen(dir.file("c.tif").c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 3u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    for (int y = 0; y < 2; ++y)
        TIFFWriteScanline(t, const_cast<uint8_t *>(&rgb[y][0][0]), uint32_t(y), 0);
    TIFFClose(t);

    for (const char *name : {"c.bmp", "c.tif"}) {
        Pict q;
        ASSERT_EQ(Load(q, dir.file(name), PICT_LOAD_BILEVEL), 1) << name;
        EXPECT_EQ(q.pi.nBitCount, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(q.at(x, y), ink[y][x] ? 1 : 0) << name << " " << x << "," << y;
        ASSERT_EQ(Load(q, dir.file(name), PICT_LOAD_ASIS), 1) << name;
        EXPECT_EQ(q.pi.nBitCount, 8); // colour is kept as grey levels
        EXPECT_EQ(q.at(1, 0), 0);     // white is 0
    }
}

// ---------------------------------------------------------------------------
// Hostile and unusual TIFF layouts

TEST(RastioTiff, HostileLayoutsGiveTheImageErrorWithoutLargeAllocations) {
    using imagetest::kAtData;
    using imagetest::TiffEntry;
    testsupport::TempDir dir;
    // Every file carries just these 64 bytes of data, so the sizes its directory claims are not
    // backed by content.
    const std::vector<uint8_t> data(64, 0x55);
    // width, height, bits, samples, photometric, and then strips or tiles.
    auto layout = [](uint32_t w, uint32_t h, uint32_t bps, uint32_t spp, uint32_t photometric,
                     uint32_t compression = 1) {
        // Entries are listed by ascending tag, and the two helpers below append only higher ones,
        // which keeps the directory in order. Type 4 is a 32-bit value and type 3 a 16-bit one, so
        // sizes can be huge while bits and samples stay below 65536.
        return std::vector<TiffEntry>{{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, bps}, {259, 3, 1, compression},
                                      {262, 3, 1, photometric}};
    };
    // Completes the directory with a single strip of the given number of rows, located at the data
    // and declared 64 bytes long.
    auto strips = [](std::vector<TiffEntry> e, uint32_t spp, uint32_t rows) {
        e.push_back({273, 4, 1, kAtData});
        e.push_back({277, 3, 1, spp});
        e.push_back({278, 4, 1, rows});
        e.push_back({279, 4, 1, 64});
        return e;
    };
    // The tiled counterpart: one tile of tw by th pixels, also located at the data.
    auto tiles = [](std::vector<TiffEntry> e, uint32_t spp, uint32_t tw, uint32_t th) {
        e.push_back({277, 3, 1, spp});
        e.push_back({322, 4, 1, tw});
        e.push_back({323, 4, 1, th});
        e.push_back({324, 4, 1, kAtData});
        e.push_back({325, 4, 1, 64});
        return e;
    };
    struct Case {
        const char *name;
        std::vector<TiffEntry> entries;
    };
    // The first case multiplies to 50689 * 65025 = 3296052225, beyond a signed 32-bit integer. The
    // bi-level tile would take 2^36 bits, or 8 GB, and the RGB tile 3 * 2^32 bytes. The grey strip
    // needs 32768 * 32767 * 2 = 2147418112 bytes, just under 2^31, so a check for signed overflow
    // alone would let it through.
    const std::vector<Case> cases = {
        {"bits and samples whose product overflows", strips(layout(16, 16, 50689, 65025, 1), 65025, 16)},
        {"huge samples per pixel of RGB", strips(layout(64, 64, 8, 65025, 2), 65025, 64)},
        {"five samples of RGB", strips(layout(64, 64, 8, 5, 2), 5, 64)},
        {"three bits per sample", strips(layout(16, 16, 3, 1, 1), 1, 16)},
        {"32 bits per sample", strips(layout(16, 16, 32, 1, 1), 1, 16)},
        {"CIE L*a*b*", strips(layout(16, 16, 8, 3, 8), 3, 16)},
        {"palette of 16-bit samples", strips(layout(16, 16, 16, 1, 3), 1, 16)},
        {"a codec that does not exist", strips(layout(16, 16, 8, 1, 1, 50000), 1, 16)},
        {"huge grey tiles", tiles(layout(16, 16, 8, 1, 1), 1, 0x7FFF0, 0x7FFF0)},
        {"huge bi-level tiles", tiles(layout(16, 16, 1, 1, 0), 1, 0x40000, 0x40000)},
        {"huge RGB tiles", tiles(layout(64, 64, 8, 3, 2), 3, 0x10000, 0x10000)},
        {"tiles not a multiple of 16", tiles(layout(16, 16, 8, 1, 1), 1, 17, 16)},
        {"one strip of 8 GB of RGBA", strips(layout(32767, 32767, 16, 4, 2), 4, 32767)},
        {"one strip of 2 GB of grey", strips(layout(32768, 32767, 16, 1, 1), 1, 32767)},
        {"wider than any working image", strips(layout(32769, 16, 1, 1, 0), 1, 16)},
    };
    // Created before the first file is read, so the growth checked after the loop covers all cases
    // and load modes together.
    const testsupport::PeakMemory peak;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("hostile.tif");
        testsupport::WriteBytes(path, imagetest::MakeTiff(c.entries, data));
        // Each mode gets a fresh descriptor, so a null pBits at the end shows that this load left
        // no picture behind.
        for (int mode : {PICT_LOAD_ASIS, PICT_LOAD_GRAY, PICT_LOAD_BILEVEL}) {
            Pict q;
            q.setFile(path);
            // The answer is not checked, because some of these files may still be recognised as
            // TIFF; it is the load that must refuse them.
            LookImageInfo(&q.pi);
            EXPECT_LT(LoadImageFileProc(&q.pi, mode, 0), 0) << mode;
            EXPECT_EQ(q.pi.pBits, nullptr);
        }
        // get_header_tif is another way into the same file and reports failure by a nonzero
        // result, not a negative one.
        int16_t w = 0, h = 0;
        EXPECT_NE(get_header_tif(path.c_str(), &w, &h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr),
                  0);
    }
    // The limit is 100 MB, far below the gigabytes some headers ask for. Where the measurement is
    // not available, only the return codes are tested.
    if (peak.available()) {
        EXPECT_LT(peak.growth(), 100ll << 20);
    }
}

TEST(RastioTiff, GreyAndBilevelLayoutsAreReadRowByRow) {
    // Other programs' layouts read through the scanline and tile interfaces:
    // every depth, both polarities, strips and tiles.
    testsupport::TempDir dir;
    // 45 by 37 is no multiple of the tile size 16 or the strip height 5, so the last tiles and the
    // last strip are only partly filled.
    const Form form = Random(45, 37, 7);
    struct Case {
        uint16_t bps;
        uint16_t photometric;
        bool tiled;
    } cases[] = {{1, PHOTOMETRIC_MINISWHITE, true}, {1, PHOTOMETRIC_MINISBLACK, true},
                 {2, PHOTOMETRIC_MINISBLACK, false}, {4, PHOTOMETRIC_MINISWHITE, true},
                 {8, PHOTOMETRIC_MINISWHITE, true},  {16, PHOTOMETRIC_MINISBLACK, false},
                 {16, PHOTOMETRIC_MINISWHITE, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bps << " bits, photometric " << c.photometric
                                        << (c.tiled ? ", tiled" : ", strips"));
        const std::string path = dir.file("grey.tif");
        TIFF *t = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(t, nullptr);
        const uint32_t w = uint32_t(form.width()), h = uint32_t(form.height());
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bps);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_DEFLATE));
        // The largest sample value: 1, 3, 15, 255 or 65535 for 1, 2, 4, 8 or 16 bits.
        const unsigned max = (1u << c.bps) - 1;
        // Ink at full strength, white as the photometric interpretation says.
        auto sample = [&](uint32_t x, uint32_t y) {
            // Partly filled tiles ask for samples beyond the picture. The bounds are tested first,
            // so form.pixel is not called there and the filler is white.
            const bool ink = x < w && y < h && form.pixel(int(x), int(y));
            // The comparison covers both polarities: with min-is-white, ink gives max and white 0;
            // with min-is-black, ink gives 0 and white max.
            return ink == (c.photometric == PHOTOMETRIC_MINISWHITE) ? max : 0u;
        };
        // Packs n samples of image row y, starting at column x0, into a row that must be zeroed
        // beforehand, because samples below 16 bits are merged in with OR.
        auto pack = [&](uint8_t *row, uint32_t x0, uint32_t y, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) {
                const unsigned v = sample(x0 + i, y);
                // Samples of 16 bits go in the host's byte order, which is what libtiff expects
                // from the caller.
                if (c.bps == 16) {
                    const uint16_t s = uint16_t(v);
                    std::memcpy(row + 2 * i, &s, 2);
                } else {
                    const size_t bit = size_t(i) * c.bps;
                    // Samples fill each byte from the high end. At 4 bits, sample 1 starts at bit
                    // 4 and is shifted by 8 - 4 - 4 = 0 into the low half; at 2 bits it is shifted
                    // by 8 - 2 - 2 = 4.
                    row[bit >> 3] |= uint8_t(v << (8 - c.bps - (bit & 7)));
                }
            }
        };
        if (c.tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
            // Bytes in one 16-pixel row of a tile: 2 at 1 bit, 32 at 16 bits.
            const size_t tileRow = size_t(16) * c.bps / 8;
            for (uint32_t y0 = 0; y0 < h; y0 += 16)
                for (uint32_t x0 = 0; x0 < w; x0 += 16) {
                    // The tile size can only be asked for once the tile dimensions are set.
                    // libtiff wants whole tiles even at the edges, so rows past the picture's end
                    // are packed as white as well.
                    std::vector<uint8_t> tile(size_t(TIFFTileSize(t)), 0);
                    for (uint32_t r = 0; r < 16; ++r)
                        pack(tile.data() + r * tileRow, x0, y0 + r, 16);
                    ASSERT_GE(TIFFWriteTile(t, tile.data(), x0, y0, 0, 0), 0);
                }
        } else {
            // 37 rows in strips of 5 make eight strips, the last with 2 rows.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 5u);
            for (uint32_t y = 0; y < h; ++y) {
                std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)), 0);
                pack(row.data(), 0, y, w);
                ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
            }
        }
        TIFFClose(t);
        Pict q;
        // Full-strength samples leave no doubt about any threshold, so both load modes must give
        // back the drawn form exactly.
        ASSERT_EQ(Load(q, path, PICT_LOAD_BILEVEL), 1);
        EXPECT_TRUE(imagetest::SamePixels(q.toForm(), form));
        ASSERT_EQ(Load(q, path, PICT_LOAD_GRAY), 1);
        EXPECT_EQ(q.pi.nBitCount, 8);
        EXPECT_TRUE(imagetest::SamePixels(q.toForm(), form));
    }
}

// The grey copy of a bi-level image packs back to the very same bits, at
// widths around the word and byte edges; one pixel of any other grey value
// refuses the whole image, as a real grey scan must keep its levels.
TEST(Rastio, GreyCopyOfABilevelImagePacksBackToItsBits) {
    for (int width : {1, 7, 8, 9, 31, 32, 33, 77}) {
        SCOPED_TRACE(width);
        const Form f = Random(width, 11, width);
        Pict p(f);
        Pict g;
        ASSERT_EQ(MakeGrayScaleDataFromBinData(&p.pi, &g.pi), 1);
        // The returned PIX is a new object that the test destroys; null stands for refusal.
        PIX *pix = BilevelPixFromGrey(&g.pi);
        ASSERT_NE(pix, nullptr);
        EXPECT_EQ(pixGetDepth(pix), 1);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < width; ++x) {
                l_uint32 v = 0;
                pixGetPixel(pix, x, y, &v);
                ASSERT_EQ(int(v), f.pixel(x, y) ? 1 : 0) << x << "," << y;
            }
        pixDestroy(&pix);
        // 128 is neither of the two values a widened bi-level image holds. It goes into the last
        // pixel of the middle row, so a check that stops at the last whole byte or word would miss
        // it at widths such as 9 or 33.
        g.pi.pBits[size_t(5) * size_t(g.pi.nBytesPerRow) + size_t(width - 1)] = 128;
        EXPECT_EQ(BilevelPixFromGrey(&g.pi), nullptr);
    }
    Pict p(CornerMarked(20, 5));
    EXPECT_EQ(BilevelPixFromGrey(&p.pi), nullptr); // not a grey image
}

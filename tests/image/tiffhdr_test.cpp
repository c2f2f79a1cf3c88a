// The TIFF header reader and its row reader.
#include "image_test_support.h"
#include "platform/imaging/rastio.h"
#include "platform/imaging/tiffhdr.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

using synthetic::Form;
using synthetic::Rect;


// Writes small TIFFs to a temporary directory and reads them back, through get_header_tif for
// geometry and storage details and through read_rows_tif for the pixels. Both return 0 on success.
// The header call reports how the file stores black, while the row call evens that out, so one
// expected picture serves both files. The second test feeds in a bad directory offset, a missing
// file and an 8-bit image, which must give non-zero.
TEST(TiffHeader, GivesGeometryOffsetAndInvertFlag) {
    testsupport::TempDir dir;
    Form f(77, 40);
    f.fill(Rect(0, 0, 6, 3));
    imagetest::WriteTiffDirect(dir.file("w.tif"), {f}, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, COMPRESSION_NONE,
                               RESUNIT_INCH, 400);
    imagetest::WriteTiffDirect(dir.file("b.tif"), {f}, PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB,
                               COMPRESSION_CCITTFAX4, RESUNIT_INCH, 400);
    // invert starts at -1, which neither file yields, so a reader that left it unset would fail
    // the check for 0.
    int16_t w = 0, h = 0, bps = 0, comp = 0, photo = 0, fill = 0, invert = -1;
    int32_t offset = 0, strips = 0, xdpi = 0, ydpi = 0;
    ASSERT_EQ(get_header_tif(dir.file("w.tif").c_str(), &w, &h, &bps, &comp, &photo, &offset, &strips, &fill,
                             &xdpi, &ydpi, &invert), 0);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(bps, 1);
    EXPECT_EQ(comp, COMPRESSION_NONE);
    EXPECT_EQ(strips, 6); // rows in strips of 7
    EXPECT_GT(offset, 0);
    EXPECT_EQ(xdpi, 400);
    EXPECT_EQ(invert, 0);
    // Outputs the caller does not want may be null; the others must still be filled in.
    ASSERT_EQ(get_header_tif(dir.file("b.tif").c_str(), &w, &h, nullptr, &comp, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, &invert), 0);
    EXPECT_EQ(comp, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(invert, 1);

    // Rows come back top first with 1 = black, whatever was stored.
    for (const char *name : {"w.tif", "b.tif"}) {
        const int bpr = 12;
        // A 77-pixel row needs 10 bytes but the stride is 12. The 0xAA filler would show as stray
        // ink if the reader left pixels 77 to 95 unwritten instead of white.
        std::vector<uint8_t> rows(size_t(bpr) * 40, 0xAA);
        ASSERT_EQ(read_rows_tif(dir.file(name).c_str(), rows.data(), bpr, 40), 0) << name;
        Form back(96, 40);
        for (int y = 0; y < 40; ++y)
            std::memcpy(back.data() + size_t(y) * size_t(back.bytesPerRow()), rows.data() + size_t(y) * bpr, size_t(bpr));
        Form expect(96, 40);
        expect.fill(Rect(0, 0, 6, 3));
        EXPECT_TRUE(imagetest::SamePixels(back, expect)) << name;
    }
}

TEST(TiffHeader, RefusesWhatItCannotRead) {
    testsupport::TempDir dir;
    // The byte order mark and the 42 are valid, but the directory offset is 0x7FFFFFFF in a file
    // of 8 bytes.
    testsupport::WriteBytes(dir.file("x.tif"), {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_NE(get_header_tif(dir.file("x.tif").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(get_header_tif(dir.file("none.tif").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // A grey TIFF is not bi-level.
    TIFF *t = TIFFOpen(dir.file("g.tif").c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    uint8_t row[4] = {};
    TIFFWriteScanline(t, row, 0, 0);
    // Closing writes out the directory, which the reads below depend on.
    TIFFClose(t);
    EXPECT_NE(get_header_tif(dir.file("g.tif").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    std::vector<uint8_t> rows(8);
    EXPECT_NE(read_rows_tif(dir.file("g.tif").c_str(), rows.data(), 2, 1), 0);
}

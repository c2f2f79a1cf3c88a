// Whether a field rectangle looks like a ruled box in the displayed image.
#include "image_test_support.h"
#include "model/image/box_test.h"
#include "model/image/work_image.h"

#include <gtest/gtest.h>

using imagetest::Pict;
using synthetic::Form;
using synthetic::LineStyle;
using synthetic::Rect;

namespace {

// The fixture sets the global resolution to 300 to match the forms' 300 and puts it back to 0
// afterwards, so the value does not leak into later tests.
class BoxTest : public ::testing::Test {
protected:
    BoxTest() { g_wImageDpi = 300; }
    ~BoxTest() override { g_wImageDpi = 0; }

    // A 20 x 8 mm box with 0.3 mm lines at (100, 100); rc is its outline.
    Form drawBox(double skew = 0, int topGapPercent = 0) {
        // At 300 dpi 20 mm is about 236 pixels and 8 mm about 94, so rc runs from (100, 100) to
        // (336, 194).
        Form f(600, 300, 300);
        const int w = f.mm(20), h = f.mm(8), t = f.mm(0.3);
        rc = Rect(100, 100, 100 + w, 100 + h);
        if (skew != 0)
            f.setSkew(skew, 100 + w / 2, 100 + h / 2);
        // A skew set on the form applies to what is drawn after it, so it has to come before the
        // box; rc itself stays upright.
        f.box(Rect(100, 100, 100 + w + t - 1, 100 + h + t - 1), LineStyle{t});
        if (topGapPercent > 0) {
            // With w = 236, 8 percent gives a gap of 18 pixels and 15 percent one of 35. The gap
            // starts a third of the way along, which leaves both corners inked.
            const int gap = w * topGapPercent / 100;
            f.setSkew(0);
            f.fill(Rect(100 + w / 3, 95, 100 + w / 3 + gap - 1, 100 + t + 5), false);
        }
        return f;
    }
    int judge(const Form &f, RECT r) {
        Pict p(f);
        return IsFieldBox(&p.pi, r);
    }
    // Puts the same picture to the test as a grey copy. The conversion is checked with EXPECT
    // because ASSERT needs a function that returns void.
    int judgeGrey(const Form &f, RECT r) {
        Pict p(f), g;
        EXPECT_EQ(MakeGrayScaleDataFromBinData(&p.pi, &g.pi), 1);
        return IsFieldBox(&g.pi, r);
    }
    // Written by drawBox, so a test draws first and reads rc afterwards; it is all zero until
    // then.
    RECT rc{};
};

} // namespace

TEST_F(BoxTest, CleanAndSlightlySkewedBoxesAreBoxes) {
    const Form clean = drawBox();
    EXPECT_EQ(judge(clean, rc), 1);
    EXPECT_EQ(judgeGrey(clean, rc), 1);
    // Over 236 pixels, 1.5 degrees moves one end of a horizontal line about 6 pixels against the
    // other.
    const Form skewed = drawBox(1.5);
    EXPECT_EQ(judge(skewed, rc), 1);
    EXPECT_EQ(judgeGrey(skewed, rc), 1);
}

TEST_F(BoxTest, BreaksInALineCountAgainstTenPercent) {
    const Form small = drawBox(0, 8);
    EXPECT_EQ(judge(small, rc), 1);
    EXPECT_EQ(judgeGrey(small, rc), 1);
    const Form large = drawBox(0, 15);
    EXPECT_EQ(judge(large, rc), 0);
    EXPECT_EQ(judgeGrey(large, rc), 0);
}

TEST_F(BoxTest, InkInsideDecides) {
    Form solid(600, 300, 300);
    // The four outline edges are fully inked here, but so is the inside, and that alone must turn
    // the answer to 0.
    solid.fill(Rect(100, 100, 336, 194));
    EXPECT_EQ(judge(solid, Rect(100, 100, 336, 194)), 0);
    EXPECT_EQ(judgeGrey(solid, Rect(100, 100, 336, 194)), 0);

    Form text = drawBox();
    // The 8-pixel inset keeps the writing off the ruled lines.
    text.text(Rect(rc.left + 8, rc.top + 8, rc.right - 8, rc.bottom - 8), 30);
    EXPECT_EQ(judge(text, rc), 1);

    Form empty(600, 300, 300);
    EXPECT_EQ(judge(empty, Rect(100, 100, 336, 194)), 0);
}

TEST_F(BoxTest, BandsAreClippedToTheImage) {
    // A box whose bottom line is the last row, and one on the right edge.
    Form f(300, 120, 300);
    f.box(Rect(20, 30, 250, 119), LineStyle{3});
    EXPECT_EQ(judge(f, Rect(20, 30, 250, 119)), 1);
    EXPECT_EQ(judgeGrey(f, Rect(20, 30, 250, 119)), 1);
    Form g(300, 120, 300);
    g.box(Rect(100, 10, 299, 100), LineStyle{3});
    EXPECT_EQ(judge(g, Rect(100, 10, 299, 100)), 1);
    // Reaching past the image is judged on the part inside, never read beyond it.
    EXPECT_EQ(judge(g, Rect(100, 10, 420, 100)), 0);
    // The right and bottom edges match drawn lines, but the left and top ones lie outside the
    // image, and the real lines at 100 and 10 fall inside the rectangle.
    EXPECT_EQ(judge(g, Rect(-50, -40, 299, 100)), 0);
}

TEST_F(BoxTest, DegenerateRectanglesAreNoBoxes) {
    const Form f = drawBox();
    // In turn: no width, no height, left and right exchanged, wholly past the 600 x 300 image,
    // wholly before it.
    for (RECT r : {Rect(100, 100, 100, 194), Rect(100, 100, 336, 100), Rect(336, 100, 100, 194),
                   Rect(5000, 5000, 5100, 5100), Rect(-300, -300, -10, -10)})
        EXPECT_EQ(judge(f, r), 0) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(IsFieldBox(nullptr, rc), 0);
    CPictInfo none;
    InitCPictInfo(&none);
    EXPECT_EQ(IsFieldBox(&none, rc), 0);
}

TEST(BoxCounting, HelpersCountOnWholeBytesWithMasks) {
    EXPECT_EQ(CountZeroBits(0x00), 8);
    EXPECT_EQ(CountZeroBits(0xF0), 4);
    EXPECT_EQ(CountOneBits(0x81), 2);
    // Two rows of 3 bytes: ink at columns 3, 9..12 and 23.
    const uint8_t rows[6] = {0x10, 0x78, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(CountInkPixels(rows, Rect(0, 0, 23, 1), 3), 6);
    // Both end columns of a rectangle count. Columns 4..22 lose the ink at 3 and 23, which leaves
    // 4 of the 6 pixels.
    EXPECT_EQ(CountInkPixels(rows, Rect(4, 0, 22, 1), 3), 4);
    EXPECT_EQ(CountInkPixels(rows, Rect(9, 0, 10, 0), 3), 2);
    // Columns 9..12 all hold ink; 8..13 has two white columns.
    EXPECT_EQ(CountWhiteColumns(rows, Rect(9, 0, 12, 1), 3, 0), 1);
    // The last argument is the number of white columns allowed, equality included: columns 8 and
    // 13 are white, so 1 is refused and 2 passes.
    EXPECT_EQ(CountWhiteColumns(rows, Rect(8, 0, 13, 1), 3, 1), 0);
    EXPECT_EQ(CountWhiteColumns(rows, Rect(8, 0, 13, 1), 3, 2), 1);
    EXPECT_EQ(CountWhiteRows(rows, Rect(0, 0, 23, 1), 3, 0), 0);
    EXPECT_EQ(CountWhiteRows(rows, Rect(0, 0, 23, 1), 3, 1), 1);
    // Two rows of four pixels. Columns 0 and 2 are white, and row 0 is white within columns 2..3
    // because its ink sits at column 1.
    const uint8_t grey[8] = {0, 9, 0, 0, 0, 0, 0, 200};
    EXPECT_EQ(CountInkPixels8(grey, Rect(0, 0, 3, 1), 4), 2);
    EXPECT_EQ(CountWhiteColumns8(grey, Rect(0, 0, 3, 1), 4, 1), 0);
    EXPECT_EQ(CountWhiteColumns8(grey, Rect(0, 0, 3, 1), 4, 2), 1);
    EXPECT_EQ(CountWhiteRows8(grey, Rect(2, 0, 3, 1), 4, 0), 0);
}

// The bit counts over whole words agree with the byte-a-pixel forms on rows
// wide enough for the eight-byte steps, at every kind of band edge.
TEST(BoxCounting, WordStepsAgreeWithThePixelForms) {
    const int bpr = 40, h = 9;
    std::vector<uint8_t> bits(size_t(bpr) * h), grey(size_t(bpr) * 8 * h, 0);
    uint32_t seed = 12345;
    for (size_t i = 0; i < bits.size(); ++i) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same picture on
        // each run.
        seed = seed * 1103515245u + 12345u;
        // Sparse ink, and whole white or black stretches for the early exits.
        const uint8_t v = uint8_t(seed >> 24);
        // Rows 1, 4 and 7 are white. In rows 2, 5 and 8 the shift by 5 leaves only the low three
        // bits, so ink can fall only in the last three pixels of a byte.
        bits[i] = (i / bpr) % 3 == 1 ? 0 : (i / bpr) % 3 == 2 ? uint8_t(v & (v >> 3) & (v >> 5)) : v;
    }
    // Row 4 is otherwise white; this byte covers columns 160..167, exactly the one-row band in the
    // list below.
    bits[size_t(4 * bpr + 20)] = 0xFF;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < bpr * 8; ++x)
            grey[size_t(y) * bpr * 8 + size_t(x)] = (bits[size_t(y) * bpr + size_t(x / 8)] >> (7 - x % 8)) & 1 ? 200 : 0;
    // Edges are inclusive: 9..10 stays inside one byte, 7..8 straddles two, 8..71 is exactly eight
    // whole bytes, and 15..88 is nine whole bytes with one loose pixel at each end.
    const RECT bands[] = {Rect(0, 0, 319, 8), Rect(3, 1, 300, 7),  Rect(9, 0, 10, 8),   Rect(7, 2, 8, 2),
                          Rect(8, 0, 71, 8),  Rect(15, 3, 88, 5),  Rect(17, 0, 163, 8), Rect(160, 4, 167, 4),
                          Rect(1, 1, 318, 1), Rect(64, 2, 255, 6)};
    for (const RECT &b : bands) {
        SCOPED_TRACE(testing::Message() << b.left << "," << b.top << "," << b.right << "," << b.bottom);
        EXPECT_EQ(CountInkPixels(bits.data(), b, bpr), CountInkPixels8(grey.data(), b, bpr * 8));
        for (int allowance : {0, 1, 3, 40, 200}) {
            EXPECT_EQ(CountWhiteColumns(bits.data(), b, bpr, allowance),
                      CountWhiteColumns8(grey.data(), b, bpr * 8, allowance));
            EXPECT_EQ(CountWhiteRows(bits.data(), b, bpr, allowance),
                      CountWhiteRows8(grey.data(), b, bpr * 8, allowance));
        }
    }
}

// The synthetic form drawer must put ink exactly where the rectangles it
// returns say, or every analysis test built on it would check the wrong thing.
#include "support/synthetic_form.h"

#include <gtest/gtest.h>

using synthetic::Form;
using synthetic::Rect;

namespace {

// Every pixel of `r` white.
bool AllWhite(const Form &f, const RECT &r) { return f.blackCount(r) == 0; }
// The one-pixel ring just outside `r` wholly black.
bool RingBlack(const Form &f, const RECT &r) {
    const RECT ring = Rect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    return f.blackCount(ring) - f.blackCount(r) == 2L * (synthetic::Width(ring) + synthetic::Height(ring)) - 4;
}

TEST(SyntheticForm, LayoutMatchesTheWorkingImage) {
    Form f(1700, 100, 200);
    EXPECT_EQ(f.bytesPerRow(), 214); // 1712 pixels: padded to 16 bits
    EXPECT_EQ(f.rows().size(), size_t(214 * 100));
    f.setPixel(0, 0);
    f.setPixel(9, 1);
    EXPECT_EQ(f.rows()[0], 0x80);
    EXPECT_EQ(f.rows()[214 + 1], 0x40);
    f.setPixel(5000, 5); // outside: ignored
    EXPECT_EQ(f.blackCount(), 2);

    Form a4 = Form::A4(300);
    EXPECT_EQ(a4.width() % 32, 0);
    EXPECT_GE(a4.width(), 2480);
    EXPECT_EQ(a4.height(), 3508);
    EXPECT_EQ(a4.mm(1), 12);
    EXPECT_EQ(Form::A4(600).mm(1), 24);
}

TEST(SyntheticForm, BoxesCombsAndTablesReturnTheirWhiteCells) {
    Form f(1200, 900, 300);
    auto box = f.box(Rect(10, 10, 109, 59), {3});
    EXPECT_EQ(box.inner, Rect(13, 13, 106, 56));
    EXPECT_TRUE(AllWhite(f, box.inner));
    EXPECT_TRUE(RingBlack(f, box.inner));

    auto comb = f.comb(200, 10, 40, 60, 8);
    ASSERT_EQ(comb.cells.size(), 8u);
    for (const RECT &c : comb.cells) {
        EXPECT_EQ(synthetic::Width(c), 40);
        EXPECT_EQ(synthetic::Height(c), 60);
        EXPECT_TRUE(AllWhite(f, c));
        EXPECT_TRUE(RingBlack(f, c));
    }
    EXPECT_EQ(comb.outer.left, 200);
    EXPECT_EQ(comb.outer.right, comb.cells.back().right + f.mm(0.3));

    auto table = f.table(100, 300, {50, 80, 60}, {30, 30, 30, 30});
    EXPECT_EQ(table.rows, 4);
    EXPECT_EQ(table.cols, 3);
    EXPECT_EQ(synthetic::Width(table.cell(2, 1)), 80);
    for (const RECT &c : table.cells) {
        EXPECT_TRUE(AllWhite(f, c));
        EXPECT_TRUE(RingBlack(f, c));
    }
}

TEST(SyntheticForm, DottedAndTickSeparatorsLeaveTheDigitsOpen) {
    Form f(1200, 400, 300);
    auto dotted = f.comb(20, 20, 100, 80, 6, {synthetic::Separator::Dotted});
    // The white between digits is connected: dots with gaps, no solid line.
    const RECT between = Rect(dotted.cells[0].right + 1, dotted.inner.top, dotted.cells[1].left - 1,
                              dotted.inner.bottom);
    const long ink = f.blackCount(between);
    EXPECT_GT(ink, 0);
    EXPECT_LT(ink, synthetic::Width(between) * synthetic::Height(between));
    EXPECT_TRUE(AllWhite(f, Rect(between.left, dotted.inner.top, between.right, dotted.inner.top + f.mm(0.5) - 1)));

    auto ticks = f.comb(20, 200, 100, 80, 4, {synthetic::Separator::Tick});
    const RECT gap = Rect(ticks.cells[0].right + 1, ticks.inner.top, ticks.cells[1].left - 1, ticks.inner.bottom);
    // Ink only in the bottom tick.
    EXPECT_TRUE(AllWhite(f, Rect(gap.left, gap.top, gap.right, gap.bottom - f.mm(1.5))));
    EXPECT_EQ(f.blackCount(gap), long(synthetic::Width(gap)) * f.mm(1.5));
}

TEST(SyntheticForm, BrokenLinesAndSkew) {
    Form f(400, 400, 300);
    f.hline(0, 99, 10, {2, 6, 4}); // 10 dashes of 6 with gaps of 4
    EXPECT_EQ(f.blackCount(Rect(0, 10, 99, 11)), 2 * 60);

    Form skewed(600, 600, 300);
    skewed.setSkew(1.0, 0, 0);
    skewed.hline(0, 499, 100, {2});
    // A clockwise tilt lowers the right end by about 500 * tan(1 deg) = 8.7.
    EXPECT_TRUE(skewed.pixel(2, 100));
    EXPECT_FALSE(skewed.pixel(495, 100));
    EXPECT_TRUE(skewed.pixel(495, 108) || skewed.pixel(495, 109));
    EXPECT_NEAR(double(skewed.blackCount()), 1000.0, 30.0); // no holes, no smear
}

TEST(SyntheticForm, TextInkAndBusyPage) {
    Form f(600, 200, 300);
    f.text(Rect(10, 10, 589, 189), 30, 7);
    const long ink = f.blackCount();
    EXPECT_GT(ink, 580L * 180 / 50);
    EXPECT_LT(ink, 580L * 180 / 2);

    Form page = Form::A4(300);
    auto busy = synthetic::DrawBusyPage(page, 1500);
    EXPECT_GE(busy.cellCount, 1450);
    EXPECT_LE(busy.cellCount, 1600);
    for (const auto &part : busy.parts) {
        EXPECT_LT(part.outer.bottom, page.height());
        EXPECT_LT(part.outer.right, page.width());
    }

    synthetic::GlobalImage image(page);
    ASSERT_NE(image.handle(), nullptr);
    EXPECT_EQ(GlobalSize(image.handle()), page.rows().size());
}

} // namespace

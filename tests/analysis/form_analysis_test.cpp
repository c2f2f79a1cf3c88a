// Form analysis: the dilated copy, the joining of cells split by broken
// lines, the reference rectangles and the candidate clean-up, on synthetic
// forms and on hand-made rings.
#include "analysis_fixture.h"

#include "model/analysis/outline_ring.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>

using analysistest::AnalysedForm;
using synthetic::Form;
using synthetic::Rect;

namespace {

OutLine *Ring(const std::vector<RECT> &rects) {
    OutLine *head = nullptr;
    for (const RECT &r : rects)
        analysis::AppendRect(&head, r);
    return head;
}

struct RingGuard {
    OutLine *head;
    ~RingGuard() { free_outline(&head); }
};

// Inner cells lie within a pixel or two of the white the drawer made
// (the dilation closes one pixel on each side).
bool Near(const RECT &got, const RECT &want, int slack = 2) {
    return std::abs(got.left - want.left) <= slack && std::abs(got.top - want.top) <= slack &&
           std::abs(got.right - want.right) <= slack && std::abs(got.bottom - want.bottom) <= slack;
}

bool AnyNear(const std::vector<RECT> &rects, const RECT &want, int slack = 2) {
    for (const RECT &r : rects)
        if (Near(r, want, slack))
            return true;
    return false;
}

// ---------------------------------------------------------------- dilation

bool Pix(const std::vector<uint8_t> &rows, int bpr, int x, int y) {
    return (rows[size_t(y) * size_t(bpr) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

TEST(ExpandImage, MatchesThreeByThreeDilationWithItsEdgeRules) {
    const int bpr = 6, h = 9, w = bpr * 8;
    std::mt19937 rng(5);
    std::vector<uint8_t> src(size_t(bpr * h));
    for (auto &b : src)
        b = uint8_t(rng() & rng() & rng()); // sparse ink
    std::vector<uint8_t> dst(src.size(), 0xAA);
    ExpandImageBits(src.data(), bpr, Rect(0, 0, w - 1, h - 1), dst.data(), bpr, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool want = false;
            if (y == 0 || y == h - 1) {
                want = false;
            } else if (x == 0 || x == w - 1) {
                want = Pix(src, bpr, x, y);
            } else {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        want = want || Pix(src, bpr, x + dx, y + dy);
            }
            ASSERT_EQ(Pix(dst, bpr, x, y), want) << x << "," << y;
        }
}

// Rows repeated in runs of one to five (as between the rules of a form),
// blank runs among them: a repeated target row is the one above it only
// where its whole 3 x 3 neighbourhood repeats.
TEST(ExpandImage, RunsOfEqualRowsDilateLikeAnyOther) {
    const int bpr = 10, w = bpr * 8;
    std::mt19937 rng(11);
    std::vector<uint8_t> src;
    for (int run = 0; run < 14; ++run) {
        std::vector<uint8_t> row(size_t(bpr), 0);
        if (run % 4 != 3)
            for (auto &b : row)
                b = uint8_t(rng() & rng());
        for (int i = 0, n = 1 + int(rng() % 5); i < n; ++i)
            src.insert(src.end(), row.begin(), row.end());
    }
    const int h = int(src.size()) / bpr;
    std::vector<uint8_t> dst(src.size(), 0xAA);
    ExpandImageBits(src.data(), bpr, Rect(0, 0, w - 1, h - 1), dst.data(), bpr, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool want = false;
            if (y > 0 && y < h - 1 && (x == 0 || x == w - 1))
                want = Pix(src, bpr, x, y);
            else if (y > 0 && y < h - 1)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        want = want || Pix(src, bpr, x + dx, y + dy);
            ASSERT_EQ(Pix(dst, bpr, x, y), want) << x << "," << y;
        }
}

TEST(ExpandImage, CopiesIntoANewBlockAndRefusesBadGeometry) {
    Form f(64, 10, 300);
    f.setPixel(7, 4); // bit 0 of byte 0: spreads into bit 7 of byte 1
    synthetic::GlobalImage img(f);
    HGLOBAL out = ExpandImage(img.handle(), f.bytesPerRow(), f.height());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(GlobalSize(out), f.rows().size());
    const auto *p = static_cast<const uint8_t *>(GlobalLock(out));
    for (int y = 3; y <= 5; ++y) {
        EXPECT_EQ(p[y * 8 + 0], 0x03) << y;
        EXPECT_EQ(p[y * 8 + 1], 0x80) << y;
    }
    EXPECT_EQ(p[2 * 8], 0);
    GlobalUnlock(out);
    GlobalFree(out);

    EXPECT_EQ(ExpandImage(img.handle(), f.bytesPerRow(), f.height() + 1), nullptr); // block too small
    EXPECT_EQ(ExpandImage(nullptr, 8, 10), nullptr);
}

// The analysis dilates as it reads the rows: it needs no dilated block, so
// a block that cannot be had stops only the copy.
TEST(ExpandImage, ACopyThatCannotBeHadIsReportedAndTheAnalysisNeedsNone) {
    Form f(800, 600, 300);
    f.box(Rect(100, 100, 400, 300));
    AnalysedForm a(f);
    a.analyse();
    testsupport::MessageBoxRecorder boxes;
    platform::SetGlobalAllocFailAfter(0);
    EXPECT_EQ(ExpandImage(a.bits, f.bytesPerRow(), f.height()), nullptr);
    ExtractCells(a.bits, f.width(), f.height(), 300, &a.tmpl, &a.outer, &a.inner);
    platform::SetGlobalAllocFailAfter(-1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), QStringLiteral("画像データ拡張用のメモリ領域が確保できません !!"));
    EXPECT_EQ(count_outline(a.inner), 1);
    EXPECT_EQ(count_outline(a.outer), 1);
}

// ---------------------------------------------------------------- whole analysis

TEST(ExtractCells, ImageWithoutRuledLinesGivesEmptyLists) {
    Form f = Form(1200, 900, 300);
    f.text(Rect(100, 100, 1000, 300), 30);
    AnalysedForm a(f);
    a.analyse();
    EXPECT_EQ(count_outline(a.outer), 0);
    EXPECT_EQ(count_outline(a.inner), 0);
    EXPECT_EQ(a.tmpl.nRefRects, 0);
    EXPECT_EQ(a.tmpl.pRefRects, nullptr);
}

TEST(ExtractCells, FindsBoxesCombsAndTables) {
    Form f(2000, 1400, 300);
    const auto box = f.box(Rect(100, 100, 499, 199), {4});
    const auto comb = f.comb(600, 100, f.mm(5), f.mm(7), 8);
    const auto table = f.table(100, 400, {f.mm(20), f.mm(30), f.mm(15)}, {f.mm(6), f.mm(6), f.mm(6), f.mm(6)});
    AnalysedForm a(f);
    a.analyse();
    const auto inner = a.innerRects();
    EXPECT_EQ(inner.size(), 1u + 8u + 12u);
    EXPECT_TRUE(AnyNear(inner, box.inner));
    for (const RECT &c : comb.cells)
        EXPECT_TRUE(AnyNear(inner, c));
    for (const RECT &c : table.cells)
        EXPECT_TRUE(AnyNear(inner, c));
    const auto outer = a.outerRects();
    EXPECT_EQ(outer.size(), 3u);
    EXPECT_TRUE(AnyNear(outer, box.outer));
    EXPECT_TRUE(AnyNear(outer, comb.outer));
    EXPECT_TRUE(AnyNear(outer, table.outer));
    // Every cell lies strictly inside one outer border.
    for (const RECT &c : inner) {
        bool inside = false;
        for (const RECT &o : outer)
            inside = inside || (c.left > o.left && c.top > o.top && c.right < o.right && c.bottom < o.bottom);
        EXPECT_TRUE(inside);
    }
}

TEST(ExtractCells, ThinBrokenAndSlightlySkewedLinesStillClose) {
    Form f(1600, 1000, 300);
    f.box(Rect(100, 100, 599, 219), {1});                // hairline
    f.frame(Rect(700, 100, 1199, 219), {3, 40, 2});       // breaks of 2 pixels
    f.setSkew(0.5, 800, 600);
    f.table(300, 450, {f.mm(25), f.mm(25)}, {f.mm(8), f.mm(8)});
    AnalysedForm a(f);
    a.analyse();
    EXPECT_EQ(count_outline(a.inner), 2 + 4);
    EXPECT_TRUE(AnyNear(a.innerRects(), Rect(101, 101, 598, 218)));
}

TEST(ExtractCells, RefusesAResolutionOfZeroAndAShortBlock) {
    Form f(800, 600, 300);
    f.box(Rect(100, 100, 400, 300));
    AnalysedForm a(f);
    a.analyse();
    ASSERT_EQ(count_outline(a.inner), 1);

    // A resolution of 0 empties the lists without touching the image.
    ExtractCells(a.bits, f.width(), f.height(), 0, &a.tmpl, &a.outer, &a.inner);
    EXPECT_EQ(a.outer, nullptr);
    EXPECT_EQ(a.inner, nullptr);
    // A header promising more rows than the block holds.
    ExtractCells(a.bits, f.width(), f.height() * 2, 300, &a.tmpl, &a.outer, &a.inner);
    EXPECT_EQ(a.inner, nullptr);
    ExtractCells(nullptr, f.width(), f.height(), 300, &a.tmpl, &a.outer, &a.inner);
    EXPECT_EQ(a.inner, nullptr);
}

TEST(ExtractCells, ReadsTheGeometryFromTheWorkingImageHeader) {
    Form f(800, 600, 300);
    f.box(Rect(100, 100, 400, 300));
    AnalysedForm a(f);
    a.analyse();
    HGLOBAL header = GlobalAlloc(GHND, 44);
    auto *h = static_cast<uint8_t *>(GlobalLock(header));
    h[0] = 40;
    h[4] = uint8_t(800 & 0xFF), h[5] = uint8_t(800 >> 8);
    h[8] = uint8_t(600 & 0xFF), h[9] = uint8_t(600 >> 8);
    GlobalUnlock(header);
    OutLine *outer = nullptr, *inner = nullptr;
    ExtractCells(header, a.bits, 300, &a.tmpl, &outer, &inner);
    EXPECT_EQ(count_outline(inner), 1);
    EXPECT_EQ(count_outline(outer), 1);
    free_outline(&outer);
    free_outline(&inner);
    GlobalFree(header);
}

// ---------------------------------------------------------------- joining cells

struct MergeCase {
    const char *name;
    int cells;          // cells in a row, 12 mm wide
    bool dotted;        // separators dotted (else solid)
    int gap;            // white between dots in pixels (0: 0.5 mm); small gaps
                        // close in the dilated copy, so the row comes out split
    int expectedCells;  // after the analysis
};

class MergeRows : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRows, DottedSeparatorsJoinWholeChainsSolidOnesDoNot) {
    const MergeCase c = GetParam();
    Form f(1600, 600, 300);
    synthetic::CombStyle style;
    style.separator = c.dotted ? synthetic::Separator::Dotted : synthetic::Separator::Solid;
    style.gap = c.gap;
    const auto comb = f.comb(100, 100, f.mm(12), f.mm(8), c.cells, style);
    AnalysedForm a(f);
    a.analyse();
    const auto inner = a.innerRects();
    ASSERT_EQ(int(inner.size()), c.expectedCells);
    if (c.expectedCells == 1) {
        EXPECT_TRUE(Near(inner[0], comb.inner, 3));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeRows,
                         ::testing::Values(MergeCase{"two_dotted", 2, true, 0, 1},
                                           MergeCase{"two_solid", 2, false, 0, 2},
                                           MergeCase{"three_dotted", 3, true, 0, 1},
                                           MergeCase{"six_dotted", 6, true, 0, 1},
                                           MergeCase{"two_dotted_dense", 2, true, 3, 1},
                                           MergeCase{"three_dotted_dense", 3, true, 3, 1},
                                           MergeCase{"six_dotted_dense", 6, true, 3, 1},
                                           MergeCase{"three_solid", 3, false, 0, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same, on a ring made by hand: the joining must not depend on how the
// border library happened to split the row.
TEST(MergeBoxRows, ThreeCellsJoinedByTwoDottedLinesBecomeOne) {
    Form f(1000, 400, 300);
    const int lw = 2;
    // Three 12 mm cells; dotted lines in the 4-pixel gaps between them.
    const RECT a = Rect(100, 100, 241, 195), b = Rect(246, 100, 387, 195), c = Rect(392, 100, 533, 195);
    f.vline(242, 104, 190, {lw, 5, 5});
    f.vline(388, 104, 190, {lw, 5, 5});
    synthetic::GlobalImage img(f);
    RingGuard ring{Ring({c, a, b})};
    MergeBoxRows(&ring.head, img.handle(), f.bytesPerRow(), f.height(), 300);
    ASSERT_EQ(count_outline(ring.head), 1);
    EXPECT_EQ(ring.head->pNext->rc, Rect(100, 100, 533, 195));
    EXPECT_EQ(ring.head->pNext->nMark, 0);
}

TEST(MergeBoxRows, KeepsCellsApartWhenTheGapHoldsNoBrokenLine) {
    Form f(1000, 600, 300);
    const RECT a = Rect(100, 100, 241, 195), b = Rect(246, 100, 387, 195);
    f.vline(242, 100, 195, {3}); // one solid piece
    // Different heights (more than 1 mm apart) with a dotted line between.
    const RECT c = Rect(100, 300, 241, 395), d = Rect(246, 300, 387, 420);
    f.vline(242, 304, 390, {2, 5, 5});
    // Too far apart (2 mm) with a dotted line between.
    const RECT e = Rect(500, 100, 600, 195), g = Rect(625, 100, 725, 195);
    f.vline(610, 104, 190, {2, 5, 5});
    synthetic::GlobalImage img(f);
    RingGuard ring{Ring({a, b, c, d, e, g})};
    MergeBoxRows(&ring.head, img.handle(), f.bytesPerRow(), f.height(), 300);
    EXPECT_EQ(count_outline(ring.head), 6);
    // The ring ends sorted by top edge with clear marks.
    LONG lastTop = -1;
    for (OutLine *p : OutlineRange(ring.head)) {
        EXPECT_GE(p->rc.top, lastTop);
        lastTop = p->rc.top;
        EXPECT_EQ(p->nMark, 0);
    }
}

TEST(MergeBoxRows, ASolidLineWithAScanDropoutStillSeparates) {
    // A ruled line that lost a few pixels in the scan is two pieces one above
    // the other, but mostly ink: not a dotted line.
    for (int dropout : {1, 4, 10}) {
        Form f(1000, 400, 300);
        const RECT a = Rect(100, 100, 241, 195), b = Rect(246, 100, 387, 195);
        f.vline(242, 98, 197, {3});
        f.fill(Rect(242, 150, 244, 150 + dropout - 1), false);
        synthetic::GlobalImage img(f);
        RingGuard ring{Ring({a, b})};
        MergeBoxRows(&ring.head, img.handle(), f.bytesPerRow(), f.height(), 300);
        EXPECT_EQ(count_outline(ring.head), 2) << dropout;
    }
}

TEST(MergeBoxRows, RefusesAResolutionOfZero) {
    Form f(600, 300, 300);
    f.vline(242, 104, 190, {2, 5, 5});
    synthetic::GlobalImage img(f);
    RingGuard ring{Ring({Rect(100, 100, 241, 195), Rect(246, 100, 387, 195)})};
    MergeBoxRows(&ring.head, img.handle(), f.bytesPerRow(), f.height(), 0);
    EXPECT_EQ(count_outline(ring.head), 2);
}

// ---------------------------------------------------------------- reference rectangles

TEST(FindReferenceRects, LargeFrameThenTheLargestFreeBorderOfEachBand) {
    // A4-like page at 100 dpi: W = 832, H = 1170; margin 3 mm = 12 pixels.
    const int bpr = 104, H = 1170, dpi = 100;
    const RECT page80 = Rect(80, 110, 745, 1045);   // 80 % of the page each way
    const RECT band0 = Rect(20, 20, 300, 80);       // band 0, 10 x 6 mm or more
    const RECT band0small = Rect(400, 20, 500, 60); // smaller in the same band
    const RECT tiny = Rect(20, 500, 50, 520);       // below 10 x 6 mm
    const RECT band4 = Rect(20, 1060, 700, 1150);
    const RECT outside = Rect(2, 600, 200, 700);    // left of the margin
    RingGuard outer{Ring({band0small, page80, tiny, band0, outside, band4})};
    CTmpl t;
    const int n = FindReferenceRects(&t, &outer.head, bpr, H, dpi);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(t.nRefRects, 3);
    const auto refs = AnalysedForm::Rects(t.pRefRects);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0], page80); // largest first
    EXPECT_EQ(refs[1], band4);
    EXPECT_EQ(refs[2], band0);
    EXPECT_EQ(t.rcRefRects, Rect(20, 20, 745, 1150));
    free_template(&t);
}

TEST(FindReferenceRects, StopsAddingFramesOnceTheyCoverHalfThePage) {
    const int bpr = 104, H = 1170, dpi = 100;
    const RECT big = Rect(20, 20, 600, 700);   // over half each way
    const RECT mid = Rect(20, 720, 500, 1000); // a large frame too, but not needed
    RingGuard outer{Ring({mid, big})};
    CTmpl t;
    FindReferenceRects(&t, &outer.head, bpr, H, dpi);
    const auto refs = AnalysedForm::Rects(t.pRefRects);
    // The frame step keeps only `big`; `mid`, marked by it, is not taken by a band.
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0], big);
    free_template(&t);
}

TEST(SortOutlinesByArea, LargestFirstEqualAreasKeepTheirOrder) {
    RingGuard ring{Ring({Rect(0, 0, 9, 9), Rect(0, 0, 19, 19), Rect(5, 5, 14, 14), Rect(0, 0, 4, 4)})};
    SortOutlinesByArea(ring.head);
    const auto r = AnalysedForm::Rects(ring.head);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], Rect(0, 0, 19, 19));
    EXPECT_EQ(r[1], Rect(0, 0, 9, 9));
    EXPECT_EQ(r[2], Rect(5, 5, 14, 14));
    EXPECT_EQ(r[3], Rect(0, 0, 4, 4));
}

TEST(DropEmptyFrames, RemovesBordersWithoutACellStrictlyInside) {
    const RECT frame = Rect(0, 0, 500, 500), innerBorder = Rect(10, 10, 200, 200);
    const RECT box = Rect(600, 0, 800, 100), edgeCell = Rect(600, 10, 700, 50); // touches the left edge
    const RECT other = Rect(900, 0, 1000, 100), cell = Rect(910, 10, 990, 90);
    RingGuard outer{Ring({frame, innerBorder, box, other})};
    RingGuard inner{Ring({edgeCell, cell})};
    DropEmptyFrames(outer.head, inner.head);
    const auto r = AnalysedForm::Rects(outer.head);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], other);

    RingGuard outer2{Ring({frame, box})};
    DropEmptyFrames(outer2.head, nullptr);
    EXPECT_EQ(count_outline(outer2.head), 0);
}

} // namespace

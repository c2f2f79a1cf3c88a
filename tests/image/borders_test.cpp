// Ruled-box extraction on drawn forms: outer borders, inner cells, pieces.
#include "platform/imaging/bit_runs.h"
#include "platform/imaging/borders.h"
#include "platform/imaging/line_work.h"
#include "platform/imaging/thicken.h"
#include "support/synthetic_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using synthetic::Drawn;
using synthetic::Form;
using synthetic::GlobalImage;
using synthetic::LineStyle;
using synthetic::Rect;

namespace {

// Copies the rectangles out in the ring's order, so a list can still be compared after its ring is
// freed, and front() is the first entry of the ring.
std::vector<RECT> Rects(OutLine *head) {
    std::vector<RECT> out;
    for (OutLine *p : OutlineRange(head))
        out.push_back(p->rc);
    return out;
}

// Keeps what each call returned beside the list it built, so a test can check the two against each
// other.
struct Found {
    int outerRc = 0, innerRc = 0;
    std::vector<RECT> outer, inner;
};

// Runs the two single-list calls on one image, with the same area and each into a ring of its own.
// The image is built from the form at the moment of the call, so whatever the test draws must be
// drawn before it. The rings are freed here and the caller gets plain copies.
Found Extract(const Form &form, RECT *area = nullptr) {
    GlobalImage image(form);
    Found f;
    OutLine *outer = nullptr, *inner = nullptr;
    f.outerRc = Extract_OutLine_Border(image.handle(), form.bytesPerRow(), form.height(), form.dpi(), area, &outer);
    f.innerRc = Extract_InLine_Border(image.handle(), form.bytesPerRow(), form.height(), form.dpi(), area, &inner);
    f.outer = Rects(outer);
    f.inner = Rects(inner);
    free_outline(&outer);
    free_outline(&inner);
    return f;
}

// Wants all four edges equal to the pixel. Where a turn or a gap in the ruling may move an edge,
// use CellsHolding instead.
bool Contains(const std::vector<RECT> &list, const RECT &r) {
    return std::find(list.begin(), list.end(), r) != list.end();
}

// Both ends count as inside, because rectangles here name their last pixel: a box filling a 320 by
// 200 form is 0,0 to 319,199.
bool Inside(const RECT &p, int x, int y) { return x >= p.left && x <= p.right && y >= p.top && y <= p.bottom; }

// Looks only at the centre of the drawn cell, so it tolerates edges that moved by a few pixels. A
// result of 0 means the cell was lost, and 2 or more means found cells overlap there.
int CellsHolding(const std::vector<RECT> &cells, const RECT &drawn) {
    const int cx = (drawn.left + drawn.right) / 2, cy = (drawn.top + drawn.bottom) / 2;
    return int(std::count_if(cells.begin(), cells.end(), [&](const RECT &c) { return Inside(c, cx, cy); }));
}

} // namespace

TEST(Borders, GridOfThreeByFourGivesOneBorderAndTwelveCells) {
    Form form(900, 700, 300);
    // The column widths come first and the row heights second: four columns of 15 mm by three rows
    // of 8 mm, hence the twelve cells.
    const Drawn t = form.table(100, 100, {form.mm(15), form.mm(15), form.mm(15), form.mm(15)},
                               {form.mm(8), form.mm(8), form.mm(8)});
    const Found f = Extract(form);
    EXPECT_EQ(f.outerRc, 1);
    // On success the return value is the number of rectangles found, which the list sizes below
    // confirm.
    EXPECT_EQ(f.innerRc, 12);
    ASSERT_EQ(f.outer.size(), 1u);
    EXPECT_EQ(f.outer[0], t.outer);
    ASSERT_EQ(f.inner.size(), 12u);
    // The list has twelve entries and each of the twelve drawn cells is in it, so there is no room
    // for a stray one.
    for (const RECT &c : t.cells)
        EXPECT_TRUE(Contains(f.inner, c)) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    // Every cell lies strictly inside the outer border.
    for (const RECT &c : f.inner)
        EXPECT_TRUE(c.left > t.outer.left && c.top > t.outer.top && c.right < t.outer.right && c.bottom < t.outer.bottom);
}

struct FormCase {
    const char *name;
    int dpi;
    // Kept in pixels, unlike the dash and the gap, so that a one-pixel hairline can be asked for
    // at each resolution.
    int line;     // pixels; 0 = the helper's 0.3 mm
    // The length is in millimetres, converted with the form's dpi; 0 draws whole lines.
    int dash;     // >0: broken lines of this length with gaps of `gap`
    double gapMm; // white between the dashes
    double skew;  // degrees
};

class OrdinaryForms : public ::testing::TestWithParam<FormCase> {};

// Draws a single box, a comb of eight digits and a table on one form, then checks the number of
// cells, the place of each one, that no two overlap, and the outer borders.
TEST_P(OrdinaryForms, FindEveryBoxAndEveryCell) {
    const FormCase c = GetParam();
    // Half the width and a third of the height of an A4 page is about 105 by 99 mm. The table is
    // the drawing that reaches furthest, to 5 + 6 * 12 = 77 mm across and 40 + 4 * 6 = 64 mm down.
    Form form(Form::A4(c.dpi).width() / 2, Form::A4(c.dpi).height() / 3, c.dpi);
    if (c.skew != 0)
        form.setSkew(c.skew, form.width() / 2, form.height() / 2);
    LineStyle style;
    // At 200 dpi 0.3 mm is about 2.4 pixels; the lower bound keeps a rule from rounding away to
    // nothing at a coarser dpi.
    style.width = c.line > 0 ? c.line : std::max(1, form.mm(0.3));
    if (c.dash > 0) {
        style.dash = form.mm(c.dash);
        // A gap that rounded to 0 would turn the broken line into a whole one, so at least one
        // white pixel is kept. At 200 dpi 0.25 mm is just under 2 pixels, at 600 dpi just under 6.
        style.gap = std::max(1, form.mm(c.gapMm));
    }
    const Drawn single = form.box(Rect(form.mm(5), form.mm(5), form.mm(45), form.mm(15)), style);
    synthetic::CombStyle comb;
    comb.line = style.width;
    const Drawn digits = form.comb(form.mm(5), form.mm(25), form.mm(5), form.mm(7), 8, comb);
    const Drawn table = form.table(form.mm(5), form.mm(40), std::vector<int>(6, form.mm(12)),
                                   std::vector<int>(4, form.mm(6)), style.width);
    const Found f = Extract(form);
    // One box, eight comb positions and six columns by four rows of table: 33 cells.
    const int expectedCells = 1 + 8 + 24;
    // Fatal, because the pair check and the lookups below say little once the number of cells is
    // wrong.
    ASSERT_EQ(int(f.inner.size()), expectedCells) << c.name;
    for (const Drawn *d : {&single, &digits, &table})
        for (const RECT &cell : d->cells) {
            EXPECT_EQ(CellsHolding(f.inner, cell), 1) << c.name;
            // Exact edges are asked for only when the lines are straight and whole. On turned or
            // broken forms the check on the centre above is the only one on a cell's place.
            if (c.skew == 0 && c.dash == 0) {
                EXPECT_TRUE(Contains(f.inner, cell)) << c.name;
            }
        }
    // Cells are white rectangles: neighbours never overlap, skewed or not, so
    // a field made on one cell never covers the next row's.
    for (size_t i = 0; i < f.inner.size(); ++i)
        for (size_t j = i + 1; j < f.inner.size(); ++j) {
            const RECT &a = f.inner[i], &b = f.inner[j];
            // Two rectangles overlap when they share a column and a row, and a single shared pixel
            // is enough: a.right = 50 with b.left = 50 overlaps, with b.left = 51 it does not.
            EXPECT_FALSE(a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom)
                << c.name << " " << a.left << "," << a.top << " / " << b.left << "," << b.top;
        }
    // One outer border per closed drawing: the box, the table, and the comb
    // (one piece, or one per box when drawn apart).
    EXPECT_GE(int(f.outer.size()), 3) << c.name;
    // The upper bound is the box, the table and eight separate comb boxes; the lower bound of 3
    // has the comb as one piece.
    EXPECT_LE(int(f.outer.size()), 10) << c.name;
    if (c.skew == 0 && c.dash == 0) {
        EXPECT_TRUE(Contains(f.outer, single.outer)) << c.name;
        EXPECT_TRUE(Contains(f.outer, table.outer)) << c.name;
    }
}

// The values follow the order of FormCase: name, dpi, line, dash, gap, skew. The name becomes part
// of the test's name, so a new case needs one that is unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Borders, OrdinaryForms,
    ::testing::Values(FormCase{"clean200", 200, 0, 0, 0, 0}, FormCase{"clean300", 300, 0, 0, 0, 0},
                      FormCase{"clean600", 600, 0, 0, 0, 0}, FormCase{"hairline200", 200, 1, 0, 0, 0},
                      FormCase{"hairline600", 600, 1, 0, 0, 0}, FormCase{"broken200", 200, 0, 3, 0.25, 0},
                      FormCase{"broken300", 300, 0, 3, 0.25, 0}, FormCase{"broken600", 600, 0, 3, 0.25, 0},
                      FormCase{"skew300", 300, 0, 0, 0, 1.5}, FormCase{"skew600", 600, 0, 0, 0, -1.0}),
    [](const ::testing::TestParamInfo<FormCase> &i) { return std::string(i.param.name); });

TEST(Borders, TextInsideACellDoesNotSplitIt) {
    Form form(1000, 500, 300);
    const Drawn box = form.box(Rect(50, 50, 50 + form.mm(60), 50 + form.mm(20)));
    // The text keeps 2 mm away from the ruling on each side, so its ink never joins the box's
    // lines.
    form.text(Rect(box.inner.left + form.mm(2), box.inner.top + form.mm(2), box.inner.right - form.mm(2),
                   box.inner.bottom - form.mm(2)),
              form.mm(3));
    const Found f = Extract(form);
    ASSERT_EQ(f.outer.size(), 1u);
    EXPECT_EQ(f.outer[0], box.outer);
    // More than one cell is accepted here, as long as the whole inside of the box is among them;
    // the centre check below then shows that no other cell lies over the middle.
    ASSERT_GE(f.inner.size(), 1u);
    EXPECT_TRUE(Contains(f.inner, box.inner));
    EXPECT_EQ(CellsHolding(f.inner, box.inner), 1);
}

TEST(Borders, FrameAroundATableIsABorderButNotACell) {
    Form form(1400, 900, 300);
    // The frame surrounds the table without touching it: the table starts at 80 and, with 96 by 48
    // mm at 300 dpi, ends near 1214 by 647, inside 1300 by 850.
    const Drawn frame = form.box(Rect(20, 20, 1300, 850));
    const Drawn table = form.table(80, 80, std::vector<int>(8, form.mm(12)), std::vector<int>(6, form.mm(8)));
    const Found f = Extract(form);
    EXPECT_TRUE(Contains(f.outer, frame.outer));
    EXPECT_TRUE(Contains(f.outer, table.outer));
    // Eight columns by six rows give 48 cells. A cell for the frame's inside would make it 49 and
    // would lie over the whole table.
    EXPECT_EQ(f.inner.size(), table.cells.size());
    EXPECT_FALSE(Contains(f.inner, frame.inner));

    // A small box in a corner leaves the frame's inside a cell of its own.
    Form sparse(1400, 900, 300);
    const Drawn big = sparse.box(Rect(20, 20, 1300, 850));
    const Drawn small = sparse.box(Rect(60, 60, 60 + sparse.mm(10), 60 + sparse.mm(6)));
    const Found g = Extract(sparse);
    // Unlike the frame around the table, this one is expected as a cell although it holds another
    // box, so being nested is not by itself what rules a cell out.
    EXPECT_TRUE(Contains(g.inner, big.inner));
    EXPECT_TRUE(Contains(g.inner, small.inner));
    // The small box has an outer border of its own although it lies inside the big one.
    EXPECT_EQ(g.outer.size(), 2u);
}

TEST(Borders, OpenShapesAndLooseInkAreNoBoxes) {
    Form form(800, 400, 300);
    form.hline(20, 700, 50, LineStyle{3});
    // Starts at row 100, well below the horizontal line at row 50, so the two strokes do not even
    // form a corner.
    form.vline(100, 100, 350, LineStyle{3});
    // A box with a whole side missing.
    form.hline(300, 500, 200, LineStyle{3});
    form.hline(300, 500, 300, LineStyle{3});
    // Joins the two horizontals at their left ends and runs to 302 to cover the full thickness of
    // the lower one, rows 300 to 302. The right side at x = 500 stays open.
    form.vline(300, 200, 302, LineStyle{3});
    form.text(Rect(550, 150, 780, 380), 30);
    const Found f = Extract(form);
    EXPECT_EQ(f.outerRc, int(f.outer.size()));
    for (const RECT &r : f.inner) // only characters' own small holes, if any
        EXPECT_LT(r.right - r.left, 100);
    // A border starting at x = 300 could only be the three-sided shape, since the text begins at
    // 550. Borders around characters are not ruled out here.
    EXPECT_TRUE(std::none_of(f.outer.begin(), f.outer.end(), [](const RECT &r) { return r.left == 300; }));
}

TEST(Borders, AreaLimitsTheSearchAndIsClipped) {
    Form form(1000, 400, 300);
    const Drawn a = form.box(Rect(20, 20, 300, 200));
    const Drawn b = form.box(Rect(500, 20, 900, 200));
    // Holds all of box a and ends 100 columns before box b begins.
    RECT left = Rect(0, 0, 400, 399);
    Found f = Extract(form, &left);
    ASSERT_EQ(f.outer.size(), 1u);
    EXPECT_EQ(f.outer[0], a.outer);
    ASSERT_EQ(f.inner.size(), 1u);
    EXPECT_EQ(f.inner[0], a.inner);

    RECT beyond = Rect(450, -50, 5000, 5000); // clipped to the image
    f = Extract(form, &beyond);
    ASSERT_EQ(f.outer.size(), 1u);
    EXPECT_EQ(f.outer[0], b.outer);

    // Box a's left side at x = 20 falls outside the area, which leaves three sides; box b is
    // whole, so exactly one border remains.
    RECT cutting = Rect(100, 0, 999, 399); // cuts box a open: no box there
    f = Extract(form, &cutting);
    EXPECT_EQ(f.outer.size(), 1u);

    // An area wholly off the image is not an error: the call returns 0 and leaves the ring null.
    RECT outside = Rect(2000, 2000, 3000, 3000);
    GlobalImage image(form);
    OutLine *ring = nullptr;
    EXPECT_EQ(Extract_OutLine_Border(image.handle(), form.bytesPerRow(), form.height(), 300, &outside, &ring), 0);
    EXPECT_EQ(ring, nullptr);
}

// A blank page is a valid image, so the three calls return 0, not an error code, and create no
// ring.
TEST(Borders, NothingFoundLeavesTheResultNull) {
    Form blank(500, 300, 300);
    GlobalImage image(blank);
    OutLine *outer = nullptr, *inner = nullptr, *pieces = nullptr;
    EXPECT_EQ(Extract_OutLine_Border(image.handle(), blank.bytesPerRow(), blank.height(), 300, nullptr, &outer), 0);
    EXPECT_EQ(Extract_InLine_Border(image.handle(), blank.bytesPerRow(), blank.height(), 300, nullptr, &inner), 0);
    EXPECT_EQ(Extract_OutLine_Border2(image.handle(), blank.bytesPerRow(), blank.height(), 300, nullptr, &pieces, 4), 0);
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(pieces, nullptr);
}

TEST(Borders, BadImagesAreRefused) {
    Form form(200, 100, 300);
    form.box(Rect(10, 10, 150, 80));
    GlobalImage image(form);
    OutLine *ring = nullptr;
    const int bpr = form.bytesPerRow(), h = form.height();
    EXPECT_EQ(Extract_OutLine_Border(nullptr, bpr, h, 300, nullptr, &ring), BORDER_ERR_PARAM);
    // The handle was filled from a form of h rows of bpr bytes, so one row more, or rows twice as
    // long, describe more data than the form has. Both must be refused rather than read.
    EXPECT_EQ(Extract_OutLine_Border(image.handle(), bpr, h + 1, 300, nullptr, &ring), BORDER_ERR_PARAM);
    EXPECT_EQ(Extract_OutLine_Border(image.handle(), bpr * 2, h, 300, nullptr, &ring), BORDER_ERR_PARAM);
    EXPECT_EQ(Extract_InLine_Border(image.handle(), 0, h, 300, nullptr, &ring), BORDER_ERR_PARAM);
    EXPECT_EQ(Extract_InLine_Border(image.handle(), bpr, h, 0, nullptr, &ring), BORDER_ERR_PARAM);
    EXPECT_EQ(Extract_OutLine_Border2(image.handle(), bpr, -1, 300, nullptr, &ring, 4), BORDER_ERR_PARAM);
    // A missing place for the result is refused even though the image itself is good.
    EXPECT_EQ(Extract_OutLine_Border(image.handle(), bpr, h, 300, nullptr, nullptr), BORDER_ERR_PARAM);
    // The same ring went through the refused calls, so this shows that none of them added to it.
    EXPECT_EQ(ring, nullptr);
}

// Both lists at once are the two calls' lists, appended to rings that
// already hold rectangles, and over a sub-area too; bad calls are refused.
TEST(Borders, BothListsAtOnceMatchTheTwoCalls) {
    Form form(900, 600, 300);
    form.box(Rect(20, 20, 300, 200));
    form.table(400, 40, std::vector<int>(4, 90), std::vector<int>(3, 60), 2);
    GlobalImage image(form);
    // Ends at x = 350, between the box and the table, so on the second pass only the box is found.
    RECT sub = Rect(0, 0, 350, 599);
    for (RECT *area : {static_cast<RECT *>(nullptr), &sub}) {
        const Found two = Extract(form, area);
        OutLine *outer = nullptr, *inner = nullptr;
        // Each ring starts with a marker rectangle that no drawing here could give. It must stay
        // in front, with the found rectangles behind it.
        create_outline(&outer)->rc = Rect(1, 2, 3, 4);
        create_outline(&inner)->rc = Rect(5, 6, 7, 8);
        const int n = Extract_Borders(image.handle(), form.bytesPerRow(), form.height(), 300, area, &outer, &inner);
        // The sum counts only what this call added; the markers already in the rings are left out.
        EXPECT_EQ(n, two.outerRc + two.innerRc);
        std::vector<RECT> o = Rects(outer), i = Rects(inner);
        // Both lists must have an entry before front() and begin() + 1 are used below.
        ASSERT_FALSE(o.empty());
        ASSERT_FALSE(i.empty());
        EXPECT_EQ(o.front(), Rect(1, 2, 3, 4));
        EXPECT_EQ(i.front(), Rect(5, 6, 7, 8));
        // Compared as whole vectors, so the order must match that of the separate calls as well as
        // the content.
        EXPECT_EQ(std::vector<RECT>(o.begin() + 1, o.end()), two.outer);
        EXPECT_EQ(std::vector<RECT>(i.begin() + 1, i.end()), two.inner);
        free_outline(&outer);
        free_outline(&inner);
    }
    // One ring serves as both results, as nothing may be written to it: each of the three calls is
    // refused for a null image, a dpi of 0 or a missing second result.
    OutLine *ring = nullptr;
    EXPECT_EQ(Extract_Borders(nullptr, form.bytesPerRow(), form.height(), 300, nullptr, &ring, &ring),
              BORDER_ERR_PARAM);
    EXPECT_EQ(Extract_Borders(image.handle(), form.bytesPerRow(), form.height(), 0, nullptr, &ring, &ring),
              BORDER_ERR_PARAM);
    EXPECT_EQ(Extract_Borders(image.handle(), form.bytesPerRow(), form.height(), 300, nullptr, &ring, nullptr),
              BORDER_ERR_PARAM);
    EXPECT_EQ(ring, nullptr);
}

TEST(Borders, ChangedBitsAreAnalysedAgain) {
    Form form(400, 300, 300);
    form.box(Rect(20, 20, 300, 200));
    GlobalImage image(form);
    OutLine *ring = nullptr;
    // This first call gives the extraction its chance to remember something about the handle,
    // which the calls after the erasing must not rely on.
    EXPECT_EQ(Extract_OutLine_Border(image.handle(), form.bytesPerRow(), form.height(), 300, nullptr, &ring), 1);
    free_outline(&ring);
    ring = nullptr;
    // Erase the picture in place: the same handle must now give nothing.
    void *p = GlobalLock(image.handle());
    // Zero bits are white, so this blanks the whole page while the handle, row length and height
    // stay as they were.
    std::memset(p, 0, form.rows().size());
    GlobalUnlock(image.handle());
    // A result kept by handle or by size alone would still report one box here.
    EXPECT_EQ(Extract_OutLine_Border(image.handle(), form.bytesPerRow(), form.height(), 300, nullptr, &ring), 0);
    EXPECT_EQ(Extract_InLine_Border(image.handle(), form.bytesPerRow(), form.height(), 300, nullptr, &ring), 0);
    EXPECT_EQ(ring, nullptr);
}

TEST(Borders, PiecesAreTheInkComponentsOfTheArea) {
    Form form(600, 400, 300);
    // A dotted vertical line of five dots, 6 x 6 pixels, and specks of 2.
    for (int i = 0; i < 5; ++i)
        form.fill(Rect(100, 50 + i * 20, 105, 55 + i * 20));
    // This speck is 2 by 2 pixels and lies inside the area, so only its size can keep it out of
    // the result.
    form.fill(Rect(200, 60, 201, 61));
    form.hline(300, 500, 100, LineStyle{2}); // long and thin: 2 high, 201 wide
    RECT area = Rect(90, 40, 520, 200);
    GlobalImage image(form);
    OutLine *ring = nullptr;
    // Five dots and the long line make six. With 4 as the last argument the line stays although it
    // is only 2 pixels high, while the speck, small both ways, is dropped.
    EXPECT_EQ(Extract_OutLine_Border2(image.handle(), form.bytesPerRow(), form.height(), 300, &area, &ring, 4), 6);
    std::vector<RECT> pieces = Rects(ring);
    EXPECT_TRUE(Contains(pieces, Rect(100, 50, 105, 55)));
    EXPECT_TRUE(Contains(pieces, Rect(300, 100, 500, 101)));
    EXPECT_FALSE(Contains(pieces, Rect(200, 60, 201, 61)));
    // The strip scan adds to one ring.
    RECT strip = Rect(90, 40, 110, 200);
    // The strip holds just the five dots. They are added again without a check for duplicates, so
    // the ring grows from 6 to 11.
    EXPECT_EQ(nExtract_OutLine_Border2(image.handle(), form.bytesPerRow(), form.height(), 300, &strip, &ring, 4), 5);
    EXPECT_EQ(count_outline(ring), 11);
    // A piece cut by the area is cut to it.
    RECT half = Rect(400, 0, 599, 399);
    OutLine *cut = nullptr;
    EXPECT_EQ(Extract_OutLine_Border2(image.handle(), form.bytesPerRow(), form.height(), 300, &half, &cut, 4), 1);
    // The line runs from 300 to 500 and the area starts at 400, so the piece starts at 400 too.
    // The dots lie left of the area and give nothing.
    EXPECT_EQ(Rects(cut)[0], Rect(400, 100, 500, 101));
    free_outline(&ring);
    free_outline(&cut);
}

TEST(Borders, TouchingTheImageEdgeStillCounts) {
    Form form(320, 200, 300);
    // The ruling lies on the first and last rows and columns, so there is no white outside it on
    // the image; the box must be found without any.
    const Drawn box = form.box(Rect(0, 0, 319, 199));
    const Found f = Extract(form);
    ASSERT_EQ(f.outer.size(), 1u);
    EXPECT_EQ(f.outer[0], box.outer);
    ASSERT_EQ(f.inner.size(), 1u);
    EXPECT_EQ(f.inner[0], box.inner);
}

// The copy under the extraction, against the picture itself: areas whose
// left edge less the margin falls on a byte boundary (read in place) and
// areas that do not, reaching either end of the row or not, into a plane
// that held other bits before.
TEST(Borders, CopyAreaKeepsEveryPixelAndAWhiteMargin) {
    using borders_detail::BitPlane;
    // 203 is not a multiple of 8, so a row ends in padding bits. An area that reaches column 207
    // takes in five columns past the last pixel.
    Form f(203, 37, 300);
    // A fixed seed gives the same picture on each run, and unsigned arithmetic lets the product
    // wrap without undefined behaviour. Column and row are taken from different bits of the seed.
    unsigned seed = 12345u;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        f.setPixel(int((seed >> 8) % 203u), int((seed >> 20) % 37u));
    }
    // Left 16 with margin 8 starts at bit 8, on a byte boundary; left 3 with margin 8 starts at
    // -5, which is neither on one nor inside the row.
    struct Case {
        int left, top, right, bottom, margin;
    } cases[] = {{0, 0, 202, 36, 8},   {0, 0, 207, 36, 16}, {8, 3, 150, 30, 0},  {16, 0, 202, 36, 8},
                 {3, 2, 199, 35, 8},   {0, 0, 202, 36, 1},  {9, 1, 90, 20, 1},   {24, 5, 31, 6, 24},
                 {120, 0, 207, 36, 8}, {0, 10, 63, 10, 0}};
    BitPlane plane;
    // The plane starts full of ones, so any word the copy forgets to write shows up as black in a
    // margin or past the end of a row.
    plane.bits.assign(size_t(20000), ~uint64_t(0));
    for (const Case &c : cases) {
        borders_detail::CopyArea(f.rows().data(), f.bytesPerRow(), c.left, c.top, c.right, c.bottom, c.margin,
                                 plane);
        // The ends are inclusive and the margin is added on both sides: left 9, right 90 and
        // margin 1 give 82 + 2 = 84 columns.
        ASSERT_EQ(plane.width, c.right - c.left + 1 + 2 * c.margin);
        ASSERT_EQ(plane.height, c.bottom - c.top + 1 + 2 * c.margin);
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.words * 64; ++x) {
                // Plane column `margin` is the area's left column. The x loop runs to the end of
                // the last word, past plane.width, so the unused tail bits must be white as well.
                const int sx = x - c.margin + c.left, sy = y - c.margin + c.top;
                const bool inside = x >= c.margin && x < plane.width - c.margin && y >= c.margin &&
                                    y < plane.height - c.margin;
                // Columns past the form's width count as white even when the area includes them,
                // so padding never becomes ink.
                const bool expect = inside && sx < f.width() && f.pixel(sx, sy);
                // The leftmost pixel is the highest bit of its word: x = 70 is word 1, bit 63 - 6
                // = 57.
                const bool got = (plane.row(y)[x >> 6] >> (63 - (x & 63))) & 1;
                ASSERT_EQ(got, expect) << c.left << "," << c.top << " margin " << c.margin << " at " << x << ","
                                       << y;
            }
    }
}

// The thickening under the extraction, against a pixel-by-pixel reference.
TEST(Borders, ThickeningMatchesASquareDilation) {
    using borders_detail::BitPlane;
    for (int radius : {1, 2, 3, 4, 5, 9}) {
        // The sizes are those of the form. The plane is wider by two margins, so its rows end at
        // different places within a word; 1 by 1 is the smallest form.
        for (auto [w, h] : {std::pair{150, 40}, std::pair{64, 3}, std::pair{1, 1}, std::pair{200, 70}}) {
            Form f(w, h, 300);
            unsigned seed = unsigned(radius * 977 + w * 31 + h);
            for (int i = 0; i < w * h / 60 + 1; ++i) {
                seed = seed * 1103515245u + 12345u;
                f.setPixel(int((seed >> 8) % unsigned(w)), int((seed >> 20) % unsigned(h)));
            }
            // Ink on the form's edge spreads by `radius`, so one white pixel is still left around
            // it in the plane.
            const int margin = radius + 1;
            BitPlane plane;
            borders_detail::CopyArea(f.rows().data(), f.bytesPerRow(), 0, 0, w - 1, h - 1, margin, plane);
            std::vector<uint64_t> scratch;
            borders_detail::Dilate(plane, radius, scratch);
            for (int y = 0; y < plane.height; ++y)
                for (int x = 0; x < plane.width; ++x) {
                    // A pixel is black if the square of side 2 * radius + 1 around it holds any
                    // ink: 5 by 5 for radius 2. At x = 0 this asks for columns down to -(2 *
                    // radius + 1), so the form must answer white off its edges.
                    bool expect = false;
                    for (int dy = -radius; dy <= radius && !expect; ++dy)
                        for (int dx = -radius; dx <= radius && !expect; ++dx)
                            expect = f.pixel(x - margin + dx, y - margin + dy);
                    const bool got = (plane.row(y)[x >> 6] >> (63 - (x & 63))) & 1;
                    ASSERT_EQ(got, expect) << "r=" << radius << " " << w << "x" << h << " at " << x << "," << y;
                }
        }
    }
}

// The line separation under the extraction, against a pixel-by-pixel
// reference: runs along rows and columns closed across short gaps and kept
// when long (measured with the picture widened across them by `lean`), less
// thick ink that does not lie on long runs both ways. The tall picture
// crosses the bands the columns are worked in.
TEST(Borders, LineWorkMatchesItsPixelDefinition) {
    using borders_detail::BitPlane;
    // Each case gives the picture's size, then the four settings in the order KeepLineWork takes
    // them.
    struct Case {
        int w, h, gap, minLength, maxThickness, lean;
    } cases[] = {{150, 120, 3, 20, 4, 0}, {150, 120, 3, 20, 4, 1}, {64, 70, 0, 5, 2, 0},
                 {200, 2600, 7, 94, 18, 2}, {97, 300, 2, 31, 6, 1}};
    for (const Case &c : cases) {
        Form f(c.w, c.h, 300);
        f.setSkew(c.lean > 0 ? 1.0 : 0.0, c.w / 2, c.h / 2);
        unsigned seed = unsigned(c.w * 131 + c.h);
        // Returns a number from 0 to n - 1 and moves the shared seed on, so adding or removing a
        // call changes everything drawn after it.
        auto next = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % unsigned(n));
        };
        // Lines with dropouts, thick strokes, solid blocks and specks.
        for (int i = 0; i < c.h / 8; ++i) {
            // Lengths run from 1 to three times minLength and thicknesses from 1 to maxThickness +
            // 6, so both limits are crossed in both directions.
            const int x = next(c.w), y = next(c.h), len = next(c.minLength * 3) + 1, t = next(c.maxThickness + 6) + 1;
            if (next(2))
                f.fill(Rect(x, y, x + len, y + t - 1));
            else
                f.fill(Rect(x, y, x + t - 1, y + len));
            // About one stroke in three gets a white patch painted near its start, at most around
            // the size of the gap, so that some breaks should close and others not.
            if (next(3) == 0)
                f.fill(Rect(x + next(8), y + next(8), x + next(8) + next(c.gap + 2), y + next(8) + next(c.gap + 2)),
                       false);
        }
        // One more than the gap, so white at the plane's edge is too wide to be closed over.
        const int margin = c.gap + 1;
        BitPlane plane;
        borders_detail::CopyArea(f.rows().data(), f.bytesPerRow(), 0, 0, c.w - 1, c.h - 1, margin, plane);
        borders_detail::LineWorkScratch scratch;
        borders_detail::KeepLineWork(plane, {c.gap, c.minLength, c.maxThickness, c.lean}, scratch);

        // Reference: closed runs along one line of pixels, all or long ones.
        auto closedRuns = [&](int n, auto ink, int minLength) {
            std::vector<char> keep(size_t(n), 0);
            int s = -1, e = -1;
            auto flush = [&] {
                if (s >= 0 && e - s + 1 >= minLength)
                    std::fill(keep.begin() + s, keep.begin() + e + 1, 1);
            };
            for (int i = 0; i < n; ++i) {
                if (!ink(i))
                    continue;
                if (s >= 0 && i - e - 1 <= c.gap) {
                    e = i;
                } else {
                    flush();
                    s = e = i;
                }
            }
            // The last run has no ink after it to end it, so it is judged here. With no ink at all
            // s is still -1 and nothing is marked.
            flush();
            return keep;
        };
        // Looks up to `lean` pixels to either side along (dx, dy), which is the direction across
        // the run being measured. With lean 0 it is the pixel itself.
        auto inkNear = [&](int x, int y, int dx, int dy) {
            for (int i = -c.lean; i <= c.lean; ++i)
                if (f.pixel(x + i * dx, y + i * dy))
                    return true;
            return false;
        };
        const size_t size = size_t(c.w) * size_t(c.h);
        auto at = [&](int x, int y) { return size_t(y) * size_t(c.w) + size_t(x); };
        std::vector<char> wideH(size), wideV(size), hz(size, 0), vt(size, 0), thick(size, 0);
        // Rows are measured on the widened picture because a line turned by one degree changes row
        // about every 57 pixels. A thin one would hold no run of 94 in any single row, yet it does
        // once the neighbouring rows count.
        for (int y = 0; y < c.h; ++y) {
            const auto k = closedRuns(c.w, [&](int x) { return inkNear(x, y, 0, 1); }, c.minLength);
            for (int x = 0; x < c.w; ++x)
                wideH[at(x, y)] = k[size_t(x)];
        }
        for (int x = 0; x < c.w; ++x) {
            const auto k = closedRuns(c.h, [&](int y) { return inkNear(x, y, 1, 0); }, c.minLength);
            for (int y = 0; y < c.h; ++y)
                wideV[at(x, y)] = k[size_t(y)];
        }
        // Splits the gap over the two directions for the column test below: a gap of 7 gives 3
        // rows up and 4 down, and with the pixel itself the window is gap + 1 rows.
        const int down = c.gap / 2, up = c.gap - down;
        for (int y = 0; y < c.h; ++y) {
            // The row's own runs, closed across gaps but of any length. Length was judged on the
            // widened picture, and this brings the result back to the line's real thickness.
            const auto own = closedRuns(c.w, [&](int x) { return f.pixel(x, y); }, 1);
            for (int x = 0; x < c.w; ++x) {
                // Without lean the long runs were measured on the picture as it is, so the test
                // for ink nearby is not needed and starts as true.
                bool nearH = false, nearV = false, inkAround = c.lean == 0;
                for (int i = -c.lean; i <= c.lean; ++i) {
                    // The long run may lie up to `lean` rows or columns away, since widening can
                    // move it off the pixel's own line.
                    nearH = nearH || (y + i >= 0 && y + i < c.h && wideH[at(x, y + i)]);
                    nearV = nearV || (x + i >= 0 && x + i < c.w && wideV[at(x + i, y)]);
                }
                // Stands in for closing along the column: a window of gap + 1 rows touches ink
                // from any row inside a break of at most `gap` rows. With gap 7, each of 7 white
                // rows between two inked ones finds one of them.
                for (int t = y - down; t <= y + up && !inkAround; ++t)
                    inkAround = f.pixel(x, t);
                hz[at(x, y)] = own[size_t(x)] && nearH;
                vt[at(x, y)] = inkAround && nearV;
            }
        }
        // Ink is thick where a solid square one larger than maxThickness fits, 5 by 5 for a limit
        // of 4. Each pixel of such a square is marked, not only its corner.
        const int side = c.maxThickness + 1;
        for (int y = 0; y + side <= c.h; ++y)
            for (int x = 0; x + side <= c.w; ++x) {
                bool full = true;
                for (int dy = 0; dy < side && full; ++dy)
                    for (int dx = 0; dx < side && full; ++dx)
                        full = f.pixel(x + dx, y + dy);
                if (full)
                    for (int dy = 0; dy < side; ++dy)
                        for (int dx = 0; dx < side; ++dx)
                            thick[at(x + dx, y + dy)] = 1;
            }
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const size_t i = at(x, y);
                // With minLength 20 and maxThickness 4, a bar of 60 by 10 lies on long runs one
                // way only and is dropped as thick, while the crossing of two long thick lines
                // lies on both and stays. Thin ink needs a long run in just one direction.
                const bool expect = (hz[i] || vt[i]) && (!thick[i] || (hz[i] && vt[i]));
                const int px = x + margin;
                const bool got = (plane.row(y + margin)[px >> 6] >> (63 - (px & 63))) & 1;
                // Reports the first six differing pixels in detail and only counts the rest, so
                // one mistake does not flood the log.
                if (got != expect && wrong < 6)
                    ADD_FAILURE() << x << "," << y << " got " << got << " hz " << int(hz[i]) << " vt " << int(vt[i])
                                  << " thick " << int(thick[i]) << " ink " << f.pixel(x, y);
                wrong += got != expect;
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " lean " << c.lean;
    }
}

// The dilation done a few rows at a time as the rows are copied gives the
// plane and the boxes the dilated page gives: on every kind of page (turned
// too), over the whole image and over areas that start off a byte, near
// the top and bottom edges, or hold a single row.
TEST(Borders, DilationAlongTheCopyMatchesTheDilatedPage) {
    struct Page {
        // Picks the drawing: 0 the sample form, 1 the busy page, 2 the invoice, and 3 a small
        // picture written byte by byte below.
        int kind, dpi;
        double skew;
    } pages[] = {{0, 300, 0}, {0, 600, 0}, {0, 400, 0.8}, {1, 300, 0}, {2, 300, 0},
                 {2, 600, 0}, {2, 600, -0.6}, {3, 300, 0}};
    for (const Page &p : pages) {
        Form f = p.kind == 3 ? Form(333, 120, p.dpi) : Form::A4(p.dpi);
        f.setSkew(p.skew, f.width() / 2, f.height() / 2);
        if (p.kind == 0)
            synthetic::DrawSampleForm(f);
        else if (p.kind == 1)
            synthetic::DrawBusyPage(f, 600);
        else if (p.kind == 2)
            synthetic::DrawInvoiceForm(f);
        if (p.kind == 3) {
            // Ink on the first and last rows and in the row's first and
            // last bytes (the padding too), whose pixels keep their own
            // value; runs of equal rows between rows that differ.
            uint8_t *bytes = f.data();
            for (int y = 0; y < f.height(); ++y) {
                uint8_t *row = bytes + size_t(y) * size_t(f.bytesPerRow());
                // The outer bytes change with y / 7 and y % 11 and the middle byte every 13 rows,
                // so equal rows come in runs of uneven length. Rows 0 to 6 are all alike, for
                // instance.
                const uint8_t v = uint8_t((y / 7) % 3 == 0 ? 0x81 : (y % 11 == 0 ? 0x18 : 0x00));
                row[0] = row[f.bytesPerRow() - 1] = v;
                row[f.bytesPerRow() / 2] = uint8_t(y / 13 % 2 ? 0xF0 : 0x0F);
            }
        }
        const int bpr = f.bytesPerRow(), h = f.height();
        std::vector<uint8_t> dilated(f.rows().size());
        // Expands the whole page at once into a second buffer, which serves as the reference for
        // both the planes and the boxes.
        ExpandImageBits(f.rows().data(), bpr, RECT{0, 0, bpr * 8 - 1, h - 1}, dilated.data(), bpr, 0, 0);
        const RECT areas[] = {{0, 0, bpr * 8 - 1, h - 1}, {13, 0, 901, 40},    {3, h - 35, bpr * 8 - 6, h - 1},
                              {200, 77, 1333, h / 2},  {0, h / 3, 517, h / 3}, {64, 1, 64, h - 2},
                              {0, 1, bpr * 8 - 1, 40}, {0, h - 35, bpr * 8 - 1, h - 1}, {0, h / 2, bpr * 8 - 1, h / 2}};
        for (const RECT &a : areas) {
            if (a.left > a.right || a.top > a.bottom || a.top < 0 || a.bottom >= h || a.right >= bpr * 8)
                continue; // (an area for the full-size pages only)
            // The area's left edge less the margin decides how the source bytes line up with the
            // plane, so each area is tried with two margins.
            for (const int margin : {8, 16}) {
                borders_detail::BitPlane want, got;
                borders_detail::CopyArea(dilated.data(), bpr, a.left, a.top, a.right, a.bottom, margin, want);
                // Made a band of rows at a time, as the analysis asks for them.
                borders_detail::AreaCopy banded(f.rows().data(), bpr, h, a.left, a.top, a.right, a.bottom, margin,
                                                true, got);
                // Asks for 97 more rows each time, and the last request usually goes past the end:
                // a height of 136 is asked for as 97 and then 194. The copy has to stop at the
                // plane's last row.
                for (int until = 97; until < got.height + 97; until += 97)
                    banded.copyTo(until);
                EXPECT_EQ(got.width, want.width);
                EXPECT_EQ(got.height, want.height);
                // Compares the complete words, so the margins and the unused bits at the row ends
                // must agree too.
                EXPECT_TRUE(got.bits == want.bits) << p.kind << " at " << p.dpi << ", area " << a.left << ","
                                                   << a.top << " - " << a.right << "," << a.bottom << " margin "
                                                   << margin;
                // A row the copy says repeats the one above does.
                int marked = 0, wrong = 0;
                // Starts at 1 because row 0 has none above it. A false mark is an error, since a
                // reader of the marks could then skip a row that differs; a repeat left unmarked
                // is not.
                for (int y = 1; y < got.height; ++y)
                    if (banded.equalAbove()[size_t(y)]) {
                        ++marked;
                        wrong += !std::equal(got.row(y), got.row(y) + got.words, got.row(y - 1));
                    }
                EXPECT_EQ(wrong, 0) << p.kind << " at " << p.dpi << ", area " << a.left << "," << a.top;
                // Without this a copy that never marked a row would pass. It asks for a quarter of
                // the rows, and only on tall areas of the full-size pages.
                if (p.kind != 3 && a.bottom - a.top > 1000) {
                    EXPECT_GT(marked, (a.bottom - a.top) / 4) << "the ruled rows are known to repeat";
                }
            }
        }
        if (p.kind == 3)
            continue; // no boxes on it
        GlobalImage plain(f);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, dilated.size());
        ASSERT_NE(copy, nullptr);
        std::memcpy(GlobalLock(copy), dilated.data(), dilated.size());
        GlobalUnlock(copy);
        RECT area{0, 0, bpr * 8 - 1, h - 1};
        OutLine *outer = nullptr, *inner = nullptr, *outerWant = nullptr, *innerWant = nullptr;
        // The plain page goes through the call that dilates as it copies, and the dilated page
        // through the ordinary one. Both must return the same number and the same lists in the
        // same order.
        const int n = Extract_ExpandedBorders(plain.handle(), bpr, h, p.dpi, &area, &outer, &inner);
        EXPECT_EQ(n, Extract_Borders(copy, bpr, h, p.dpi, &area, &outerWant, &innerWant));
        // Two empty results would agree as well, so some boxes must have been found.
        EXPECT_GT(n, 0);
        EXPECT_TRUE(Rects(outer) == Rects(outerWant)) << p.kind << " at " << p.dpi;
        EXPECT_TRUE(Rects(inner) == Rects(innerWant)) << p.kind << " at " << p.dpi;
        for (OutLine **ring : {&outer, &inner, &outerWant, &innerWant})
            free_outline(ring);
        GlobalFree(copy);
    }
}

class AtDpi : public ::testing::TestWithParam<int> {};

// Boxes come from ruled lines only: title type (口 and 国 of 10 to 20 mm in
// thick strokes), lines of small text whose letters nearly touch, and a
// solid block give no box; a label in a cell leaves the cell whole.
TEST_P(AtDpi, PrintedTextMakesNoBoxAndSplitsNoCell) {
    const int dpi = GetParam();
    Form form(Form::A4(dpi).width() / 2, Form::A4(dpi).height() / 3, dpi);
    int x = form.mm(5);
    for (double size : {10.0, 12.0, 15.0, 20.0}) {
        // The stroke is an eighth of the size, from 1.25 mm at 10 mm to 2.5 mm at 20 mm, so the
        // frames of these characters are closed shapes drawn much thicker than a rule.
        form.glyph(synthetic::Glyph::Kuchi, x, form.mm(5), form.mm(size), form.mm(size / 8));
        form.glyph(synthetic::Glyph::Kuni, x, form.mm(28), form.mm(size), form.mm(size / 8));
        x += form.mm(size + 2);
    }
    // Small type set tight: 0.1 mm between the letters closes in a
    // thickened picture.
    for (int i = 0; i < 12; ++i)
        form.glyph(synthetic::Glyph::Kuchi, form.mm(5) + i * form.mm(3.1), form.mm(52), form.mm(3), form.mm(0.3));
    form.text(Rect(form.mm(5), form.mm(57), form.mm(95), form.mm(66)), form.mm(3), 4);
    // A solid square of 15 mm, clear of the characters, the last of which ends near 68 mm.
    form.fill(Rect(form.mm(80), form.mm(5), form.mm(95), form.mm(20)));
    const Drawn cell = form.box(Rect(form.mm(5), form.mm(70), form.mm(60), form.mm(85)));
    form.label(cell.inner, form.mm(30), form.mm(4));
    const Found f = Extract(form);
    // The ruled cell must be the only result. One box too many means that type or the block was
    // taken for ruling.
    ASSERT_EQ(f.outer.size(), 1u);
    EXPECT_EQ(f.outer[0], cell.outer);
    ASSERT_EQ(f.inner.size(), 1u);
    EXPECT_EQ(f.inner[0], cell.inner);
}

// Rules broken in the scan by dropouts of up to 0.3 mm still close their
// boxes, straight or turned by a degree; hairlines and thin tables too, also
// turned by 1.5 degrees.
TEST_P(AtDpi, BrokenThinAndSlantedRulesStillClose) {
    const int dpi = GetParam();
    for (double skew : {0.0, 0.5, -1.0, 1.5}) {
        Form form(Form::A4(dpi).width() / 2, Form::A4(dpi).height() / 4, dpi);
        form.setSkew(skew, form.width() / 2, form.height() / 2);
        std::vector<Drawn> drawn;
        // Dashed rules are tried only up to one degree; at 1.5 degrees just the hairline box and
        // the thin table are drawn.
        if (std::abs(skew) <= 1.0) {
            // Width, dash and gap: 0.15 mm is barely more than one pixel at 200 dpi, so the line
            // is held to at least two.
            const LineStyle broken{std::max(2, form.mm(0.15)), form.mm(1.5), form.mm(0.3)};
            drawn.push_back(form.box(Rect(form.mm(5), form.mm(5), form.mm(40), form.mm(15)), broken));
        }
        drawn.push_back(form.box(Rect(form.mm(50), form.mm(5), form.mm(90), form.mm(15)), LineStyle{1}));
        drawn.push_back(form.table(form.mm(5), form.mm(25), std::vector<int>(5, form.mm(8)),
                                   std::vector<int>(2, form.mm(6)), std::max(1, form.mm(0.1))));
        const Found f = Extract(form);
        size_t cells = 0;
        for (const Drawn &d : drawn) {
            cells += d.cells.size();
            for (const RECT &c : d.cells)
                EXPECT_EQ(CellsHolding(f.inner, c), 1) << skew << " at " << c.left << "," << c.top;
        }
        // Twelve cells with the broken box and eleven without it. As each drawn cell was already
        // found once, an equal total means none was added or split.
        EXPECT_EQ(f.inner.size(), cells) << skew;
    }
}

// Runs both AtDpi tests at each resolution; their sizes are given in millimetres, so the same
// drawings scale with it.
INSTANTIATE_TEST_SUITE_P(Borders, AtDpi, ::testing::Values(200, 300, 400, 600));

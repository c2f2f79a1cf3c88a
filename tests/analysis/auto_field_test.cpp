// Automatic field creation on synthetic forms: which field the boxes around
// a point or a band give, the separator scans, the default attributes, the
// error codes with their messages and the limits.
#include "analysis_fixture.h"

#include "model/analysis/analysis_geometry.h"
#include "model/analysis/outline_ring.h"
#include "platform/byte_io.h"
#include "platform/sjis.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using analysistest::AnalysedForm;
using analysistest::PointAt;
using synthetic::Form;
using synthetic::Rect;

namespace {

// The expected texts are written out in full and compared as whole strings, so a change of kana
// width or of the line break in a message fails these tests.
const QString kMsgRowDigits = QStringLiteral("表形式ﾌｨｰﾙﾄﾞの行毎の桁数が違っています");
const QString kMsgFaint = QStringLiteral("直線がかすれています。スキャナーの\n読み取り濃度を変えて再スキャンして下さい。");
const QString kMsgSeveral = QStringLiteral("複数フィールドが選択されました\n１フィールドずつ範囲指定して下さい");
const QString kMsgMemory = QStringLiteral("作業領域が確保できません!!");

// Moves each side outwards by d pixels, so that a band made from a table's outer rectangle
// encloses the whole drawn border.
RECT Grow(const RECT &r, int d) { return Rect(r.left - d, r.top - d, r.right + d, r.bottom + d); }

// The field covers the drawn box within the analysis' one-pixel slack.
void ExpectCovers(const RECT &got, const RECT &want) {
    // The sides are compared one by one, so a failure names the side that is off. With want.left
    // at 100, a got.left from 98 to 102 passes.
    EXPECT_NEAR(got.left, want.left, 2);
    EXPECT_NEAR(got.top, want.top, 2);
    EXPECT_NEAR(got.right, want.right, 2);
    EXPECT_NEAR(got.bottom, want.bottom, 2);
}

// ---------------------------------------------------------------- the main kinds

TEST(CreateFieldFromRect, OneCellGivesOneFieldOverTheWholeBox) {
    // At 300 dpi, 40 by 8 mm is about 472 by 94 pixels. The 13 mm threshold is 154 pixels there,
    // so the width exceeds it and the height does not, which leads to kind 1 below.
    Form f(1200, 800, 300);
    const auto box = f.box(Rect(100, 100, 100 + f.mm(40) - 1, 100 + f.mm(8) - 1), {4});
    AnalysedForm a(f);
    a.analyse();
    testsupport::MessageBoxRecorder boxes;
    CField *field = nullptr;
    int16_t index = -1;
    ASSERT_EQ(a.create(PointAt(box.inner), &field, &index), FIELD_CREATE_NEW);
    ASSERT_NE(field, nullptr);
    // The index counts positions in the field list from 0, while nFieldNo starts at 1, so the
    // first field has index 0 and number 1.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(a.fields().size(), 1u);
    EXPECT_EQ(a.tmpl.nFieldCount, 1);
    EXPECT_EQ(field->attr.nFieldNo, 1);
    ExpectCovers(field->rcField, box.outer);
    EXPECT_EQ(field->attr.nCells, 1);
    EXPECT_EQ(field->wFlags, 0);
    EXPECT_EQ(field->pCells, nullptr);
    EXPECT_EQ(field->attr.nKind, 1); // 40 mm wide (over 13 mm), 8 mm high
    EXPECT_TRUE(boxes.shown().empty());

    // The same point again hits the field.
    CField *hit = nullptr;
    // A hit must return the existing field and its index, and the list must not grow; the view can
    // then select a field with the same call that creates one.
    EXPECT_EQ(a.create(PointAt(box.inner), &hit, &index), FIELD_CREATE_HIT);
    EXPECT_EQ(hit, field);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(a.fields().size(), 1u);
}

// Solid separators cut the comb into eight inner cells, and creation from one of them must gather
// its neighbours into a single field. No flag is set, because the digits come from real cells and
// not from a scan for dots or ticks.
TEST(CreateFieldFromRect, EightCombBoxesGiveOneFieldOfEightDigits) {
    Form f(1200, 800, 300);
    const auto comb = f.comb(100, 100, f.mm(5), f.mm(7), 8);
    AnalysedForm a(f);
    a.analyse();
    // The cell count is asserted first, so that a failure of the analysis is not mistaken for a
    // failure of the field creation.
    ASSERT_EQ(count_outline(a.inner), 8);
    CField *field = nullptr;
    ASSERT_EQ(a.createAt(comb.cells[3], &field), FIELD_CREATE_NEW);
    ExpectCovers(field->rcField, comb.outer);
    EXPECT_EQ(field->attr.nCells, 8);
    EXPECT_EQ(field->wFlags, 0);
    EXPECT_EQ(field->pCells, nullptr);
    // Several cells are enough for kind 2; SetDefaultFieldAttr gives the same kind for 100 by 80
    // pixels with eight cells.
    EXPECT_EQ(field->attr.nKind, 2);
    // Every other box of the comb now hits that field.
    for (const RECT &c : comb.cells)
        EXPECT_EQ(a.createAt(c), FIELD_CREATE_HIT);
    EXPECT_EQ(a.fields().size(), 1u);
}

TEST(CreateFieldFromRect, SixDigitsSplitByDottedLinesGiveADottedDigitField) {
    Form f(1400, 600, 300);
    synthetic::CombStyle dotted;
    dotted.separator = synthetic::Separator::Dotted;
    const auto comb = f.comb(100, 100, f.mm(10) - 3, f.mm(8), 6, dotted); // a 60 mm box
    AnalysedForm a(f);
    a.analyse();
    CField *field = nullptr;
    ASSERT_EQ(a.createAt(comb.cells[0], &field), FIELD_CREATE_NEW);
    ExpectCovers(field->rcField, comb.outer);
    EXPECT_EQ(field->attr.nCells, 6);
    // The flags are compared for equality, so a field that also carried the tick flag would fail.
    EXPECT_EQ(field->wFlags, FLD_DOTTED_SEPS);
}

TEST(CreateFieldFromRect, TickSeparatorsGiveATickDigitField) {
    Form f(1400, 600, 300);
    synthetic::CombStyle ticks;
    ticks.separator = synthetic::Separator::Tick;
    const auto comb = f.comb(100, 100, f.mm(6), f.mm(8), 3, ticks); // 18 mm: one search
    const auto wide = f.comb(100, 300, f.mm(6), f.mm(8), 7, ticks); // 42 mm: searched in strips
    // The style is changed after the first two combs are drawn, so the third alone has its ticks
    // at the top. Moving this line up would lose the cases with the default tick position.
    ticks.ticksFromTop = true;
    const auto top = f.comb(700, 100, f.mm(6), f.mm(8), 4, ticks);
    AnalysedForm a(f);
    a.analyse();
    struct Case {
        RECT cell, outer;
        int digits;
    } cases[] = {{comb.cells[2], comb.outer, 3}, {wide.cells[0], wide.outer, 7}, {top.cells[1], top.outer, 4}};
    for (const Case &c : cases) {
        CField *field = nullptr;
        ASSERT_EQ(a.createAt(c.cell, &field), FIELD_CREATE_NEW);
        ExpectCovers(field->rcField, c.outer);
        EXPECT_EQ(field->attr.nCells, c.digits);
        EXPECT_EQ(field->wFlags, FLD_TICK_SEPS);
    }
}

// Each of the twelve cells must answer FIELD_CREATE_NEW, so a field made on one cell may not cover
// its neighbours. The fields share the table's border as rcFrame, while rcField is the single
// cell.
TEST(CreateFieldFromRect, ATableGivesTableFieldsOnItsCells) {
    Form f(1400, 900, 300);
    const auto table = f.table(100, 100, {f.mm(20), f.mm(30), f.mm(25)}, {f.mm(6), f.mm(6), f.mm(6), f.mm(6)});
    AnalysedForm a(f);
    a.analyse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            CField *field = nullptr;
            ASSERT_EQ(a.createAt(table.cell(r, c), &field), FIELD_CREATE_NEW) << r << "," << c;
            EXPECT_EQ(field->wFlags, FLD_TABLE);
            ExpectCovers(field->rcFrame, table.outer);
            ExpectCovers(field->rcField, table.cell(r, c));
            EXPECT_EQ(field->attr.nCells, 1);
        }
    EXPECT_EQ(a.fields().size(), 12u);
    EXPECT_STREQ(a.tmpl.szVersion, "4.03");
}

// A band takes the whole column as one field, where a point would make a field on one cell. Here
// nCells counts the rows, and FLD_TABLE_ROWS marks that meaning.
TEST(CreateFieldFromRect, ABandOverAOneColumnTableGivesOneFieldOfFourRows) {
    Form f(1000, 900, 300);
    const auto table = f.table(100, 100, {f.mm(10)}, {f.mm(6), f.mm(6), f.mm(6), f.mm(6)});
    AnalysedForm a(f);
    a.analyse();
    CField *field = nullptr;
    ASSERT_EQ(a.create(Grow(table.outer, 10), &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->wFlags, FLD_TABLE | FLD_TABLE_ROWS);
    EXPECT_EQ(field->attr.nCells, 4);
    // The frame follows the outer border of the table, while rcField runs from the top left of the
    // first cell to the bottom right of the last.
    ExpectCovers(field->rcFrame, table.outer);
    ExpectCovers(field->rcField, synthetic::Rect(table.cell(0, 0).left, table.cell(0, 0).top,
                                                 table.cell(3, 0).right, table.cell(3, 0).bottom));
}

// The boxes are 70 pixels wide and start every 90 pixels, so 20 pixels of paper separate them. No
// common border exists, and the band from 80 to 480 is what joins them into one field, which
// therefore keeps its own list of cells.
TEST(CreateFieldFromRect, ABandOverSeparateBoxesGivesADigitBoxField) {
    Form f(1200, 600, 300);
    std::vector<RECT> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(f.box(Rect(100 + i * 90, 100, 100 + i * 90 + 69, 189), {3}).outer);
    AnalysedForm a(f);
    a.analyse();
    CField *field = nullptr;
    ASSERT_EQ(a.create(Rect(80, 80, 480, 210), &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->wFlags, FLD_DIGIT_BOXES);
    EXPECT_EQ(field->attr.nCells, 4);
    ASSERT_EQ(count_outline(field->pCells), 4);
    LONG lastLeft = -1;
    for (OutLine *c : OutlineRange(field->pCells)) {
        // The cells must be listed strictly from left to right, because their order is the order
        // of the digits. Starting at -1 lets a first cell at column 0 pass.
        EXPECT_GT(c->rc.left, lastLeft);
        lastLeft = c->rc.left;
    }
    // The field also spans the gaps, from the left side of the first box at 100 to the right side
    // of the last at 439.
    ExpectCovers(field->rcField, Rect(boxes[0].left, boxes[0].top, boxes[3].right, boxes[3].bottom));
    // A point in any box now hits it through its cells.
    EXPECT_EQ(a.createAt(boxes[2]), FIELD_CREATE_HIT);
}

// ---------------------------------------------------------------- errors and their messages

TEST(CreateFieldFromRect, RowsOfDifferentLengthAreRefusedUnderTheRectangleRule) {
    Form f(1200, 800, 300);
    const auto table = f.table(100, 100, {f.mm(8), f.mm(8), f.mm(8), f.mm(8)}, {f.mm(6), f.mm(6)});
    // Filling the cell with ink removes it from the analysis: 8 cells become 7, in rows of 4 and
    // 3. A band needs rows of equal length and is refused, while a point depends on the box around
    // it and still works.
    f.fill(table.cell(1, 3)); // the second row has one cell fewer
    AnalysedForm a(f);
    a.analyse();
    ASSERT_EQ(count_outline(a.inner), 7);
    testsupport::MessageBoxRecorder boxes;
    EXPECT_EQ(a.create(Grow(table.outer, 8)), FIELD_ERR_ROW_DIGITS);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), kMsgRowDigits);
    EXPECT_TRUE(a.fields().empty());
    // From a point the containing box gives a table field on that cell.
    boxes.clear();
    CField *field = nullptr;
    ASSERT_EQ(a.createAt(table.cell(1, 1), &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->wFlags, FLD_TABLE);
    ExpectCovers(field->rcField, table.cell(1, 1));
    EXPECT_TRUE(boxes.shown().empty());
}

// The three boxes are 60, 300 and 761 pixels wide, too unequal to be the digits of one field. The
// test with four boxes of 70 pixels each is the accepted counterpart.
TEST(CreateFieldFromRect, BordersOfVeryDifferentWidthsAreSeveralFields) {
    Form f(1600, 600, 300);
    f.box(Rect(100, 100, 159, 189));
    f.box(Rect(200, 100, 499, 189));
    f.box(Rect(540, 100, 1300, 189));
    AnalysedForm a(f);
    a.analyse();
    testsupport::MessageBoxRecorder boxes;
    EXPECT_EQ(a.create(Rect(50, 50, 1400, 250)), FIELD_ERR_SEVERAL);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), kMsgSeveral);
    EXPECT_TRUE(a.fields().empty());
}

// The form is blank, so the analysis finds nothing and the border is added to the ring by hand.
// That must happen after analyse(), which fills the rings. A border without any cell inside is the
// sign of lines too faint to follow.
TEST(CreateFieldFromRect, ABoxWithoutCellsHasFaintLines) {
    Form f(800, 600, 300);
    AnalysedForm a(f);
    a.analyse();
    // An outer border the cells of which the analysis lost.
    analysis::AppendRect(&a.outer, Rect(100, 100, 400, 300));
    testsupport::MessageBoxRecorder boxes;
    // A point inside the border and a band around it take different rules, and both must end in
    // the same error and message.
    EXPECT_EQ(a.create(Rect(250, 200, 250, 200)), FIELD_ERR_FAINT);
    EXPECT_EQ(boxes.last(), kMsgFaint);
    // The rectangle rule says the same for a band around it.
    boxes.clear();
    EXPECT_EQ(a.create(Rect(90, 90, 410, 310)), FIELD_ERR_FAINT);
    EXPECT_EQ(boxes.last(), kMsgFaint);
    EXPECT_TRUE(a.fields().empty());
}

// The codes -201 and 7 stand for values outside the known errors and must give the general message
// instead of silence.
TEST(ShowFieldCreateError, EveryCodeHasItsMessage) {
    const struct {
        int code;
        QString text;
    } cases[] = {
        {FIELD_ERR_ROW_DIGITS, kMsgRowDigits},
        {FIELD_ERR_FAINT, kMsgFaint},
        {FIELD_ERR_SEVERAL, kMsgSeveral},
        {FIELD_ERR_MEMORY, kMsgMemory},
        {FIELD_ERR_LIMIT, QStringLiteral("作成できるフィールドは999個までです")},
        {-201, QStringLiteral("Message number error !!")},
        {7, QStringLiteral("Message number error !!")},
    };
    for (const auto &c : cases) {
        // A new recorder for each code makes the count of 1 mean one box for that code and not a
        // running total.
        testsupport::MessageBoxRecorder boxes;
        ShowFieldCreateError(c.code);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last(), c.text) << c.code;
    }
}

// ---------------------------------------------------------------- refused input

TEST(CreateFieldFromRect, RefusesPointsOffTheImageBeforeReadingIt) {
    // A box over the whole image means that a coordinate merely clamped to the edge could still
    // land in a box. The expected FIELD_CREATE_NONE therefore shows that the bounds themselves are
    // checked.
    Form f(640, 400, 300);
    f.box(Rect(0, 0, 639, 399)); // a box over the whole image
    f.box(Rect(100, 100, 300, 200));
    AnalysedForm a(f);
    a.analyse();
    // The limits are exclusive: with 80 bytes per row W is 640, so column 640 is refused and 639
    // is accepted. The list also holds bands with one side outside and one whose left side is
    // greater than its right.
    const int W = a.bytesPerRow() * 8, H = a.height();
    const RECT bad[] = {Rect(W, 50, W, 50),     Rect(W + 5, 50, W + 5, 50), Rect(50, H, 50, H),
                        Rect(-1, 50, -1, 50),   Rect(50, -3, 50, -3),       Rect(10, 10, W, 20),
                        Rect(10, 10, 20, H),    Rect(30, 30, 20, 40)};
    testsupport::MessageBoxRecorder boxes;
    for (const RECT &r : bad) {
        // Both outputs start with junk values, so the checks below show that a refused call resets
        // them to null and -1. The junk pointer is never followed.
        CField *field = reinterpret_cast<CField *>(0x1);
        int16_t index = 7;
        EXPECT_EQ(CreateFieldFromRect(&a.tmpl, &field, &index, r, a.bits, a.bytesPerRow(), a.height(), a.dpi(),
                                      a.outer, &a.inner),
                  FIELD_CREATE_NONE);
        EXPECT_EQ(field, nullptr);
        EXPECT_EQ(index, -1);
    }
    // Refusal of such input is silent: no field, no message box.
    EXPECT_TRUE(a.fields().empty());
    EXPECT_TRUE(boxes.shown().empty());
    // A resolution of 0 is refused too.
    EXPECT_EQ(CreateFieldFromRect(&a.tmpl, nullptr, nullptr, Rect(200, 150, 200, 150), a.bits, a.bytesPerRow(),
                                  a.height(), 0, a.outer, &a.inner),
              FIELD_CREATE_NONE);
    // The last column and row inside are still fine.
    EXPECT_NE(a.create(Rect(W - 1, H - 1, W - 1, H - 1)), FIELD_ERR_MEMORY);
}

// Row 1 is the inked one, and the column range includes both ends, so 0 to 31 counts 32 pixels.
TEST(CountInkInRowSpan, CountsTheSpanAndRefusesOutsideRowsAndColumns) {
    Form f(32, 4, 300);
    for (int x = 0; x < 32; ++x)
        f.setPixel(x, 1);
    const uint8_t *rows = f.rows().data();
    const int bpr = f.bytesPerRow(), h = f.height();
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 1, 0, 31), 32);
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 1, 3, 5), 3);   // inside one byte
    // Columns 6 to 17 take 2 bits of the first byte, all 8 of the second and 2 of the third, which
    // makes 12.
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 1, 6, 17), 12); // across bytes
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 0, 0, 31), 0);
    // A span that leaves the image counts as 0 and is not clipped: columns 0 to 32 of a row 32
    // pixels wide give 0, not 32. The same holds for rows -1 and 4 of four rows and for a reversed
    // span.
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, -1, 0, 5), 0);
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 4, 0, 5), 0);
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 1, -1, 5), 0);
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 1, 0, 32), 0);
    EXPECT_EQ(CountInkInRowSpan(rows, bpr, h, 1, 9, 8), 0);
}

TEST(SeparatorScans, AResolutionOfZeroOrNoImageGivesOneDigit) {
    Form f(1400, 600, 300);
    synthetic::CombStyle ticks;
    ticks.separator = synthetic::Separator::Tick;
    const auto comb = f.comb(100, 100, f.mm(12), f.mm(8), 6, ticks); // wide: strips of 10 mm
    synthetic::GlobalImage img(f);
    int digits = 0;
    // The normal scan comes first and finds all six digits, so the results of 1 below come from
    // the arguments and not from an unreadable drawing.
    EXPECT_EQ(ScanTickSeparators(comb.inner, comb.inner, img.handle(), f.bytesPerRow(), f.height(), 300, &digits), 6);
    EXPECT_EQ(digits, 6);
    // One digit is the answer when nothing can be searched, so a caller never divides a field by
    // zero digits. The case of 1 dpi matters as well: a strip of 10 mm is then about 0.4 pixel
    // wide, although the resolution is not 0.
    EXPECT_EQ(ScanTickSeparators(comb.inner, comb.inner, img.handle(), f.bytesPerRow(), f.height(), 0, &digits), 1);
    EXPECT_EQ(ScanTickSeparators(comb.inner, comb.inner, img.handle(), f.bytesPerRow(), f.height(), 1, &digits), 1);
    EXPECT_EQ(ScanDottedSeparators(comb.outer, img.handle(), f.bytesPerRow(), f.height(), 0, &digits, 0), 1);
    EXPECT_EQ(ScanDottedSeparators(comb.outer, nullptr, f.bytesPerRow(), f.height(), 300, &digits, 0), 1);
}

TEST(SeparatorScans, DottedRunsNeedThreeDots) {
    Form f(1400, 600, 300);
    const RECT box = f.box(Rect(100, 100, 100 + f.mm(60), 100 + f.mm(8)), {3}).outer;
    // A dot of 0.5 mm is about 6 pixels at 300 dpi, and with an equal gap the dots repeat every 12
    // pixels.
    const int dot = f.mm(0.5);
    // Five separators of five dots, one of only two dots (no separator).
    for (int k = 1; k <= 5; ++k)
        for (int i = 0; i < 5; ++i)
            f.fill(Rect(100 + k * f.mm(10), 112 + i * 2 * dot, 100 + k * f.mm(10) + dot - 1, 112 + i * 2 * dot + dot - 1));
    synthetic::GlobalImage img(f);
    int digits = 0;
    // Five separators divide the box into six digits. The second form holds a single run of two
    // dots, too short to count, and stays at one digit.
    EXPECT_EQ(ScanDottedSeparators(box, img.handle(), f.bytesPerRow(), f.height(), 300, &digits, 0), 6);
    Form g(1400, 600, 300);
    g.box(box, {3});
    for (int i = 0; i < 2; ++i)
        g.fill(Rect(100 + f.mm(10), 112 + i * 2 * dot, 100 + f.mm(10) + dot - 1, 112 + i * 2 * dot + dot - 1));
    synthetic::GlobalImage img2(g);
    EXPECT_EQ(ScanDottedSeparators(box, img2.handle(), g.bytesPerRow(), g.height(), 300, &digits, 0), 1);
}

// ---------------------------------------------------------------- attributes

TEST(SetDefaultFieldAttr, KindsAndValuesFollowTheSize) {
    // SetDefaultFieldAttr takes no resolution, so the thresholds must be set before it is called.
    // For example, 13 mm at 300 dpi is 153.5 pixels, rounded to 154.
    SetFieldSizeThresholds(300); // T13 = 154, T7.5 = 89, T6.5 = 77
    // The rows differ in as little as possible. Sizes of 200 by 200 appear twice, and four rows
    // instead of one turn kind 4 into kind 2. Widths of 60 and 80 lie on either side of the 6.5 mm
    // threshold of 77 and give the same kind with different cell flags.
    struct Case {
        int charWidth, height, rows, cells;
        int kind;
        uint8_t cellFlag;
        int32_t value6;
        int16_t value7;
        uint32_t head;
    } cases[] = {
        {200, 200, 1, 1, 4, 0, 0, 0, 2},         // both over 13 mm: kept members
        {200, 80, 1, 1, 1, 5, 2, 0, 2},          // one over 13 mm
        {60, 80, 1, 1, 2, 2, 0x200, 6, 2},       // narrow
        {80, 80, 1, 1, 2, 10, 0x2400, 3, 2},     // below 7.5 mm
        {100, 80, 1, 8, 2, 10, 0x3F00, 3, 1},    // several cells
        {200, 200, 4, 1, 2, 10, 0x3F00, 3, 1},   // several rows
    };
    for (const Case &c : cases) {
        // A fresh field for each case keeps values written by an earlier case from satisfying a
        // check.
        CField field;
        SetDefaultFieldAttr(nullptr, &field, c.charWidth, c.height, c.rows, c.cells);
        const FIELD_ATTR &a = field.attr;
        SCOPED_TRACE(c.charWidth * 1000 + c.cells);
        EXPECT_EQ(a.nKind, c.kind);
        EXPECT_EQ(a.nValue3, 1);
        EXPECT_EQ(a.bCellFlag, c.cellFlag);
        EXPECT_EQ(a.lValue6, c.value6);
        EXPECT_EQ(a.nValue7, c.value7);
        if (c.kind == 1) {
            EXPECT_EQ(a.nValue4, 423);
            EXPECT_EQ(a.nValue5, 523);
        }
        const auto *s = reinterpret_cast<const uint8_t *>(a.szSample);
        EXPECT_EQ(platform::LoadU32(s), c.head);
        // The mark at offset 19 goes with the head value: a head of 2 has the single-byte question
        // mark, a head of 1 the double-byte one in Shift-JIS.
        const std::string mark = c.head == 2 ? std::string("?") : platform::Sjis("？");
        EXPECT_EQ(std::string(a.szSample + 19), mark);
        // The sample holds one 0xDB byte for each digit and a closing comma, so one row of eight
        // cells gives nine bytes. Kind 4 has no sample text.
        const std::string sample(a.szSample + kSampleTextOffset);
        if (c.kind == 4)
            EXPECT_TRUE(sample.empty());
        else
            EXPECT_EQ(sample, std::string(size_t(c.rows * c.cells), '\xDB') + ",");
    }
}

TEST(SetDefaultFieldAttr, TheSampleTextNeverRunsPastItsBlock) {
    SetFieldSizeThresholds(300);
    // The first three counts are passed as one row of cells and the last as 5 rows of 1000.
    // Written in full, 5000 digits would run over the word at 2056 that is watched here.
    for (int cells : {499, 998, 999, 5000}) {
        CField field;
        auto *s = reinterpret_cast<uint8_t *>(field.attr.szSample);
        // Known patterns are laid behind the text before the call. The word at 2056 starts with
        // all bits set, so exactly the three cleared bits show, and any stray write to the 0x5A
        // bytes after it is found.
        platform::StoreU32(s + 2056, 0xFFFFFFFFu);
        std::memset(s + 2060, 0x5A, FIELD_ATTR_SAMPLE_SIZE - 2060);
        SetDefaultFieldAttr(nullptr, &field, 40, 80, cells > 999 ? 5 : 1, cells > 999 ? 1000 : cells);
        const std::string sample(field.attr.szSample + kSampleTextOffset);
        // The length must be strictly below the block size so that the terminating NUL fits too. A
        // shortened text still ends with its comma.
        EXPECT_LT(sample.size(), size_t(kSampleTextBlock)) << cells;
        EXPECT_EQ(sample.back(), ',');
        EXPECT_EQ(platform::LoadU32(s + 2056), 0xFFFF1FFFu); // bits 13-15 cleared, nothing else touched
        for (int i = 2060; i < FIELD_ATTR_SAMPLE_SIZE; ++i)
            ASSERT_EQ(s[i], 0x5A) << i;
    }
}

// ---------------------------------------------------------------- numbering and limits

TEST(CreateFieldFromRect, NumbersContinueFromTheCountAndAnInnerFieldWins) {
    Form f(1400, 800, 300);
    const auto comb = f.comb(100, 100, f.mm(5), f.mm(7), 6);
    const auto other = f.box(Rect(800, 100, 1100, 200));
    AnalysedForm a(f);
    a.analyse();
    // A drawn field inside the comb's box, numbered 41 of a form whose count is 41.
    CField *drawn = create_fld(&a.tmpl.pFields);
    // The drawn field lies over the first two cells of the comb, 3 pixels inside their borders,
    // and leaves the cell with index 4 free for the click below.
    drawn->rcField = Rect(comb.cells[0].left + 3, comb.cells[0].top + 3, comb.cells[1].right - 3,
                          comb.cells[1].bottom - 3);
    drawn->attr.nFieldNo = 41;
    a.tmpl.nFieldCount = 41;
    // The comb's point outside the drawn field: the whole box would take the
    // drawn field in, so only the cell under the point becomes a table field.
    CField *field = nullptr;
    ASSERT_EQ(a.createAt(comb.cells[4], &field), FIELD_CREATE_NEW);
    // The new number is the count plus one, 42, although the list held a single field. Numbers
    // follow nFieldCount and not the length of the list.
    EXPECT_EQ(field->attr.nFieldNo, 42);
    EXPECT_EQ(field->wFlags, FLD_TABLE);
    ExpectCovers(field->rcField, comb.cells[4]);
    ASSERT_EQ(a.createAt(other.inner, &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->attr.nFieldNo, 43);
    EXPECT_EQ(a.tmpl.nFieldCount, 43);
}

// The point lies in the large box but outside the small one, so the new field would enclose the
// older table's frame. The older field stays, the new one is dropped, and the count remains 1, so
// the next field can still take number 2.
TEST(CreateFieldFromRect, AFieldRemovedForAnOlderOneUsesUpNoNumber) {
    Form f(1400, 800, 300);
    f.box(Rect(100, 100, 900, 500), {3});
    const auto innerBox = f.box(Rect(300, 250, 500, 350), {3});
    AnalysedForm a(f);
    a.analyse();
    ASSERT_EQ(count_outline(a.outer), 2);
    // An older table field whose frame lies inside the outer box.
    CField *old = create_fld(&a.tmpl.pFields);
    old->rcField = Rect(310, 260, 490, 340);
    old->rcFrame = innerBox.outer;
    old->wFlags = FLD_TABLE;
    old->attr.nFieldNo = 1;
    a.tmpl.nFieldCount = 1;
    // Starting from a junk pointer shows that the output is cleared, so the caller is not left
    // with a pointer to a removed field.
    CField *field = reinterpret_cast<CField *>(0x1);
    EXPECT_EQ(a.createAt(Rect(120, 120, 200, 200), &field), FIELD_CREATE_NONE);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(a.fields().size(), 1u);
    EXPECT_EQ(a.tmpl.nFieldCount, 1);
}

TEST(CreateFieldFromRect, NoFieldIsNumberedAbove999) {
    Form f(1200, 800, 300);
    const auto box = f.box(Rect(100, 100, 400, 200));
    const auto comb = f.comb(100, 400, f.mm(5), f.mm(7), 4);
    AnalysedForm a(f);
    a.analyse();
    // The 998 filler fields are tiny and sit at (1000, 700), away from both boxes, so none of them
    // can answer a click or be enclosed by a new field.
    for (int i = 1; i <= 998; ++i) {
        CField *d = create_fld(&a.tmpl.pFields);
        d->rcField = Rect(1000, 700, 1001, 701);
        d->attr.nFieldNo = int16_t(i);
    }
    a.tmpl.nFieldCount = 998;
    CField *field = nullptr;
    ASSERT_EQ(a.createAt(box.inner, &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->attr.nFieldNo, 999);
    testsupport::MessageBoxRecorder boxes;
    // Number 999 has just been used, so the next creation fails, returns no field and leaves both
    // the count and the list at 999. A hit needs no number and therefore still succeeds
    // afterwards.
    EXPECT_EQ(a.createAt(comb.cells[0], &field), FIELD_ERR_LIMIT);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(a.tmpl.nFieldCount, 999);
    EXPECT_EQ(a.fields().size(), 999u);
    EXPECT_TRUE(boxes.shown().empty()); // the caller shows its limit message once
    // Hits still answer at the limit.
    EXPECT_EQ(a.createAt(box.inner), FIELD_CREATE_HIT);
    for (const CField *fl : a.fields())
        EXPECT_LE(fl->attr.nFieldNo, 999);
}

// ---------------------------------------------------------------- cell lists

TEST(GroupCellsIntoRows, RowsInReadingOrderAndTheirLengthCheck) {
    // The cells are added out of order, and their tops differ by 2 pixels within a row: 10 and 12
    // form the first row, 50 and 52 the second. The function must tolerate that offset and reorder
    // the ring in place.
    OutLine *ring = nullptr;
    for (RECT r : {Rect(60, 52, 90, 80), Rect(10, 10, 40, 40), Rect(60, 12, 90, 41), Rect(10, 50, 40, 81)})
        analysis::AppendRect(&ring, r);
    int rows = 0, perRow = 0;
    ASSERT_EQ(GroupCellsIntoRows(ring, &rows, &perRow), 1);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(perRow, 2);
    const auto order = AnalysedForm::Rects(ring);
    EXPECT_EQ(order[0].left, 10);
    EXPECT_EQ(order[0].top, 10);
    EXPECT_EQ(order[1].left, 60);
    EXPECT_EQ(order[2], Rect(10, 50, 40, 81));
    EXPECT_EQ(order[3], Rect(60, 52, 90, 80));
    // A row with one cell after two rows of two breaks the equal length, so the result changes
    // from 1 to the row error.
    analysis::AppendRect(&ring, Rect(110, 100, 140, 130)); // a third row of one
    EXPECT_EQ(GroupCellsIntoRows(ring, &rows, &perRow), CELLS_ERR_ROW_DIGITS);
    free_outline(&ring);
}

TEST(CollectCellsAround, APointGivesTheSmallestCellHoldingIt) {
    // The first cell contains the other two. The point (20, 20) lies in it and in the cell from 10
    // to 50, and the smaller one must win.
    OutLine *cells = nullptr, *out = nullptr;
    for (RECT r : {Rect(0, 0, 100, 100), Rect(10, 10, 50, 50), Rect(60, 10, 90, 50)})
        analysis::AppendRect(&cells, r);
    EXPECT_EQ(CollectCellsAround(Rect(20, 20, 20, 20), cells, &out), 1);
    ASSERT_EQ(count_outline(out), 1);
    EXPECT_EQ(out->pNext->rc, Rect(10, 10, 50, 50));
    // The collected ring is separate from the source cells and belongs to the test, which frees it
    // before out is used again.
    free_outline(&out);
    // Without the overlap step, the nesting cell is kept too.
    EXPECT_EQ(CollectCellsNear(Rect(20, 20, 20, 20), cells, &out), 2);
    free_outline(&out);
    // A band over both small cells collects them, not their container.
    EXPECT_EQ(CollectCellsAround(Rect(5, 5, 95, 60), cells, &out), 2);
    free_outline(&out);
    free_outline(&cells);
}

} // namespace

// ---------------------------------------------------------------- the main kinds at several resolutions

class AtResolution : public ::testing::TestWithParam<int> {
protected:
    // Gives a page of 120 by 80 mm at the resolution under test, cut down to whole pixels: 1417 by
    // 944 at 300 dpi. Tests that place their drawings in millimetres thus describe the same paper
    // form each time.
    Form page() const {
        const int dpi = GetParam();
        return Form(int(120 / 25.4 * dpi), int(80 / 25.4 * dpi), dpi);
    }
};

TEST_P(AtResolution, BoxCombDottedTicksAndTable) {
    Form f = page();
    // The shapes are placed in millimetres so that none touches another at any resolution. In the
    // second band, for example, the dotted comb runs from 10 to about 70 mm and the tick comb
    // starts at 80 mm.
    const int m = f.mm(10);
    const auto box = f.box(Rect(m, m, m + f.mm(30), m + f.mm(8)), {f.mm(0.3)});
    const auto comb = f.comb(m + f.mm(45), m, f.mm(5), f.mm(7), 8);
    synthetic::CombStyle dotted;
    dotted.separator = synthetic::Separator::Dotted;
    const auto dots = f.comb(m, m + f.mm(15), f.mm(10) - 1, f.mm(8), 6, dotted);
    synthetic::CombStyle ticks;
    ticks.separator = synthetic::Separator::Tick;
    const auto tick = f.comb(m + f.mm(70), m + f.mm(15), f.mm(6), f.mm(8), 4, ticks);
    const auto table = f.table(m, m + f.mm(30), {f.mm(20), f.mm(30)}, {f.mm(6), f.mm(6), f.mm(6), f.mm(6)});
    AnalysedForm a(f);
    a.analyse();

    struct Case {
        RECT cell, outer;
        int digits;
        uint16_t flags;
    } cases[] = {{box.inner, box.outer, 1, 0},
                 {comb.cells[5], comb.outer, 8, 0},
                 {dots.cells[2], dots.outer, 6, FLD_DOTTED_SEPS},
                 {tick.cells[1], tick.outer, 4, FLD_TICK_SEPS}};
    // All fields are made on one form in turn, so each FIELD_CREATE_NEW also shows that the
    // earlier fields do not reach over the next shape. The digit counts 1, 8, 6 and 4 differ and
    // identify the shape in a failure message.
    for (const Case &c : cases) {
        CField *field = nullptr;
        ASSERT_EQ(a.createAt(c.cell, &field), FIELD_CREATE_NEW) << c.digits;
        ExpectCovers(field->rcField, c.outer);
        EXPECT_EQ(field->attr.nCells, c.digits);
        EXPECT_EQ(field->wFlags, c.flags);
    }
    for (int r = 0; r < 4; ++r) {
        CField *field = nullptr;
        ASSERT_EQ(a.createAt(table.cell(r, 1), &field), FIELD_CREATE_NEW);
        EXPECT_EQ(field->wFlags, FLD_TABLE);
        ExpectCovers(field->rcField, table.cell(r, 1));
        ExpectCovers(field->rcFrame, table.outer);
    }
}

TEST_P(AtResolution, SlightlySkewedCombStillGivesItsDigits) {
    Form f = page();
    // The skew is set before the comb is drawn so that the comb comes out turned. Over its 40 mm,
    // 0.4 degrees shift the lines by about 0.28 mm, or 3 pixels at 300 dpi.
    f.setSkew(0.4, f.width() / 2, f.height() / 2);
    f.comb(f.mm(10), f.mm(10), f.mm(5), f.mm(7), 8);
    AnalysedForm a(f);
    a.analyse();
    ASSERT_EQ(count_outline(a.inner), 8);
    CField *field = nullptr;
    // The point is taken from the cells the analysis found, because the analysed cells of a turned
    // drawing need not match upright coordinates.
    ASSERT_EQ(a.createAt(a.innerRects()[3], &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->attr.nCells, 8);
}

TEST_P(AtResolution, ASkewedTableGivesAFieldOnEveryCell) {
    // A scan turned by a degree: the cells of neighbouring rows must not
    // overlap, or a field made on one row hides the cells of the next.
    Form f = page();
    f.setSkew(1.0, f.width() / 2, f.height() / 2);
    // Across a cell 30 mm wide, one degree moves a line by about 0.5 mm, or 6 pixels at 300 dpi.
    // Upright rectangles drawn around such cells could easily reach into the next row.
    f.table(f.mm(10), f.mm(10), {f.mm(30), f.mm(30), f.mm(30)}, {f.mm(6), f.mm(6), f.mm(6)});
    AnalysedForm a(f);
    a.analyse();
    const std::vector<RECT> cells = a.innerRects();
    ASSERT_EQ(cells.size(), 9u);
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
            EXPECT_FALSE(analysis::RectsIntersect(cells[i], cells[j])) << i << " " << j;
    // createOnAllCells skips cells that a field already covers and counts new creations alone, so
    // 9 means that no field hid a neighbouring cell.
    EXPECT_EQ(a.createOnAllCells(), 9);
    for (CField *field : a.fields())
        EXPECT_EQ(field->wFlags, FLD_TABLE);
}

TEST_P(AtResolution, ACombWithABrokenSeparatorStillGivesItsDigits) {
    // Scans lose pixels of thin lines; a separator broken that way is still
    // a separator, not a dotted line joining two boxes.
    Form f = page();
    const auto comb = f.comb(f.mm(10), f.mm(10), f.mm(5), f.mm(7), 8);
    const RECT c = comb.cells[3];
    const int y = (c.top + c.bottom) / 2;
    // Passing false erases ink. The gap lies at half the height of the separator after the fourth
    // cell and is at least one pixel high; at 300 dpi it is about 12 pixels wide and 4 high.
    f.fill(Rect(c.right + 1, y, c.right + f.mm(1), y + std::max(1, f.mm(0.3)) - 1), false);
    AnalysedForm a(f);
    a.analyse();
    // If the gap joined the two boxes, there would be 7 cells here. The flags of 0 below confirm
    // that the digits were counted from solid separators.
    ASSERT_EQ(count_outline(a.inner), 8);
    CField *field = nullptr;
    ASSERT_EQ(a.createAt(comb.cells[0], &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->attr.nCells, 8);
    EXPECT_EQ(field->wFlags, 0);
}

TEST_P(AtResolution, FineDottedSeparatorsGiveTheSameDigitsAtEveryResolution) {
    // Eight digit boxes split by dotted lines of 0.2 to 0.5 mm dots: what
    // the analysis joins across a dotted line, the scan cuts again, so the
    // paper form gives eight digits whatever the resolution.
    const struct {
        // These sizes are close to the pixel grid at low resolution: a dot of 0.2 mm is about 1.6
        // pixels at 200 dpi and 4.7 at 600 dpi.
        double dot, gap;
    } styles[] = {{0.2, 0.3}, {0.2, 0.6}, {0.25, 0.3}, {0.25, 0.5}, {0.3, 0.3}, {0.3, 0.7}, {0.5, 0.5}};
    for (const auto &st : styles) {
        Form f = page();
        synthetic::CombStyle style{synthetic::Separator::Dotted, 0, f.mm(st.dot), f.mm(st.gap)};
        const auto comb = f.comb(f.mm(10), f.mm(10), f.mm(5), f.mm(7), 8, style);
        AnalysedForm a(f);
        a.analyse();
        // The analysis must see one undivided cell, since dotted lines do not bound cells. The
        // eight digits then come from the separator scan, which also explains the flag.
        EXPECT_EQ(count_outline(a.inner), 1) << st.dot << " / " << st.gap;
        CField *field = nullptr;
        ASSERT_EQ(a.createAt(comb.cells[2], &field), FIELD_CREATE_NEW) << st.dot << " / " << st.gap;
        EXPECT_EQ(field->attr.nCells, 8) << st.dot << " / " << st.gap;
        EXPECT_EQ(field->wFlags, FLD_DOTTED_SEPS) << st.dot << " / " << st.gap;
        ExpectCovers(field->rcField, comb.outer);
    }
}

TEST_P(AtResolution, ALabelOverTheCellCentreLeavesTheFieldOnTheCell) {
    // The printed 口 is itself a closed outline inside the box, so it could be taken for a small
    // cell. The count of one inner cell shows that it is not.
    Form f = page();
    const auto box = f.box(Rect(f.mm(10), f.mm(10), f.mm(50), f.mm(20)));
    f.label(box.inner, f.mm(20), f.mm(4));
    f.glyph(synthetic::Glyph::Kuchi, f.mm(22), f.mm(11), f.mm(4), std::max(1, f.mm(0.4))); // 口 in the label
    AnalysedForm a(f);
    a.analyse();
    ASSERT_EQ(count_outline(a.inner), 1);
    // The comparison is exact here, without the tolerance of ExpectCovers: the label may not move
    // any side of the cell, nor of the field made from it.
    EXPECT_EQ(a.innerRects()[0], box.inner);
    CField *field = nullptr;
    ASSERT_EQ(a.createAt(box.inner, &field), FIELD_CREATE_NEW);
    EXPECT_EQ(field->rcField, box.outer);
    EXPECT_EQ(field->attr.nCells, 1);
    EXPECT_EQ(field->wFlags, 0);
}

// Each of the six parameterised tests runs at all four resolutions, so a limit fixed in pixels
// instead of millimetres is likely to fail in at least one of the 24 runs.
INSTANTIATE_TEST_SUITE_P(Dpi, AtResolution, ::testing::Values(200, 300, 400, 600));

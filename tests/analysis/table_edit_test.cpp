// Extending tables and ladders row by row from one row of model fields.
#include "analysis_fixture.h"

#include "model/analysis/outline_ring.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using analysistest::AnalysedForm;
using analysistest::PointAt;
using synthetic::Form;
using synthetic::Rect;

namespace {

// A band from the top-left cell to the bottom-right cell, inside both.
RECT Band(const RECT &first, const RECT &last) { return Rect(first.left + 3, first.top + 3, last.right - 3, last.bottom - 3); }

// A table of `rows` rows whose first row already holds model fields
// (flag 0x40, as a field-definition file brings them).
struct ModelTable {
    Form form;
    synthetic::Drawn table;
    // The default widths differ by at least 5 mm, 59 pixels at 300 dpi, so a field put in the
    // wrong column shows in its width as well as its place. Only heights takes the constructor
    // arguments; cols starts empty and is filled from colsMm.
    explicit ModelTable(int rows, std::vector<double> colsMm = {20, 30, 25}) : form(1400, 1000, 300) {
        std::vector<int> cols, heights(size_t(rows), form.mm(6));
        for (double c : colsMm)
            cols.push_back(form.mm(c));
        table = form.table(100, 100, cols, heights);
    }
};

// Makes one field in each column of row 0, numbered on from nFieldCount, so call it after
// analyse() and after any dummy fields. A failed ASSERT leaves only this helper; the calling test
// runs on with fewer models.
void MakeModels(AnalysedForm &a, const synthetic::Drawn &table) {
    for (int c = 0; c < table.cols; ++c) {
        CField *f = nullptr;
        ASSERT_EQ(a.createAt(table.cell(0, c), &f), FIELD_CREATE_NEW);
        // With the range -1, -1 MatchFieldRange refuses a plain field; this flag turns the answer
        // round, and that is what makes the field a model.
        f->wFlags |= FLD_INVERT_RANGE;
    }
}

// Dummy fields far from the forms, to bring the count near the limit.
void AddDummyFields(AnalysedForm &a, int n) {
    for (int i = 0; i < n; ++i) {
        CField *d = create_fld(&a.tmpl.pFields);
        d->rcField = Rect(1390, 990, 1391, 991);
        // The count and the highest number rise together, so fields created later carry on from
        // here. No model flag is set, so the dummies take up numbers without being extended.
        d->attr.nFieldNo = int16_t(++a.tmpl.nFieldCount);
    }
}

TEST(ExtendTableFields, WithoutModelFieldsNothingIsExtended) {
    ModelTable t(4);
    AnalysedForm a(t.form);
    a.analyse();
    // A result of 1 does not mean that fields were made: it also stands for "nothing to do". 0
    // means that fields exist but none of them can serve as a model.
    EXPECT_EQ(a.extend(PointAt(t.table.cell(1, 0))), 1); // no fields at all
    for (int c = 0; c < 3; ++c)
        ASSERT_EQ(a.createAt(t.table.cell(0, c)), FIELD_CREATE_NEW);
    EXPECT_EQ(a.extend(Band(t.table.cell(1, 0), t.table.cell(3, 2))), 0); // fields, none a model
    EXPECT_EQ(a.fields().size(), 3u);
    // A point on a field is nothing to do.
    EXPECT_EQ(a.extend(PointAt(t.table.cell(0, 1))), 1);
}

TEST(ExtendTableFields, OneModelRowCutsAFourRowTableIntoFourRowsOfFields) {
    ModelTable t(4);
    AnalysedForm a(t.form);
    a.analyse();
    MakeModels(a, t.table);
    // These pointers are read again after the extension, so extending must add to the list and
    // leave the model fields where they are.
    const std::vector<CField *> models = a.fields();
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(a.extend(Band(t.table.cell(1, 0), t.table.cell(3, 2))), 1);
    const std::vector<CField *> all = a.fields();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(a.tmpl.nFieldCount, 12);
    for (size_t i = 3; i < all.size(); ++i) {
        const CField *f = all[i];
        // New fields come row by row, left to right, after the three models. Index 7 gives row 1 +
        // 4 / 3 = 2 and column 4 % 3 = 1, and its number is 8.
        const int row = 1 + int(i - 3) / 3, col = int(i - 3) % 3;
        SCOPED_TRACE(i);
        EXPECT_EQ(f->attr.nFieldNo, int(i) + 1);
        EXPECT_NEAR(f->rcField.left, t.table.cell(row, col).left, 2);
        EXPECT_NEAR(f->rcField.top, t.table.cell(row, col).top, 2);
        EXPECT_NEAR(f->rcField.right, t.table.cell(row, col).right, 2);
        // The frame is the model's own, unlike rcField, which moves to the new cell: all rows lie
        // in the same table.
        EXPECT_EQ(f->rcFrame, models[size_t(col)]->rcFrame);
        EXPECT_EQ(f->wFlags, models[size_t(col)]->wFlags);
        EXPECT_EQ(f->attr.nKind, models[size_t(col)]->attr.nKind);
        EXPECT_EQ(f->attr.nCells, 1);
    }
}

TEST(ExtendTableFields, APointExtendsOneModelIntoTheCellUnderIt) {
    ModelTable t(4, {20});
    AnalysedForm a(t.form);
    a.analyse();
    MakeModels(a, t.table);
    // The field goes straight into row 2 and row 1 stays empty: a point fills the cell under it,
    // not the rows between it and the model.
    EXPECT_EQ(a.extend(PointAt(t.table.cell(2, 0))), 1);
    ASSERT_EQ(a.fields().size(), 2u);
    EXPECT_NEAR(a.fields()[1]->rcField.top, t.table.cell(2, 0).top, 2);
}

TEST(ExtendTableFields, SeveralModelsAreNotExtendedFromAPoint) {
    ModelTable t(4);
    AnalysedForm a(t.form);
    a.analyse();
    MakeModels(a, t.table);
    // Three models match but a point names one cell, so nothing is made, and the call still
    // returns 1.
    EXPECT_EQ(a.extend(PointAt(t.table.cell(1, 1))), 1);
    EXPECT_EQ(a.fields().size(), 3u);
}

TEST(ExtendTableFields, StopsAtTheFieldLimit) {
    ModelTable t(4);
    AnalysedForm a(t.form);
    a.analyse();
    AddDummyFields(a, 995);
    MakeModels(a, t.table); // numbers 996 .. 998
    // The band holds nine empty cells, but 995 dummies and 3 models leave one number below the
    // limit. One field is made, the other eight cells stay empty, and the result is still 1.
    EXPECT_EQ(a.extend(Band(t.table.cell(1, 0), t.table.cell(3, 2))), 1);
    EXPECT_EQ(a.tmpl.nFieldCount, 999);
    EXPECT_EQ(a.fields().size(), 999u);
    int highest = 0;
    for (const CField *f : a.fields())
        highest = std::max<int>(highest, f->attr.nFieldNo);
    EXPECT_EQ(highest, 999);
}

TEST(ExtendTableFields, AModelWithCellsInSeveralRowsIsNotSuitable) {
    Form f(1200, 800, 300);
    f.box(Rect(100, 500, 300, 600));
    AnalysedForm a(f);
    a.analyse();
    CField *m = create_fld(&a.tmpl.pFields);
    m->wFlags = FLD_DIGIT_BOXES | FLD_INVERT_RANGE;
    m->attr.nFieldNo = 1;
    a.tmpl.nFieldCount = 1;
    // The two cells share their left and right edges but have tops at 100 and 200, so they form
    // two rows. A model like this cannot be laid onto one new row.
    analysis::AppendRect(&m->pCells, Rect(100, 100, 150, 150));
    analysis::AppendRect(&m->pCells, Rect(100, 200, 150, 250));
    m->rcField = Rect(100, 100, 150, 250);
    EXPECT_TRUE(HasMultiRowCells(m));
    EXPECT_EQ(a.extend(Rect(200, 550, 200, 550)), 0);
    // With this flag the same two cells no longer count as rows, so the answer changes though the
    // ring does not.
    m->wFlags |= FLD_HIT_ON_RECT;
    EXPECT_FALSE(HasMultiRowCells(m));
}

TEST(ExtendTableFields, RefusesPointsOffTheImage) {
    ModelTable t(4);
    AnalysedForm a(t.form);
    a.analyse();
    MakeModels(a, t.table);
    // bytesPerRow() * 8 includes the padding bits, so W is the first column past the stored row
    // and H the first line past the image. The last rectangle below starts inside and only its
    // bottom is outside, so both corners have to be tested.
    const int W = a.bytesPerRow() * 8, H = a.height();
    for (RECT r : {Rect(W, 10, W, 10), Rect(10, H, 10, H), Rect(-5, 10, -5, 10), Rect(10, 10, 20, H + 3)})
        EXPECT_EQ(a.extend(r), 1);
    // The 0 stands where TableEditContext has the resolution. Such a call is turned away with 1
    // and adds no field, even though the point is on a free cell.
    EXPECT_EQ(ExtendTableFields(&a.tmpl, nullptr, nullptr, PointAt(t.table.cell(1, 0)), a.bits, a.bytesPerRow(),
                                a.height(), 0, a.outer, &a.inner, -1, -1),
              1);
    EXPECT_EQ(a.fields().size(), 3u);
}

TEST(MatchFieldRange, TheRangeTestAndItsInversion) {
    CField f;
    f.attr.nFieldNo = 5;
    EXPECT_TRUE(MatchFieldRange(&f, 1, 10));
    EXPECT_FALSE(MatchFieldRange(&f, 6, 10));
    // No field number fits -1, -1, so this range picks out just the fields with the inverting
    // flag, as the last check shows.
    EXPECT_FALSE(MatchFieldRange(&f, -1, -1));
    f.wFlags = FLD_INVERT_RANGE;
    EXPECT_FALSE(MatchFieldRange(&f, 1, 10));
    EXPECT_TRUE(MatchFieldRange(&f, 6, 10));
    EXPECT_TRUE(MatchFieldRange(&f, -1, -1));
}

TEST(ExtendTableFields, ANumberRangeChoosesTheModelsAndIsOrdered) {
    ModelTable t(3, {20});
    AnalysedForm a(t.form);
    a.analyse();
    ASSERT_EQ(a.createAt(t.table.cell(0, 0)), FIELD_CREATE_NEW); // number 1, no flag 0x40
    // The range 1 to 1 makes field 1 a model without the flag. Its copy gets number 2, so the
    // swapped range in the next call misses both fields.
    EXPECT_EQ(a.extend(PointAt(t.table.cell(1, 0)), 1, 1), 1);
    EXPECT_EQ(a.fields().size(), 2u);
    EXPECT_EQ(a.extend(PointAt(t.table.cell(2, 0)), 5, 3), 0); // [3, 5] holds no field
}

TEST(CellMatchesColumn, EdgesWithinTwiceTheToleranceHeightWithinThirtyPercent) {
    // Twice 24 allows 48 pixels at either side: a left edge of 148 passes and 149 fails. Edges are
    // inclusive, so 300 to 369 is 70 high and passes, while 368 gives 69 and fails. The rows lie
    // 200 pixels apart, which plays no part.
    const int tol = 24; // 2 mm at 300 dpi
    const RECT model = Rect(100, 100, 300, 199); // 100 high
    struct Case {
        RECT cell;
        bool match;
    } cases[] = {
        {Rect(100, 300, 300, 399), true},
        {Rect(148, 300, 300, 399), true},  // left 2 x tolerance off
        {Rect(149, 300, 300, 399), false},
        {Rect(100, 300, 252, 399), true},
        {Rect(100, 300, 251, 399), false},
        {Rect(100, 300, 300, 429), true},  // 130 %
        {Rect(100, 300, 300, 439), false}, // 140 %: 40 % higher
        {Rect(100, 300, 300, 369), true},  // 70 %
        {Rect(100, 300, 300, 368), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellMatchesColumn(model.left, model.top, model.right, model.bottom, c.cell, tol), c.match)
            << c.cell.left << "," << c.cell.right << "," << c.cell.bottom;
}

// A two-row table whose second row is drawn with its column lines shifted.
struct ShiftedTable {
    Form form{1400, 800, 300};
    RECT outer{}, row1{}, row2{};
    explicit ShiftedTable(int shift) {
        const int lw = form.mm(0.3), cw = form.mm(12), rh = form.mm(6);
        // Coordinates are inclusive, hence the - 1. At 300 dpi lw is 4, cw 142 and rh 71, so
        // column lines stand every 146 pixels; unshifted, R is 687 and the fourth line, at 684, is
        // the right side of the frame.
        const int L = 100, T = 100, R = L + 4 * (cw + lw) + lw - 1 + shift, mid = T + lw + rh, B = mid + lw + rh + lw - 1;
        outer = Rect(L, T, R, B);
        form.frame(outer, {lw});
        form.hline(L, R, mid, {lw});
        for (int k = 1; k <= 4; ++k) {
            const int x = L + k * (cw + lw);
            if (k < 4)
                form.vline(x, T, mid, {lw});
            // With a shift the fourth line of row 2 lands on the right side of the frame, which
            // moved by the same amount. Without one the frame already closes the row, so k = 4 is
            // left out.
            if (shift > 0 || k < 4)
                form.vline(x + shift, mid, B, {lw});
        }
        if (shift > 0) // row 1 ends at its 4th line; the stretch right of it is one more row-1 cell
            form.vline(L + 4 * (cw + lw), T, mid, {lw});
        // Covers the four equal cells only, leaving out the extra cell that a shift adds at the
        // right.
        row1 = Rect(L + lw, T + lw, L + 4 * (cw + lw) - 1, mid - 1);
        row2 = Rect(L + lw, mid + lw, R - lw, B - lw);
    }
};

TEST(CopySelectField, DigitColumnsMustEachFindTheirCell) {
    // A shift of 59 exceeds the 48 pixels that a column edge may be off, so the first cell of row
    // 2 already ends too far right for its digit.
    for (int shift : {0, 59}) { // 5 mm at 300 dpi
        SCOPED_TRACE(shift);
        ShiftedTable s(shift);
        AnalysedForm a(s.form);
        a.analyse();
        ASSERT_EQ(count_outline(a.outer), 1);
        // A model table field over the four cells of row 1, four digits.
        CField *m = create_fld(&a.tmpl.pFields);
        m->wFlags = FLD_TABLE | FLD_INVERT_RANGE;
        // The ring's head holds no outline of its own; pNext is the first real one. The count
        // checked above makes it the table's.
        m->rcFrame = a.outer->pNext->rc;
        m->rcField = s.row1;
        m->attr.nFieldNo = 1;
        m->attr.nKind = 2;
        m->attr.nCells = 4;
        a.tmpl.nFieldCount = 1;
        // The result is 1 for both shifts, so only the number of fields tells whether the copy was
        // made.
        EXPECT_EQ(a.extend(Rect(s.row2.left + 3, s.row2.top + 3, s.row2.right - 3, s.row2.bottom - 3)), 1);
        const auto fields = a.fields();
        if (shift == 0) {
            ASSERT_EQ(fields.size(), 2u);
            EXPECT_NEAR(fields[1]->rcField.left, s.row2.left, 2);
            EXPECT_NEAR(fields[1]->rcField.right, s.row1.right, 2);
            EXPECT_EQ(fields[1]->attr.nCells, 4);
        } else {
            EXPECT_EQ(fields.size(), 1u);
        }
    }
}

TEST(EditLadderField, ARowOfBoxesCopiesADigitBoxModel) {
    Form f(1400, 800, 300);
    std::vector<RECT> row2;
    for (int i = 0; i < 4; ++i) {
        f.box(Rect(100 + i * 90, 100, 169 + i * 90, 189), {3});
        // The outer rectangle is kept because the cells of a digit box field are compared with the
        // outside of the drawn boxes.
        row2.push_back(f.box(Rect(100 + i * 90, 300, 169 + i * 90, 389), {3}).outer);
    }
    AnalysedForm a(f);
    a.analyse();
    CField *model = nullptr;
    ASSERT_EQ(a.create(Rect(80, 80, 480, 210), &model), FIELD_CREATE_NEW);
    ASSERT_EQ(model->wFlags, FLD_DIGIT_BOXES);
    model->wFlags |= FLD_INVERT_RANGE;
    // The rectangle starts at 310, below the box tops at 300, yet the new cells must take the true
    // edges of the boxes and not those of the rectangle.
    EXPECT_EQ(a.extend(Rect(80, 310, 480, 400)), 1);
    const auto fields = a.fields();
    ASSERT_EQ(fields.size(), 2u);
    const CField *made = fields[1];
    EXPECT_EQ(made->wFlags, FLD_DIGIT_BOXES | FLD_INVERT_RANGE);
    EXPECT_EQ(made->attr.nFieldNo, 2);
    ASSERT_EQ(count_outline(made->pCells), 4);
    EXPECT_EQ(made->attr.nCells, 4);
    int i = 0;
    // Cells are paired with boxes by position, so the ring must run from left to right.
    for (OutLine *c : OutlineRange(made->pCells)) {
        EXPECT_NEAR(c->rc.left, row2[size_t(i)].left, 2);
        EXPECT_NEAR(c->rc.top, row2[size_t(i)].top, 2);
        ++i;
    }
    EXPECT_NEAR(made->rcField.right, row2[3].right, 2);
}

TEST(CopyField, CopiesEverythingOrNothing) {
    CField source;
    source.rcField = Rect(1, 2, 300, 40);
    source.rcFrame = Rect(0, 0, 400, 50);
    source.wFlags = FLD_DIGIT_BOXES;
    source.attr.nCells = 5;
    source.attr.nKind = 2;
    source.attr.pszText1 = DupFieldString("abc");
    for (int i = 0; i < 5; ++i)
        analysis::AppendRect(&source.pCells, Rect(1 + i * 60, 2, 55 + i * 60, 40));

    CField target;
    ASSERT_TRUE(CopyField(&target, &source));
    EXPECT_EQ(target.rcField, source.rcField);
    EXPECT_EQ(target.rcFrame, source.rcFrame);
    EXPECT_EQ(target.wFlags, source.wFlags);
    EXPECT_EQ(target.attr.nCells, 5);
    ASSERT_EQ(count_outline(target.pCells), 5);
    ASSERT_NE(target.attr.pszText1, nullptr);
    // The text must be a copy of its own: source and target each release theirs at the end, and a
    // shared pointer would be released twice.
    EXPECT_NE(target.attr.pszText1, source.attr.pszText1);
    EXPECT_STREQ(target.attr.pszText1, "abc");

    // A copy that runs out of memory half way leaves the target as it was.
    CField other;
    other.attr.nCells = 2;
    analysis::AppendRect(&other.pCells, Rect(5, 5, 10, 10));
    analysis::AppendRect(&other.pCells, Rect(15, 5, 20, 10));
    testsupport::MessageBoxRecorder boxes;
    // The source has five cells, so the allocation fails with part of the ring copied. The setting
    // is global; -1 turns it off again before anything else allocates.
    analysis::SetRingAllocFailAfter(3);
    EXPECT_FALSE(CopyField(&other, &source));
    analysis::SetRingAllocFailAfter(-1);
    EXPECT_EQ(boxes.last(), QStringLiteral("作業領域が確保できません!! : EditTableField"));
    EXPECT_EQ(other.attr.nCells, 2);
    EXPECT_EQ(count_outline(other.pCells), 2);
    EXPECT_EQ(other.wFlags, 0);

    free_outline(&source.pCells);
    free_outline(&target.pCells);
    free_outline(&other.pCells);
    ReleaseFieldString(source.attr.pszText1);
    ReleaseFieldString(target.attr.pszText1);
}

TEST(CheckCellDigits, TheCellMustDivideAsTheModelDoes) {
    Form f(1400, 600, 300);
    synthetic::CombStyle dotted;
    dotted.separator = synthetic::Separator::Dotted;
    const auto dottedBox = f.comb(100, 100, f.mm(10), f.mm(8), 4, dotted);
    const auto plain = f.box(Rect(100, 300, 100 + f.mm(40), 300 + f.mm(8)), {4});
    AnalysedForm a(f);
    a.analyse();
    const TableEditContext ctx{a.bits, a.bytesPerRow(), a.height(), a.dpi(), a.outer, &a.inner};
    CField model;
    // The dotted flag asks for dotted separators within the cell, and FLD_TABLE for a cell without
    // them, so the two boxes swap their answers.
    model.wFlags = FLD_DOTTED_SEPS;
    EXPECT_TRUE(CheckCellDigits(&model, dottedBox.outer, ctx));
    EXPECT_FALSE(CheckCellDigits(&model, plain.outer, ctx));
    model.wFlags = FLD_TABLE;
    EXPECT_FALSE(CheckCellDigits(&model, dottedBox.outer, ctx));
    EXPECT_TRUE(CheckCellDigits(&model, plain.outer, ctx));
    model.attr.nKind = 5; // always
    EXPECT_TRUE(CheckCellDigits(&model, dottedBox.outer, ctx));
    model.attr.nKind = 2;
    model.wFlags = 0; // by the inner cells strictly inside
    // With no flags the digit count decides: the plain box has one inner cell, so a model of 1
    // fits and a model of 2 does not. The outer rectangle is passed so that the inner cell lies
    // strictly inside it.
    model.attr.nCells = 1;
    EXPECT_TRUE(CheckCellDigits(&model, plain.outer, ctx));
    model.attr.nCells = 2;
    EXPECT_FALSE(CheckCellDigits(&model, plain.outer, ctx));
}

} // namespace

// The form analysis and automatic field creation on a whole printed form
// (title in large type, instructions, a table with a labelled header row,
// comb rows with solid, fine dotted, dotted and tick separators), drawn at
// 200 to 600 dpi, straight and turned by half a degree: the same paper form
// gives the same cells and the same fields at every resolution, and no cell
// comes from the printed text.
#include "analysis_fixture.h"

#include "model/analysis/analysis_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using analysistest::AnalysedForm;
using synthetic::Drawn;
using synthetic::Form;
using synthetic::Rect;
using synthetic::SampleForm;

namespace {

bool Holds(const RECT &r, long x, long y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }
long CentreX(const RECT &r) { return (long(r.left) + r.right) / 2; }
long CentreY(const RECT &r) { return (long(r.top) + r.bottom) / 2; }

int CellsHolding(const std::vector<RECT> &cells, const RECT &drawn) {
    return int(std::count_if(cells.begin(), cells.end(),
                             [&](const RECT &c) { return Holds(c, CentreX(drawn), CentreY(drawn)); }));
}

// What a field should be: the drawn rectangle it covers, its digits and
// its flags.
struct Expected {
    std::string what;
    RECT rect;
    int digits;
    uint16_t flags;
};

std::vector<Expected> ExpectedFields(const SampleForm &s) {
    std::vector<Expected> out;
    for (int r = 0; r < s.table.rows; ++r)
        for (int c = 0; c < s.table.cols; ++c)
            out.push_back({"table " + std::to_string(r) + "," + std::to_string(c), s.table.cell(r, c), 1, FLD_TABLE});
    out.push_back({"solid comb", s.combs[0].outer, 8, 0});
    out.push_back({"0.2 mm dotted comb", s.combs[1].outer, 8, FLD_DOTTED_SEPS});
    out.push_back({"0.4 mm dotted comb", s.combs[2].outer, 8, FLD_DOTTED_SEPS});
    out.push_back({"tick comb", s.combs[3].outer, 8, FLD_TICK_SEPS});
    return out;
}

struct SampleCase {
    int dpi;
    double skew;
};

class SampleForms : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleForms, EveryRuledCellAndNoTextCellGiveTheSameFieldsAtEveryResolution) {
    const SampleCase c = GetParam();
    Form f = Form::A4(c.dpi);
    if (c.skew != 0)
        f.setSkew(c.skew, f.width() / 2, f.height() / 2);
    const SampleForm s = DrawSampleForm(f);
    AnalysedForm a(f);
    a.analyse();
    const std::vector<RECT> cells = a.innerRects();
    const bool straight = c.skew == 0;
    // Lines are drawn 0.3 mm thick; a turned cell may differ by its slant.
    const int slack = straight ? 0 : f.mm(0.8);

    // Every ruled cell, once; a dotted or tick comb is one cell.
    for (const RECT &cell : s.table.cells) {
        EXPECT_EQ(CellsHolding(cells, cell), 1);
        if (straight) {
            EXPECT_NE(std::find(cells.begin(), cells.end(), cell), cells.end()) << "true inner size";
        }
    }
    for (const RECT &cell : s.combs[0].cells)
        EXPECT_EQ(CellsHolding(cells, cell), 1);
    for (size_t k = 1; k < s.combs.size(); ++k) {
        const RECT inner = s.combs[k].inner;
        const auto it = std::find_if(cells.begin(), cells.end(), [&](const RECT &r) {
            return std::abs(r.left - inner.left) <= slack && std::abs(r.right - inner.right) <= slack &&
                   std::abs(r.top - inner.top) <= slack && std::abs(r.bottom - inner.bottom) <= slack;
        });
        EXPECT_NE(it, cells.end()) << "comb " << k;
    }
    EXPECT_EQ(cells.size(), s.table.cells.size() + s.combs[0].cells.size() + 3);
    // Nothing in the title or the instructions, cell or border.
    for (const RECT &area : s.textAreas) {
        for (const RECT &r : cells)
            EXPECT_FALSE(Holds(area, CentreX(r), CentreY(r))) << r.left << "," << r.top;
        for (const RECT &r : a.outerRects())
            EXPECT_FALSE(Holds(area, CentreX(r), CentreY(r))) << r.left << "," << r.top;
    }

    a.createOnAllCells();
    const std::vector<Expected> expected = ExpectedFields(s);
    const std::vector<CField *> fields = a.fields();
    EXPECT_EQ(fields.size(), expected.size());
    const int tolerance = straight ? 0 : f.mm(0.8);
    for (const Expected &e : expected) {
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const CField *fld) {
            return Holds(fld->rcField, CentreX(e.rect), CentreY(e.rect));
        });
        ASSERT_NE(it, fields.end()) << e.what;
        const CField *fld = *it;
        EXPECT_EQ(fld->attr.nCells, e.digits) << e.what;
        EXPECT_EQ(fld->wFlags, e.flags) << e.what;
        // A label over the header cell's centre leaves the field on the cell.
        EXPECT_NEAR(fld->rcField.left, e.rect.left, tolerance) << e.what;
        EXPECT_NEAR(fld->rcField.top, e.rect.top, tolerance) << e.what;
        EXPECT_NEAR(fld->rcField.right, e.rect.right, tolerance) << e.what;
        EXPECT_NEAR(fld->rcField.bottom, e.rect.bottom, tolerance) << e.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, SampleForms,
                         ::testing::Values(SampleCase{200, 0}, SampleCase{300, 0}, SampleCase{400, 0},
                                           SampleCase{600, 0}, SampleCase{200, 0.5}, SampleCase{300, 0.5},
                                           SampleCase{400, 0.5}, SampleCase{600, 0.5}),
                         [](const ::testing::TestParamInfo<SampleCase> &i) {
                             return std::to_string(i.param.dpi) + (i.param.skew != 0 ? "_turned" : "_straight");
                         });

} // namespace

// A realistic invoice at the scanner's resolutions: each of its 63 boxes is
// found once (a dotted or tick comb as one cell), and nothing comes from its
// title or its printed labels.
class InvoiceForms : public ::testing::TestWithParam<int> {};

TEST_P(InvoiceForms, EveryBoxOnceAndNothingFromThePrintedText) {
    Form f = Form::A4(GetParam());
    const synthetic::InvoiceForm inv = synthetic::DrawInvoiceForm(f);
    ASSERT_EQ(inv.boxes.size(), 63u);
    AnalysedForm a(f);
    a.analyse();
    const std::vector<RECT> cells = a.innerRects();
    for (const RECT &box : inv.boxes)
        EXPECT_EQ(CellsHolding(cells, box), 1) << box.left << "," << box.top;
    EXPECT_EQ(cells.size(), inv.boxes.size());
    for (const RECT &area : inv.textAreas)
        for (const RECT &r : cells)
            EXPECT_FALSE(Holds(area, CentreX(r), CentreY(r))) << r.left << "," << r.top;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, InvoiceForms, ::testing::Values(300, 600));

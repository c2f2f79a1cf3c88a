// Image corrections: the reduction, the skew search and its sign, the drawn
// line's angle, turns, erasing, noise removal, the work-file changeover and
// the guarantee that a failed correction leaves image and files alone.
#include "image/image_test_support.h"
#include "model/image_correction/clear_image_rect.h"
#include "model/image_correction/correction_faults.h"
#include "model/image_correction/correction_messages.h"
#include "model/image_correction/image_corrections.h"
#include "model/image_correction/level_turn.h"
#include "model/image_correction/line_skew.h"
#include "model/image_correction/reduce_image.h"
#include "model/image_correction/skew_detection.h"
#include "model/image_correction/work_file_change.h"
#include "platform/temp_files.h"
#include "support/synthetic_form.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <cstring>
#include <set>

namespace {

using synthetic::Form;
using synthetic::Rect;

// A working image holding the form's rows.
WorkImage MakeWorkImage(const Form &f) {
    // The caller owns both handles and releases them with FreeWorkImage.
    WorkImage w;
    w.hHeader = GlobalAlloc(GHND, kWorkHeaderBytes);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    // The width is taken from the row length, so the image includes the form's padding columns and
    // can be wider than the form.
    h.biWidth = f.bytesPerRow() * 8;
    h.biHeight = f.height();
    h.biPlanes = 1;
    h.biBitCount = 1;
    auto *p = static_cast<uint8_t *>(GlobalLock(w.hHeader));
    std::memcpy(p, &h, sizeof h);
    // GHND hands out zeroed memory. Setting three bytes after the 40-byte header makes the first
    // palette entry white and leaves the second black, so a 1 bit means ink.
    std::memset(p + 40, 255, 3);
    GlobalUnlock(w.hHeader);
    w.hBits = GlobalAlloc(GHND, f.rows().size());
    std::memcpy(GlobalLock(w.hBits), f.rows().data(), f.rows().size());
    GlobalUnlock(w.hBits);
    return w;
}

// Copies the header and rows out of the handles and unlocks them again. The view is therefore a
// snapshot that stays as it was when the image is changed or freed, which the failure test relies
// on for its before and after comparison.
struct ImageView {
    explicit ImageView(const WorkImage &w) {
        std::memcpy(&h, GlobalLock(w.hHeader), sizeof h);
        GlobalUnlock(w.hHeader);
        rowBytes = WorkRowBytes(h);
        const auto *b = static_cast<const uint8_t *>(GlobalLock(w.hBits));
        bits.assign(b, b + size_t(rowBytes) * size_t(h.biHeight));
        GlobalUnlock(w.hBits);
    }
    int width() const { return int(h.biWidth); }
    int height() const { return int(h.biHeight); }
    // The leftmost pixel is the highest bit: x = 10 is byte 1 with mask 0x20. Coordinates are not
    // checked, so loops have to stay within width() and height().
    bool at(int x, int y) const { return bits[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] & (0x80 >> (x & 7)); }
    BITMAPINFOHEADER h{};
    int rowBytes = 0;
    std::vector<uint8_t> bits;
};

// Writes the form as a BMP work file.
std::string WriteWorkFile(const Form &f, const std::string &path) {
    // The descriptor holds its own copy of the picture, so the form can be changed or reused once
    // the file is written.
    imagetest::Pict p(f);
    p.setFile(path);
    p.pi.nFormat = PICT_FMT_BMP;
    EXPECT_EQ(SaveImageFileProc(&p.pi), 1);
    return path;
}

// Returned as a set so that two listings compare equal whatever order the folder gives them in.
// Subfolders and hidden files are left out.
std::set<std::string> FilesIn(const std::string &folder) {
    std::set<std::string> names;
    for (const QString &n : QDir(QString::fromStdString(folder)).entryList(QDir::Files))
        names.insert(n.toStdString());
    return names;
}

// The angle of the rule lying near row `nearRow` (at the middle column, with
// the expected slope), fitted through the centre row of its ink in every
// column of the middle 80 % of the image.
double RuleAngle(const ImageView &v, int nearRow, int window, double expected = 0) {
    // Running sums of a least-squares line through one point per column.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
    for (int x = v.width() / 10; x < v.width() * 9 / 10; ++x) {
        double ys = 0, cnt = 0;
        // The search window follows the expected slope, which is a tangent and not an angle. At 2
        // degrees the slope is about 0.0349, so 500 columns right of the middle the window sits 17
        // rows lower. Other ink inside the window would pull the fit, so it must be narrower than
        // the distance to the next rule.
        const int at = nearRow + int(std::lround((x - v.width() / 2) * expected));
        for (int y = std::max(0, at - window); y < std::min(v.height(), at + window); ++y)
            if (v.at(x, y)) {
                ys += y;
                ++cnt;
            }
        // Columns without ink are left out and do not count as row 0, which would tilt the line.
        if (cnt == 0)
            continue;
        const double y = ys / cnt;
        sx += x, sy += y, sxx += double(x) * x, sxy += double(x) * y, ++n;
    }
    // With fewer than two inked columns this is 0 / 0. The result is then not a number, and
    // comparisons such as EXPECT_LE fail on it, so a missing rule does not pass for a level one.
    // Rows grow downwards, so a rule falling to the right gives a positive angle.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return std::atan(slope) * 180.0 / M_PI;
}

class CorrectionTest : public ::testing::Test {
protected:
    // The injected failure is global. Clearing it here also covers a test that a failed ASSERT
    // ends early.
    void TearDown() override { SetCorrectionFailure(CorrectionStep::None); }
    testsupport::TempDir dir;
};

// ---- ReduceImage ----------------------------------------------------------

TEST(ReduceImageTest, AnyBlackPixelOfEachBlockAndTheRowLengthRule) {
    // 40 columns (5 bytes per row) x 5 rows: target rows are
    // ((5 x 8 / 2 + 15) / 16) x 2 = 2 bytes, (5 + 1) / 2 = 3 of them.
    Form f(48, 5, 300);
    f.setPixel(0, 0);   // block (0, 0)
    f.setPixel(3, 1);   // block (1, 0)
    f.setPixel(38, 3);  // block (19, 1)
    f.setPixel(9, 4);   // last row alone: block (4, 2)
    WorkImage w = MakeWorkImage(f);
    {
        // Claim a row of 5 bytes, as a 40-pixel image would have.
        auto *h = static_cast<BITMAPINFOHEADER *>(GlobalLock(w.hHeader));
        // Only the header's width changes; the rows stay 6 bytes long, which is the length that
        // the rule gives for 40 pixels.
        h->biWidth = 40;
        h->biXPelsPerMeter = 11811;
        GlobalUnlock(w.hHeader);
    }
    // (biWidth + 15) / 16 x 2 = 6 bytes per row: the rows of the form.
    WorkImage r;
    ASSERT_EQ(ReduceImage(w, 2, &r.hHeader, &r.hBits), 1);
    ImageView v(r);
    // Six source bytes are 48 pixels, half of that is 24, and (24 + 15) / 16 gives 2 units of 2
    // bytes: 32 pixels, more than the 20 that hold the picture.
    EXPECT_EQ(v.h.biWidth, ((6 * 8 / 2 + 15) / 16) * 2 * 8);
    EXPECT_EQ(v.height(), 3);
    // The resolution is carried over as it stands and is not halved with the size.
    EXPECT_EQ(v.h.biXPelsPerMeter, 11811);
    std::set<std::pair<int, int>> black;
    for (int y = 0; y < v.height(); ++y)
        for (int x = 0; x < v.width(); ++x)
            if (v.at(x, y))
                black.insert({x, y});
    // Comparing whole sets also proves that no other target pixel, padding included, turned black.
    EXPECT_EQ(black, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {19, 1}, {4, 2}}));
    FreeWorkImage(r);
    FreeWorkImage(w);
}

TEST(ReduceImageTest, MatchesThePixelRuleOnAPage) {
    Form f = Form::A4(300);
    f.text(Rect(50, 50, f.width() - 51, f.height() - 51), 30, 7);
    WorkImage w = MakeWorkImage(f);
    WorkImage r;
    ASSERT_EQ(ReduceImage(w, 2, &r.hHeader, &r.hBits), 1);
    ImageView v(r);
    EXPECT_EQ(v.height(), (f.height() + 1) / 2);
    // Checks each column but only every seventh row of the result.
    for (int y = 0; y < v.height(); y += 7)
        for (int x = 0; x < f.width() / 2; ++x) {
            // A target pixel is black when at least one pixel of its 2 x 2 source block is.
            const bool any = f.pixel(2 * x, 2 * y) || f.pixel(2 * x + 1, 2 * y) || f.pixel(2 * x, 2 * y + 1) ||
                             f.pixel(2 * x + 1, 2 * y + 1);
            ASSERT_EQ(v.at(x, y), any) << x << "," << y;
        }
    FreeWorkImage(r);
    FreeWorkImage(w);
    WorkImage none;
    // An image without handles is refused, and the output handle must be null afterwards.
    EXPECT_EQ(ReduceImage(none, 2, &r.hHeader, &r.hBits), 0);
    EXPECT_EQ(r.hHeader, nullptr);
}

// ---- The drawn line -------------------------------------------------------

TEST(LineSkewTest, AnglesAndRefusals) {
    // A fall of 30 over a run of 1000 is atan(0.03), about 1.72 degrees. Swapping the end points
    // must not change the sign, which depends only on whether the line falls or rises to the
    // right.
    const LineSkew ok = AngleFromLine(true, POINT{100, 200}, POINT{1100, 230});
    ASSERT_TRUE(ok.ok);
    EXPECT_NEAR(ok.angle, 1.72, 0.01);
    EXPECT_NEAR(AngleFromLine(true, POINT{1100, 230}, POINT{100, 200}).angle, 1.72, 0.01);
    EXPECT_NEAR(AngleFromLine(true, POINT{100, 230}, POINT{1100, 200}).angle, -1.72, 0.01);
    struct Case {
        bool hasLine;
        POINT a, b;
        const char *message;
    } cases[] = {
        {false, {0, 0}, {0, 0}, kMsgSkewNoLine},
        {true, {100, 200}, {1100, 200}, kMsgSkewFlatLine},       // horizontal
        {true, {300, 100}, {300, 100}, kMsgSkewFlatLine},        // a single point
        {true, {300, 100}, {300, 900}, kMsgSkewLineTooSteep},    // vertical: too steep
        {true, {100, 200}, {1100, 400}, kMsgSkewLineTooSteep},   // 11.3 degrees
        {true, {1100, 400}, {100, 200}, kMsgSkewLineTooSteep},
        {true, {100, 400}, {1100, 200}, kMsgSkewLineTooSteep},   // -11.3 degrees
    };
    // A single point has neither run nor rise and is reported as flat, so the check for a missing
    // rise has to win over the one for steepness.
    for (const Case &c : cases) {
        const LineSkew r = AngleFromLine(c.hasLine, c.a, c.b);
        EXPECT_FALSE(r.ok);
        EXPECT_STREQ(r.message, c.message);
    }
}

TEST_F(CorrectionTest, TurningByTheDrawnLineLevelsTheRule) {
    Form f(1216, 600, 300);
    // Three rows thick and falling 30 rows in 1000 columns, in whole-number steps: at x = 600 the
    // top row is 215.
    for (int x = 100; x <= 1100; ++x)
        for (int t = 0; t < 3; ++t)
            f.setPixel(x, 200 + (x - 100) * 30 / 1000 + t);
    const std::string cur = WriteWorkFile(f, dir.file("TempCur.tmp"));
    const LineSkew line = AngleFromLine(true, POINT{100, 200}, POINT{1100, 230});
    ASSERT_TRUE(line.ok);
    CorrectionResult r = TurnWorkFile(cur, dir.path(), TurnKind::Angle, line.angle, 300);
    ASSERT_TRUE(r.ok) << r.message;
    ImageView v(r.image);
    // Collects the range of the first inked row per column, leaving out 50 columns at each end of
    // the rule. Before the turn that range spans about 27 rows; a level rule may only keep the
    // rounding.
    int lo = 1 << 30, hi = -1;
    for (int x = 150; x <= 1050; ++x)
        for (int y = 100; y < 350; ++y)
            if (v.at(x, y)) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
                break;
            }
    // Without ink hi would stay at -1 and lo at 1 << 30, and the difference would pass the next
    // check as a negative number.
    ASSERT_GE(hi, 0);
    EXPECT_LE(hi - lo, 2);
}

// ---- Skew search ----------------------------------------------------------

// A ruled form turned by `degrees` about its centre, with a long rule
// through the centre to measure the result on.
Form RuledForm(int dpi, double degrees) {
    // Rounded up to a multiple of 32 so that the work image needs no padding and its middle column
    // is the form's: 2100 pixels at 300 dpi become 2112.
    Form f(((dpi * 7 + 31) / 32) * 32, dpi * 5, dpi); // 7 x 5 inches
    // Set before anything is drawn, because the skew applies to the drawing calls that follow.
    f.setSkew(degrees, f.width() / 2, f.height() / 2);
    const int lw = std::max(1, f.mm(0.3));
    f.table(f.mm(15), f.mm(10), std::vector<int>(8, f.mm(18)), std::vector<int>(4, f.mm(6)), lw);
    // This rule passes through the point the form is turned about, so at the middle column it
    // stays on the centre row whatever the angle. RuleAngle looks for it there, and the second
    // table keeps 10 mm of distance from it.
    f.hline(f.mm(10), f.width() - f.mm(10), f.height() / 2, synthetic::LineStyle{lw});
    f.table(f.mm(15), f.height() / 2 + f.mm(10), std::vector<int>(10, f.mm(14)), std::vector<int>(5, f.mm(5)), lw);
    return f;
}

TEST_F(CorrectionTest, AutomaticDeskewLeavesTheRulesLevel) {
    struct Case {
        int dpi;
        double tolerance;
    } dpis[] = {{300, 0.05}, {600, 0.02}};
    for (const Case &c : dpis)
        for (double degrees : {0.5, 1.0, 2.0, 5.0, -3.0}) {
            SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << degrees << " degrees");
            const Form f = RuledForm(c.dpi, degrees);
            WorkImage w = MakeWorkImage(f);
            double found = 0;
            ASSERT_EQ(DetectSkew(w, &found, WORD(c.dpi)), 1);
            // Rules falling to the right measure positive, as a drawn line does.
            EXPECT_NEAR(found, degrees, 0.1);
            // The drawn rule's own rounding, measured on the page before.
            const double drawn = RuleAngle(ImageView(w), f.height() / 2, f.mm(2), std::tan(degrees * M_PI / 180));
            CorrectionResult r = AutoDeskew(w, dir.path(), WORD(c.dpi));
            ASSERT_TRUE(r.ok) << r.message;
            // The correction must report the same angle that the detection finds on its own for
            // this image.
            EXPECT_NEAR(r.angle, found, 1e-9);
            // Subtracts the drawing's own error, so that only the correction's remains: a rule
            // measured at 2.01 for a nominal 2.00 that ends up at 0.03 counts as 0.02.
            const double residual = RuleAngle(ImageView(r.image), f.height() / 2, f.mm(4)) - (drawn - degrees);
            EXPECT_LE(std::fabs(residual), c.tolerance);
            EXPECT_TRUE(platform::FileExists(r.newFile));
            // Each pass writes a new file into the same folder, so it is removed before the next
            // one.
            platform::RemoveFile(r.newFile);
            FreeWorkImage(w);
        }
}

// Turned back by exactly the angle it was drawn at, a ruled page comes out
// level to well within the straightening limits at every angle and both
// resolutions; shear turns missed by 0.023 degrees (600 dpi) and 0.046
// (300 dpi) at 5 degrees and by about tan^3 of the angle below 3.4 degrees.
TEST_F(CorrectionTest, TurningByTheDrawnAngleLevelsTheRules) {
    const struct {
        int dpi;
        double degrees;
    } cases[] = {{300, 2.0}, {300, 5.0}, {300, -3.0}, {300, -8.5}, {600, 5.0}};
    for (const auto &[dpi, degrees] : cases) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, " << degrees << " degrees");
        const Form f = RuledForm(dpi, degrees);
        const std::string file = WriteWorkFile(f, dir.file("ruled.bmp"));
        CorrectionResult r = TurnWorkFile(file, dir.path(), TurnKind::Angle, degrees, WORD(dpi));
        ASSERT_TRUE(r.ok) << r.message;
        const ImageView v(r.image);
        EXPECT_EQ(v.height(), f.height());
        // Across the 2112 columns of a 300 dpi page, 0.002 degrees amounts to about 0.07 of a
        // pixel.
        EXPECT_LE(std::fabs(RuleAngle(v, f.height() / 2, f.mm(4))), 0.002);
        // The rule through the centre stays on the centre row.
        EXPECT_TRUE(v.at(v.width() / 2, f.height() / 2));
        platform::RemoveFile(r.newFile);
    }
}

// The turn copies whole source bytes where it can; every pixel must still be
// the one its centre falls in, at widths off the byte and both directions.
TEST(LevelTurnTest, EveryPixelTakesTheSourcePixelItsCentreFallsIn) {
    // 203 is not a multiple of 8, so its rows end in the middle of a byte; 256 fills whole bytes.
    for (int width : {203, 256})
        for (double degrees : {0.7, -4.3, 9.0}) {
            SCOPED_TRACE(testing::Message() << width << " wide, " << degrees << " degrees");
            Form f(width, 157, 300);
            uint32_t seed = 12345;
            for (int y = 0; y < f.height(); ++y)
                for (int x = 0; x < width; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    // Takes a bit from the middle of the word, because the lowest bits of such a
                    // generator repeat after very few steps.
                    if ((seed >> 16) & 1)
                        f.setPixel(x, y);
                }
            imagetest::Pict p(f);
            // The descriptor is turned in place, while the form keeps the source pixels for the
            // comparison.
            ASSERT_EQ(TurnBilevelLevel(&p.pi, degrees), 1);
            ASSERT_EQ(p.pi.nWidth, width);
            ASSERT_EQ(p.pi.nHeight, f.height());
            const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
            const double cx = width / 2.0, cy = f.height() / 2.0;
            int mismatches = 0;
            for (int y = 0; y < f.height(); ++y)
                for (int x = 0; x < width; ++x) {
                    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                    // Works backwards from the target: the centre of each target pixel, half a
                    // pixel in from its corner, is rotated about the image centre to find where it
                    // came from. Going this way gives each target pixel exactly one source, with
                    // no holes.
                    const double sx = cx + dx * c - dy * s, sy = cy + dx * s + dy * c;
                    // Centres within a hair of a pixel edge may round either way.
                    if (std::fabs(sx - std::round(sx)) < 1e-6 || std::fabs(sy - std::round(sy)) < 1e-6)
                        continue;
                    // floor matters for positions left of or above the image: a plain cast would
                    // turn -0.3 into 0 and take an outside point for the first pixel. Points
                    // outside the source count as white.
                    const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
                    const bool want = ix >= 0 && iy >= 0 && ix < width && iy < f.height() && f.pixel(ix, iy);
                    mismatches += (p.at(x, y) != 0) != want;
                }
            EXPECT_EQ(mismatches, 0);
        }
    // A descriptor without a picture has to be refused with the parameter error.
    imagetest::Pict none;
    EXPECT_EQ(TurnBilevelLevel(&none.pi, 1.0), RI_ERR_PARAM);
}

TEST_F(CorrectionTest, APageOfTextOnlyStraightens) {
    for (int dpi : {300, 600}) {
        Form f(((dpi * 6 + 31) / 32) * 32, dpi * 4, dpi);
        f.setSkew(1.5, f.width() / 2, f.height() / 2);
        // No rules here, so the angle has to be found from the rows of text alone.
        f.text(Rect(f.mm(10), f.mm(10), f.width() - f.mm(10), f.height() - f.mm(10)), f.mm(3), 3);
        WorkImage w = MakeWorkImage(f);
        CorrectionResult r = AutoDeskew(w, dir.path(), WORD(dpi));
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_NEAR(r.angle, 1.5, 0.05);
        // Starts at a value that fails the limit, so a detection that leaves the variable unset
        // cannot pass.
        double residual = 99;
        // There is no rule to fit a line through, so what is left is measured by running the
        // detection again on the result.
        ASSERT_EQ(DetectSkew(r.image, &residual), 1);
        EXPECT_LE(std::fabs(residual), 0.05) << dpi;
        FreeWorkImage(w);
    }
}

TEST_F(CorrectionTest, SkewResultsAndTheirMessages) {
    WorkImage blank = MakeWorkImage(Form(640, 480, 300));
    // Nonzero on purpose: the detection must reset the angle to 0 even when it finds no image.
    double a = 1;
    EXPECT_EQ(DetectSkew(blank, &a), SKEW_NO_IMAGE);
    EXPECT_EQ(a, 0);
    WorkImage none;
    EXPECT_EQ(DetectSkew(none, &a), SKEW_NO_IMAGE);
    // 12 degrees lies beyond what the search accepts, and the refusal must not leave a file in the
    // folder.
    WorkImage steep = MakeWorkImage(RuledForm(300, 12.0));
    EXPECT_EQ(DetectSkew(steep, &a), SKEW_TOO_LARGE);
    CorrectionResult r = AutoDeskew(steep, dir.path(), 300);
    EXPECT_FALSE(r.ok);
    EXPECT_STREQ(r.message, kMsgSkewTooLarge);
    EXPECT_TRUE(FilesIn(dir.path()).empty());

    EXPECT_STREQ(SkewResultMessage(-303), "画像が傾きすぎています");
    EXPECT_STREQ(SkewResultMessage(-302), "画像がありません");
    EXPECT_STREQ(SkewResultMessage(-301), "傾き検出に失敗しました");
    EXPECT_STREQ(SkewResultMessage(-300), "傾き補正用メモリが足りません");
    EXPECT_STREQ(SkewResultMessage(-1), "補正処理でエラーが発生しました");
    // Success has no message, so the null pointer separates it from the error codes.
    EXPECT_EQ(SkewResultMessage(1), nullptr);
    FreeWorkImage(blank);
    FreeWorkImage(steep);
}

// ---- Quarter and half turns -----------------------------------------------

TEST_F(CorrectionTest, QuarterAndHalfTurnsMovePixels) {
    // Both sides are multiples of 32, so the turned image needs no padding and its width can be
    // compared exactly.
    const int W = 96, H = 64;
    Form f(W, H, 300);
    // The four marks are placed without symmetry, so no two of the turns give the same picture.
    const std::vector<POINT> marks = {{0, 0}, {5, 3}, {W - 1, 10}, {17, H - 1}};
    for (POINT p : marks)
        f.setPixel(p.x, p.y);
    const std::string cur = WriteWorkFile(f, dir.file("TempCur.tmp"));
    struct Case {
        TurnKind kind;
        int w, h;
        // Where a source pixel has to land, given the source's width and height. The mark (5, 3)
        // goes to (60, 5) turned right, (3, 90) turned left and (90, 60) turned half round.
        POINT (*move)(POINT, int, int);
    } cases[] = {
        {TurnKind::Right, H, W, [](POINT p, int, int h) { return POINT{h - 1 - p.y, p.x}; }},
        {TurnKind::Left, H, W, [](POINT p, int w, int) { return POINT{p.y, w - 1 - p.x}; }},
        {TurnKind::Half, W, H, [](POINT p, int w, int h) { return POINT{w - 1 - p.x, h - 1 - p.y}; }},
    };
    for (const Case &c : cases) {
        CorrectionResult r = TurnWorkFile(cur, dir.path(), c.kind, 0, 300);
        ASSERT_TRUE(r.ok) << r.message;
        ImageView v(r.image);
        EXPECT_EQ(v.width(), c.w);
        EXPECT_EQ(v.height(), c.h);
        int black = 0;
        for (int y = 0; y < v.height(); ++y)
            for (int x = 0; x < v.width(); ++x)
                black += v.at(x, y);
        // Together with the position checks, the equal count shows that no pixel was lost, doubled
        // or added.
        EXPECT_EQ(black, int(marks.size()));
        for (POINT p : marks) {
            const POINT q = c.move(p, W, H);
            EXPECT_TRUE(v.at(q.x, q.y)) << p.x << "," << p.y;
        }
        const std::string name = platform::FileNameOf(r.newFile);
        EXPECT_EQ(name.rfind("Temp", 0), 0u);
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        EXPECT_EQ(platform::FolderOf(r.newFile), dir.path());
    }
}

// ---- Erasing, the changeover and the undo ---------------------------------

TEST_F(CorrectionTest, EraseWhitensTheBandInclusivelyAndNothingElse) {
    struct Case {
        RECT band;
    } cases[] = {
        {Rect(16, 5, 40, 9)}, // left edge on a byte boundary
        {Rect(10, 3, 12, 3)}, // 3 pixels inside one byte
        {Rect(12, 8, 10, 3)}, // given the other way round
        {Rect(-5, -5, 3, 2)}, // reaching past the corner
    };
    Form f(64, 16, 300);
    // Starts fully black so that each whitened pixel shows, both inside the band and wrongly
    // outside it.
    f.fill(Rect(0, 0, 63, 15));
    const std::string cur = WriteWorkFile(f, dir.file("TempCur.tmp"));
    for (const Case &c : cases) {
        // Each case starts from the same file again; the erased picture goes to a new file, so the
        // cases do not add up.
        CorrectionResult r = EraseBand(cur, dir.path(), c.band, 300);
        ASSERT_TRUE(r.ok) << r.message;
        ImageView v(r.image);
        // Puts exchanged corners in order: (12, 8, 10, 3) becomes columns 10..12 and rows 3..8, 18
        // pixels. The band from -5 to (3, 2) whitens the 4 x 3 pixels that lie in the image.
        const long l = std::min(c.band.left, c.band.right), rr = std::max(c.band.left, c.band.right);
        const long t = std::min(c.band.top, c.band.bottom), b = std::max(c.band.top, c.band.bottom);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(v.at(x, y), !(x >= l && x <= rr && y >= t && y <= b)) << x << "," << y;
    }
}

TEST_F(CorrectionTest, EraseUndoUndoGivesTheErasedImageAgain) {
    Form f(64, 16, 300);
    f.fill(Rect(0, 0, 63, 15));
    std::string current = WriteWorkFile(f, dir.file("TempFirst.tmp"));
    // A copy, because current is overwritten by the changeover below.
    const std::string first = current;
    std::string previous;
    CorrectionResult r = EraseBand(current, dir.path(), Rect(8, 2, 20, 6), 300);
    ASSERT_TRUE(r.ok);
    const std::string erased = r.newFile;
    // Takes the image's handles over from the result; the test frees them itself further down.
    WorkImage image = r.takeImage();
    // The current file becomes the previous one and the erased file the current one. There was no
    // previous file yet, so nothing is pushed out this time.
    ChangeOverWorkFiles(current, previous, erased);
    EXPECT_EQ(current, erased);
    EXPECT_EQ(previous, first);

    // Exchanges the two paths and loads the other file into image, so a second call is the redo.
    // Pixel (10, 4) lies inside the erased band and (7, 4) just left of it, so they tell the two
    // pictures apart.
    ASSERT_TRUE(SwapToPreviousWorkFile(current, previous, image));
    EXPECT_EQ(current, first);
    EXPECT_TRUE(ImageView(image).at(10, 4));
    ASSERT_TRUE(SwapToPreviousWorkFile(current, previous, image));
    EXPECT_EQ(current, erased);
    EXPECT_FALSE(ImageView(image).at(10, 4));
    EXPECT_TRUE(ImageView(image).at(7, 4));

    // A further change deletes the file it pushes out.
    CorrectionResult d = RemoveNoise(current, dir.path(), 300);
    ASSERT_TRUE(d.ok);
    ChangeOverWorkFiles(current, previous, d.newFile);
    EXPECT_FALSE(platform::FileExists(first));
    EXPECT_EQ(previous, erased);
    FreeWorkImage(image);

    std::string none;
    WorkImage keep = MakeWorkImage(f);
    // With an empty previous path the swap has to refuse and leave the current path as it was.
    std::string cur2 = current;
    EXPECT_FALSE(SwapToPreviousWorkFile(cur2, none, keep));
    EXPECT_EQ(cur2, current);
    FreeWorkImage(keep);
}

// ---- Noise removal --------------------------------------------------------

TEST_F(CorrectionTest, DenoiseRemovesSpecksAndKeepsThinRules) {
    Form f(320, 200, 300);
    // Two pixels is the thickness that has to survive, while the specks below are single pixels
    // standing at least 30 columns or rows clear of both rules.
    f.hline(10, 300, 50, synthetic::LineStyle{2});
    f.vline(150, 80, 190, synthetic::LineStyle{2});
    const std::vector<POINT> specks = {{30, 120}, {200, 20}, {250, 160}, {100, 100}};
    for (POINT p : specks)
        f.setPixel(p.x, p.y);
    const std::string cur = WriteWorkFile(f, dir.file("TempCur.tmp"));
    CorrectionResult r = RemoveNoise(cur, dir.path(), 300);
    ASSERT_TRUE(r.ok) << r.message;
    ImageView v(r.image);
    for (POINT p : specks)
        EXPECT_FALSE(v.at(p.x, p.y));
    // Walks the rules end to end, both rows or columns of each, so that shortened ends or a
    // thinned line fail as well.
    for (int x = 10; x <= 300; ++x)
        ASSERT_TRUE(v.at(x, 50) && v.at(x, 51)) << x;
    for (int y = 80; y <= 190; ++y)
        ASSERT_TRUE(v.at(150, y) && v.at(151, y)) << y;
}

// ---- Failures leave everything alone --------------------------------------

TEST_F(CorrectionTest, AnInjectedFailureChangesNothing) {
    const Form f = RuledForm(300, 2.0);
    const std::string cur = WriteWorkFile(f, dir.file("TempCur.tmp"));
    const std::vector<uint8_t> before = testsupport::ReadBytes(cur);
    // Listed after the work file is written, so that file belongs to the expected state.
    const std::set<std::string> files = FilesIn(dir.path());
    WorkImage w = MakeWorkImage(f);
    const ImageView image(w);

    // Captureless lambdas convert to the plain function pointer in run. The deskew cases work on
    // the image in memory and the others on the file, but both are checked after each case. The
    // same failing step can have different messages: a failed turn reads differently in a deskew
    // than in a turn.
    struct Case {
        const char *what;
        CorrectionStep step;
        const char *message;
        CorrectionResult (*run)(const std::string &, const std::string &, const WorkImage &);
    } cases[] = {
        {"deskew detect", CorrectionStep::Detect, kMsgSkewNotFound,
         [](const std::string &, const std::string &d, const WorkImage &w) { return AutoDeskew(w, d, 300); }},
        {"deskew turn", CorrectionStep::Turn, kMsgSkewOther,
         [](const std::string &, const std::string &d, const WorkImage &w) { return AutoDeskew(w, d, 300); }},
        {"deskew write", CorrectionStep::Write, kMsgDeskewFile,
         [](const std::string &, const std::string &d, const WorkImage &w) { return AutoDeskew(w, d, 300); }},
        {"turn", CorrectionStep::Turn, kMsgTurnError,
         [](const std::string &c, const std::string &d, const WorkImage &) {
             return TurnWorkFile(c, d, TurnKind::Right, 0, 300);
         }},
        {"turn by angle", CorrectionStep::Turn, kMsgTurnError,
         [](const std::string &c, const std::string &d, const WorkImage &) {
             return TurnWorkFile(c, d, TurnKind::Angle, 1.7, 300);
         }},
        {"turn write", CorrectionStep::Write, kMsgTurnFile,
         [](const std::string &c, const std::string &d, const WorkImage &) {
             return TurnWorkFile(c, d, TurnKind::Left, 0, 300);
         }},
        {"erase write", CorrectionStep::Write, kMsgEraseFile,
         [](const std::string &c, const std::string &d, const WorkImage &) {
             return EraseBand(c, d, Rect(1, 1, 50, 50), 300);
         }},
        {"denoise write", CorrectionStep::Write, kMsgDenoiseFile,
         [](const std::string &c, const std::string &d, const WorkImage &) { return RemoveNoise(c, d, 300); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Armed only around the one call and cleared before the checks, so that reading files back
        // and the next case run undisturbed.
        SetCorrectionFailure(c.step);
        CorrectionResult r = c.run(cur, dir.path(), w);
        SetCorrectionFailure(CorrectionStep::None);
        EXPECT_FALSE(r.ok);
        EXPECT_STREQ(r.message, c.message);
        // A failed result must carry neither a file name nor an image, since a caller could
        // otherwise change over to them.
        EXPECT_TRUE(r.newFile.empty());
        EXPECT_EQ(r.image.hHeader, nullptr);
        EXPECT_EQ(FilesIn(dir.path()), files);
        EXPECT_EQ(testsupport::ReadBytes(cur), before);
        EXPECT_EQ(ImageView(w).bits, image.bits);
    }
    FreeWorkImage(w);
}

TEST_F(CorrectionTest, AMissingWorkFileOrFolderIsReported) {
    const Form f = RuledForm(300, 1.0);
    WorkImage w = MakeWorkImage(f);
    // The image is fine but no work file name can be made in a folder that does not exist.
    // Deskewing has its own message for that, while erasing, further down, reports the same
    // missing folder with its general file message.
    CorrectionResult a = AutoDeskew(w, dir.file("missing"), 300);
    EXPECT_FALSE(a.ok);
    EXPECT_STREQ(a.message, kMsgDeskewNoName);
    // Here the folder exists but the source file does not, so the turn itself fails, not the
    // writing.
    CorrectionResult t = TurnWorkFile(dir.file("none.tmp"), dir.path(), TurnKind::Right, 0, 300);
    EXPECT_FALSE(t.ok);
    EXPECT_STREQ(t.message, kMsgTurnError);
    const std::string cur = WriteWorkFile(f, dir.file("TempCur.tmp"));
    CorrectionResult e = EraseBand(cur, dir.file("missing"), Rect(0, 0, 5, 5), 300);
    EXPECT_FALSE(e.ok);
    EXPECT_STREQ(e.message, kMsgEraseFile);
    FreeWorkImage(w);
}

} // namespace

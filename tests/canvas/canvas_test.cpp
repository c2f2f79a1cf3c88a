// The canvas and its picture frame against a stand-in view: zoom levels and
// fit, scroll origin and bars, paper correction and the reduced pictures.
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "shell/app/vorlan_app.h"
#include "support/test_form_window.h"
#include "support/test_view_stub.h"
#include "view/canvas/pict_frame.h"
#include "view/canvas/pict_view.h"
#include "view/canvas/zoom_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>

#include <memory>

namespace {

// Drives a real frame and its canvas without a running application: each test sets the
// environment, calls Open to build image, view and frame in turn, then zooms, scrolls or paints
// and reads the result back from the canvas or from grabbed pixels. The view stub stands between
// the two sides, since the canvas gets its picture, paper data and template through it. Settings
// such as the display scale have to be in place before Open. The later tests leave the frame out
// and check the reduction, the picture cache and the expansion of one-bit pictures on their own,
// mostly by comparing two ways to the same pixels.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resolution is a global shared by all tests in the program, and one test here sets it
        // to zero, so it is saved now and put back in TearDown.
        m_savedDpi = g_wImageDpi;
        g_wImageDpi = 200;
        // Scale 1 opens at full size without fitting, and with the print area off the extent is
        // just the scaled image. Tests that need a fit or the paper override these before Open.
        app.m_env.nDisplayScale = 1;
        app.m_env.bShowPrintArea = 0;
    }
    void TearDown() override { g_wImageDpi = m_savedDpi; }

    // A frame of the given size showing a white image of w x h pixels.
    CPictFrame &Open(int w, int h, int frameW = 400, int frameH = 300) {
        // A second Open replaces image and frame, so a frame reference from an earlier call is no
        // longer valid.
        image = std::make_unique<TestFormImage>(w, h, 200);
        view.SetImage(&image->pict);
        frame = std::make_unique<CPictFrame>(nullptr, &view);
        frame->resize(frameW, frameH);
        frame->CreateChildren();
        frame->RecalcLayout();
        // A fixed screen resolution keeps results independent of the machine's display. It is set
        // before the image is opened because the screen ratio is worked out from it.
        frame->Canvas()->SetScreenDpiForTest(96);
        frame->OpenImage("form.bmp", 1);
        return *frame;
    }
    CPictView &Canvas() { return *frame->Canvas(); }

    // Members are destroyed in reverse order, so the frame goes before the image and the view it
    // was given a pointer to. Keep the frame declared after them.
    CVorlanApp app;
    TestViewStub view;
    std::unique_ptr<TestFormImage> image;
    std::unique_ptr<CPictFrame> frame;

private:
    WORD m_savedDpi = 0;
};

// Renders the whole widget and takes one pixel in widget coordinates. The mask drops the alpha
// byte, so results compare with plain 0xRRGGBB values.
QRgb PixelAt(QWidget &w, int x, int y) { return w.grab().toImage().pixel(x, y) & 0xFFFFFF; }

TEST_F(CanvasTest, ZoomStopsAtBothEnds) {
    Open(2000, 3000);
    ASSERT_EQ(Canvas().ZoomLevel(), 6);
    // Moves the origin off zero first; at (0, 0) a zoom step that wrongly reset the scroll
    // position would go unnoticed.
    Canvas().ScrollBy(-40, -70);
    const QPoint origin = Canvas().GetScrollOrigin();
    frame->ZoomIn();
    EXPECT_EQ(Canvas().ZoomLevel(), 6);
    // Percentages are in hundredths: 10000 is full size, and the lowest level, 1/16, gives 625 for
    // 6.25 %.
    EXPECT_EQ(Canvas().GetZoomPercent(), 10000);
    EXPECT_EQ(Canvas().GetScrollOrigin(), origin);

    Canvas().SetZoomLevel(0);
    const SIZE extent = Canvas().m_sizeExtent;
    frame->ZoomOut();
    EXPECT_EQ(Canvas().ZoomLevel(), 0);
    EXPECT_EQ(Canvas().GetZoomPercent(), 625);
    EXPECT_EQ(Canvas().m_sizeExtent.cx, extent.cx);
    EXPECT_EQ(Canvas().m_sizeExtent.cy, extent.cy);
}

// Settings 1 to 7 pick the fixed steps from 1/1 down to 1/16, rounded to the nearest hundredth of
// a percent: 1/6 is 1667 and 1/12 is 833. Values outside that range, negative ones included, mean
// fit, here 300 / 3000 = 0.1, or 1000.
TEST_F(CanvasTest, DisplayScaleChoosesTheOpeningZoom) {
    struct Case {
        int displayScale;
        bool fit;
        int percent;
    } cases[] = {{1, false, 10000}, {2, false, 5000}, {3, false, 2500}, {4, false, 1667},
                 {5, false, 1250},  {6, false, 833},  {7, false, 625},  {0, true, 1000},
                 {8, true, 1000},   {-1, true, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.displayScale);
        app.m_env.nDisplayScale = c.displayScale;
        Open(3000, 3000, 300, 300);
        EXPECT_EQ(bool(Canvas().IsFitScale()), c.fit);
        EXPECT_EQ(Canvas().GetZoomPercent(), c.percent);
        EXPECT_EQ(Canvas().GetScrollOrigin(), QPoint(0, 0));
    }
}

// The window would allow a factor of 2 across and 3 down, but the fit scale is capped at 1.
TEST_F(CanvasTest, FitNeverEnlargesASmallImage) {
    app.m_env.nDisplayScale = 0;
    Open(200, 100);
    EXPECT_TRUE(Canvas().IsFitScale());
    EXPECT_EQ(Canvas().ZoomDivisor(), 1);
    EXPECT_DOUBLE_EQ(Canvas().Scale(), 1.0);
    EXPECT_EQ(Canvas().GetZoomPercent(), 10000);
    // Shown at full size: the picture is the image itself, not a reduction.
    ASSERT_NE(Canvas().ZoomImages().Find(1.0), nullptr);
    EXPECT_EQ(Canvas().ZoomImages().Find(1.0)->size(), QSize(200, 100));
    EXPECT_EQ(Canvas().m_sizeExtent.cx, 200);
}

TEST_F(CanvasTest, FitOfAPageTwoAndAHalfWindowsHigh) {
    app.m_env.nDisplayScale = 0;
    Open(300, 750);
    EXPECT_EQ(Canvas().size(), QSize(400, 300));
    // The divisor only names the nearest fixed step, for later zooming in or out; the picture
    // itself is drawn at the exact fit. Here 750 / 300 = 2.5 gives divisor 2, which is level 5,
    // while the scale stays 300 / 750 = 0.4 and the extent is 120 x 300.
    EXPECT_EQ(Canvas().ZoomDivisor(), 2); // r = 3: the first divisor not above it
    EXPECT_EQ(Canvas().ZoomLevel(), 5);
    EXPECT_DOUBLE_EQ(Canvas().Scale(), 0.4);
    EXPECT_EQ(Canvas().GetZoomPercent(), 4000);
    EXPECT_EQ(Canvas().m_sizeExtent.cx, 120);
    EXPECT_EQ(Canvas().m_sizeExtent.cy, 300);
    EXPECT_FALSE(frame->IsVScrollShown());
    EXPECT_FALSE(frame->IsHScrollShown());
}

TEST_F(CanvasTest, FitToAMinimisedWindowChangesNothing) {
    Open(2000, 3000);
    Canvas().SetZoomLevel(4);
    Canvas().ScrollBy(-30, -50);
    const QPoint origin = Canvas().GetScrollOrigin();
    // An empty canvas has no usable fit scale, so the fit request must leave mode, level, origin
    // and extent alone. The extent stays 2000 / 4 = 500.
    frame->resize(0, 0);
    frame->RecalcLayout();
    ASSERT_TRUE(Canvas().size().isEmpty());
    frame->FitToWindow();
    EXPECT_FALSE(Canvas().IsFitScale());
    EXPECT_EQ(Canvas().ZoomLevel(), 4);
    EXPECT_EQ(Canvas().GetZoomPercent(), 2500);
    EXPECT_EQ(Canvas().GetScrollOrigin(), origin);
    EXPECT_EQ(Canvas().m_sizeExtent.cx, 500);
}

TEST_F(CanvasTest, ZoomKeepsThePointAtTheCentre) {
    Open(4000, 4000);
    Canvas().SetZoomLevel(3); // 1/6
    // At 1/6 the image is about 667 pixels square, larger than the canvas by more than this
    // scroll, so the origin is not clamped and the centre is a true interior point.
    Canvas().ScrollBy(-200, -150);
    const int cx = Canvas().width() / 2, cy = Canvas().height() / 2;
    const QPoint before = Canvas().CanvasToImage(cx, cy);
    frame->ZoomIn(); // 1/4
    const QPoint after = Canvas().CanvasToImage(cx, cy);
    // One canvas pixel covers six image pixels at 1/6, so the tolerance is one such pixel. After
    // zooming back the rounding of two steps may add up, hence 12.
    EXPECT_NEAR(after.x(), before.x(), 6);
    EXPECT_NEAR(after.y(), before.y(), 6);
    frame->ZoomOut();
    const QPoint back = Canvas().CanvasToImage(cx, cy);
    EXPECT_NEAR(back.x(), before.x(), 12);
    EXPECT_NEAR(back.y(), before.y(), 12);
}

// The origin is where the image's top left corner lies on the canvas, so it runs from 0 down to
// canvas size minus image size. At the far end the last image row and column meet the canvas edge.
TEST_F(CanvasTest, ScrollOriginNeverBecomesPositive) {
    Open(2000, 3000);
    CPictView &c = Canvas();
    c.ScrollBy(50, 50);
    EXPECT_EQ(c.GetScrollOrigin(), QPoint(0, 0));
    c.ScrollBy(-30, -20);
    EXPECT_EQ(c.GetScrollOrigin(), QPoint(-30, -20));
    c.ScrollBy(100, 100);
    EXPECT_EQ(c.GetScrollOrigin(), QPoint(0, 0));
    c.ScrollBy(-100000, -100000);
    EXPECT_EQ(c.GetScrollOrigin(), QPoint(c.width() - 2000, c.height() - 3000));

    // The bars' own steps end at the range's ends too.
    QScrollBar *bar = frame->VScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(c.GetScrollOrigin().y(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(c.GetScrollOrigin().y(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(c.GetScrollOrigin().y(), -10);
    // The bar follows the middle of the canvas, not its top: its value is the scrolled distance
    // plus half the canvas height, less one. With a height of 284 the minimum would be 141, and
    // one step of 10 pixels gives 151.
    EXPECT_EQ(bar->value(), c.height() / 2 + 10 - 1);
    EXPECT_EQ(bar->minimum(), c.height() / 2 - 1);
    // A page step is one full canvas height, added to the 10 pixels already scrolled.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(c.GetScrollOrigin().y(), -10 - c.height());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(c.GetScrollOrigin().y(), c.height() - 3000);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(c.GetScrollOrigin().y(), 0);
}

TEST_F(CanvasTest, TallNarrowImageShowsTheVerticalBarOnly) {
    Open(300, 1000);
    EXPECT_TRUE(frame->IsVScrollShown());
    EXPECT_FALSE(frame->IsHScrollShown());
    EXPECT_EQ(Canvas().size(), QSize(400 - frame->VScrollWidth(), 300));

    // Narrower by the bar than the image: the horizontal bar is needed too.
    Open(400 - frame->VScrollWidth() + 5, 1000);
    EXPECT_TRUE(frame->IsVScrollShown());
    EXPECT_TRUE(frame->IsHScrollShown());
    EXPECT_EQ(Canvas().size(), QSize(400 - frame->VScrollWidth(), 300 - frame->HScrollHeight()));
    // Between the bars, the corner is grey.
    EXPECT_EQ(PixelAt(*frame, 399, 299), 0xC0C0C0u);

    // Room for the whole image hides both bars and resets the origin.
    Canvas().ScrollBy(-3, -200);
    frame->resize(800, 1200);
    frame->RecalcLayout(); // the view's part after a size change
    EXPECT_FALSE(frame->IsVScrollShown());
    EXPECT_FALSE(frame->IsHScrollShown());
    EXPECT_EQ(Canvas().GetScrollOrigin(), QPoint(0, 0));
}

TEST_F(CanvasTest, CorrectionMovesTheImageOrThePaper) {
    app.m_env.bShowPrintArea = 1;
    struct Case {
        int offset; // 0.1 mm, both directions
        QPoint image, paper;
        int extent;
    } cases[] = {{-100, {0, 0}, {78, 78}, 278}, {100, {78, 78}, {0, 0}, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        view.paperOffset[0] = view.paperOffset[1] = c.offset;
        view.paperSize[0] = 1000; // 200 pixels
        view.paperSize[1] = 1000;
        image = std::make_unique<TestFormImage>(100, 80, 200);
        image->Blacken(10, 10, 20, 20);
        Open(100, 80);
        image->Blacken(10, 10, 20, 20); // Open made a fresh image
        // Opened again because the first opening, inside Open, saw the image while it was still
        // white.
        frame->OpenImage("form.bmp", 0);
        const QImage shot = Canvas().grab().toImage();
        EXPECT_EQ(shot.pixel(c.image + QPoint(15, 15)) & 0xFFFFFF, 0x000000u);
        EXPECT_EQ(shot.pixel(c.image + QPoint(0, 40)) & 0xFFFFFF, 0x7F7F7Fu); // image edge
        // Both border samples lie clear of the image in either case, so neither the image nor its
        // grey edge can cover the red line.
        EXPECT_EQ(shot.pixel(c.paper + QPoint(0, 100)) & 0xFFFFFF, 0xFF0000u); // paper border
        EXPECT_EQ(shot.pixel(c.paper + QPoint(150, 0)) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(Canvas().m_sizeExtent.cx, c.extent);
        // The mapping back to image coordinates has to take off the shift of the image, or field
        // positions would be off by 78 pixels.
        EXPECT_EQ(Canvas().CanvasToImage(c.image.x() + 15, c.image.y() + 15), QPoint(15, 15));
    }
}

// A reducer that never succeeds.
QImage FailingReducer(const CPictInfo &, const QList<QRgb> &, double, BilevelReduction) { return {}; }

TEST_F(CanvasTest, ReducedPicturesAreMadeOncePerLevel) {
    Open(2000, 3000);
    ZoomImageCache &cache = Canvas().ZoomImages();
    Canvas().SetZoomLevel(4);
    Canvas().SetZoomLevel(5);
    // Levels 4 and 5 have both been shown by now. Going back to 4, zooming in to 5 and painting
    // twice must all be served from the cache, so the count stays put.
    const int builds = cache.Builds();
    Canvas().SetZoomLevel(4);
    frame->ZoomIn();
    (void)Canvas().grab();
    Canvas().repaint();
    EXPECT_EQ(cache.Builds(), builds);
    const QImage *quarter = cache.Find(0.25);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->size(), QSize(500, 750));
    // Each scale has its own picture; the shared header is left as it was.
    EXPECT_EQ(cache.Find(0.5)->size(), QSize(1000, 1500));
    const auto *header = static_cast<const uint8_t *>(GlobalLock(view.dib));
    // Bytes 4 and 5 of a bitmap header are the low half of the width, lowest byte first. Making
    // reductions must not write the smaller size into this header, which the view shares.
    EXPECT_EQ(header[4] | header[5] << 8, 2000);
    GlobalUnlock(view.dib);
}

TEST(ReducePictTest, InkLandsWhereTheScaleSaysForEveryFactor) {
    TestFormImage image(960, 960, 200);
    // The black square's centre is (288, 480). The three samples, scaled with the picture, hit
    // that centre, a point to its left and a point above it, so a shifted, mirrored or swapped
    // axis shows up. At 1/16 the centre falls on (18, 30), well inside the square's 12 pixels.
    image.Blacken(192, 384, 384, 576);
    const QList<QRgb> colours = DisplayColours(image.pict, nullptr);
    for (double scale : {1.0 / 2, 1.0 / 4, 1.0 / 6, 1.0 / 8, 1.0 / 12, 1.0 / 16, 0.4, 0.3, 0.05}) {
        SCOPED_TRACE(scale);
        const QImage img = ReducePict(image.pict, colours, scale, BilevelReduction::Grey);
        ASSERT_FALSE(img.isNull());
        EXPECT_NEAR(img.width(), 960 * scale, 1.0);
        EXPECT_LT(qGray(img.pixel(int(288 * scale), int(480 * scale))), 64);
        EXPECT_GT(qGray(img.pixel(int(96 * scale), int(480 * scale))), 192);
        EXPECT_GT(qGray(img.pixel(int(288 * scale), int(96 * scale))), 192);
    }
}

// A bi-level page is now shown from its own bits in the grey method too:
// at every zoom its picture has the very grey levels the grey copy of it
// gave, and at full size the same black and white.
TEST(ReducePictTest, BilevelBitsGiveThePicturesOfTheirGreyCopy) {
    // Neither side is a multiple of any of the even divisors, and 1203 pixels end three bits into
    // a byte, so the partial cells at the right and bottom edges are compared too.
    TestFormImage image(1203, 917, 300);
    image.Blacken(10, 10, 400, 12);
    image.Blacken(10, 10, 12, 600);
    image.Blacken(401, 300, 1202, 305);
    for (int i = 0; i < 3000; ++i) { // specks: every grey level a reduction makes
        // Stepping by large primes modulo the size scatters the specks over the page, yet puts
        // them in the same places on each run.
        const int x = (i * 7919) % 1203, y = (i * 104729) % 917;
        image.Blacken(x, y, x + 1 + i % 3, y + 1 + i % 2);
    }
    CPictInfo grey;
    InitCPictInfo(&grey);
    ASSERT_EQ(MakeGrayScaleDataFromBinData(&image.pict, &grey), 1);
    const QList<QRgb> bits = DisplayColours(image.pict, nullptr), levels = DisplayColours(grey, nullptr);
    for (double scale : {1.0 / 2, 1.0 / 4, 1.0 / 6, 1.0 / 8, 1.0 / 12, 1.0 / 16, 0.4, 0.3, 0.128, 0.05}) {
        SCOPED_TRACE(scale);
        const QImage fromBits = ReducePict(image.pict, bits, scale, BilevelReduction::Grey);
        ASSERT_FALSE(fromBits.isNull());
        EXPECT_EQ(fromBits, ReducePict(grey, levels, scale, BilevelReduction::Grey));
    }
    // Separate caches, since both pictures are asked for at scale 1.0 and one cache could hand
    // back the first for the second.
    ZoomImageCache a, b;
    // Both are brought to one format because images of different formats do not compare equal even
    // when their colours match.
    EXPECT_EQ(a.At(image.pict, bits, 1.0, true).convertToFormat(QImage::Format_RGB32),
              b.At(grey, levels, 1.0, true).convertToFormat(QImage::Format_RGB32));
    ClearCPictInfo(&grey);
}

// The canvas's own expansion of a black-and-white part gives the very
// pixels the paint engine's conversion gives, at every bit offset of the
// part's edges; other pictures are left to the engine.
TEST(ExpandMonoPartTest, SamePixelsAsTheEnginesConversion) {
    QImage mono(203, 37, QImage::Format_Mono);
    // A clear bit is white and a set bit is black.
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    uint32_t seed = 7;
    for (int y = 0; y < mono.height(); ++y)
        for (qsizetype k = 0; k < mono.bytesPerLine(); ++k) {
            seed = seed * 1103515245u + 12345u;
            // Takes higher bits of the generator, as the lowest bits of such a sequence repeat
            // after a few steps.
            mono.scanLine(y)[k] = uchar(seed >> 23);
        }
    QImage out;
    // The parts cover the bit layouts: the full picture, edges inside bytes, two columns across a
    // byte boundary, whole bytes only, runs ending in the last column, and columns 3 to 7 within a
    // single byte. The output image is reused throughout, so each call has to leave it with the
    // size of its own part.
    for (const QRect &part : {QRect(0, 0, 203, 37), QRect(1, 2, 9, 5), QRect(7, 0, 2, 37), QRect(8, 3, 64, 1),
                              QRect(13, 5, 190, 30), QRect(200, 36, 3, 1), QRect(3, 4, 5, 6)}) {
        SCOPED_TRACE(testing::Message() << part.x() << "," << part.y() << " " << part.width() << "x"
                                        << part.height());
        ASSERT_TRUE(ExpandMonoPart(mono, part, out));
        EXPECT_EQ(out, mono.copy(part).convertToFormat(QImage::Format_RGB32));
    }
    // Columns 190 to 209 would pass the last column, 202; such a part is refused, not clipped.
    EXPECT_FALSE(ExpandMonoPart(mono, QRect(190, 0, 20, 5), out)); // beyond the picture
    EXPECT_FALSE(ExpandMonoPart(mono.convertToFormat(QImage::Format_Grayscale8), QRect(0, 0, 5, 5), out));
}

TEST_F(CanvasTest, FailedReductionScalesTheFullImage) {
    Open(400, 600);
    image->Blacken(0, 0, 400, 600);
    // From here each reduction comes back null, so the quarter picture has to come from scaling
    // the full image. It must still have the proper size, 400 / 4 by 600 / 4.
    Canvas().ZoomImages().SetReducer(FailingReducer);
    frame->OpenImage("form.bmp", 0);
    Canvas().SetZoomLevel(4);
    const QImage *quarter = Canvas().ZoomImages().Find(0.25);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->size(), QSize(100, 150));
    EXPECT_EQ(PixelAt(Canvas(), 50, 70), 0x000000u);
    // Column 150 lies right of the 100 pixel wide picture, where only background shows.
    EXPECT_EQ(PixelAt(Canvas(), 150, 70), 0xFFFFFFu);
}

TEST_F(CanvasTest, NoPictureFromAHeaderThatDoesNotDescribeTheImage) {
    Open(200, 200);
    image->Blacken(0, 0, 200, 200);
    // The header still describes another image: a half-made display.
    auto *header = static_cast<uint8_t *>(GlobalLock(view.dib));
    // Changes the low byte of the width, so the header says 99 where the image is 200 wide. The
    // image is all black, so a white pixel proves that nothing was drawn from the mismatched pair.
    header[4] = 99;
    GlobalUnlock(view.dib);
    frame->OpenImage("form.bmp", 0);
    EXPECT_EQ(PixelAt(Canvas(), 100, 100), 0xFFFFFFu);
    // No descriptor at all: the canvas says so and keeps what it showed.
    view.pict = nullptr;
    EXPECT_EQ(frame->OpenImage("form.bmp", 1), -1);
}

TEST_F(CanvasTest, ResolutionZeroIsNeverDividedBy) {
    g_wImageDpi = 0;
    image = std::make_unique<TestFormImage>(300, 300, 0);
    // With both the global and the image's own resolution at zero there is nothing to divide by,
    // and the ratio falls back to 1. Once the global is 200 it is used although the image still
    // says 0: 96 / 200 = 0.48.
    image->pict.nDpi = 0;
    view.SetImage(&image->pict);
    CPictView canvas(nullptr, &view);
    canvas.resize(200, 200);
    canvas.SetScreenDpiForTest(96);
    EXPECT_EQ(canvas.OpenImage("form.bmp", 1), 0);
    EXPECT_DOUBLE_EQ(canvas.m_dScreenRatio, 1.0);
    g_wImageDpi = 200;
    EXPECT_EQ(canvas.OpenImage("form.bmp", 1), 0);
    EXPECT_DOUBLE_EQ(canvas.m_dScreenRatio, 0.48);
}

TEST_F(CanvasTest, SelectionIsScrolledIntoView) {
    TestFormWindow form;
    const int field = form.AddField(RECT{1500, 2500, 1600, 2550});
    view.tmpl = &form.tmpl;
    Open(2000, 3000);
    // The number 999 belongs to no field of the template. It yields no rectangle, and the valid
    // field beside it is still handled.
    Canvas().SetSelection({DWORD(field), 999});
    ASSERT_EQ(Canvas().SelectionRects().size(), 1u);
    Canvas().EnsureSelectionVisible();
    const QPoint br = Canvas().ImageToCanvas(1600, 2550);
    // Scrolling brings the field's lower right corner to 6 pixels inside the canvas edge. At full
    // size that margin is also 6 image rows, so the visible area ends at 2550 + 6 = 2556.
    EXPECT_EQ(br.x(), Canvas().width() - 6);
    EXPECT_EQ(br.y(), Canvas().height() - 6);
    RECT visible{};
    Canvas().GetVisibleImageRect(&visible);
    EXPECT_LE(visible.left, 1500);
    EXPECT_EQ(visible.bottom, 2556);
}

// Records what the field layer is asked to draw.
class RecordingCanvas : public CPictView {
public:
    using CPictView::CPictView;
    std::vector<QRect> dirty;

protected:
    void DrawFieldLayer(QPainter &, const QRect &r) override { dirty.push_back(r); }
};

TEST_F(CanvasTest, PaintIsLimitedToTheDirtyRectangle) {
    image = std::make_unique<TestFormImage>(1000, 1000, 200);
    view.SetImage(&image->pict);
    RecordingCanvas canvas(nullptr, &view);
    canvas.resize(300, 200);
    canvas.OpenImage("form.bmp", 1);
    QImage target(300, 200, QImage::Format_RGB32);
    // Renders only a 30 x 40 region at (10, 20). The field layer must be called once, with just
    // that rectangle and not the whole canvas.
    canvas.render(&target, QPoint(), QRegion(10, 20, 30, 40));
    ASSERT_EQ(canvas.dirty.size(), 1u);
    EXPECT_EQ(canvas.dirty.back(), QRect(10, 20, 30, 40));
    // After closing, painting the full widget must not reach the field layer at all, as there is
    // no image for the fields to lie on.
    canvas.CloseImage();
    canvas.dirty.clear();
    canvas.render(&target);
    EXPECT_TRUE(canvas.dirty.empty());
}

} // namespace

// The canvas on a synthetic A4 form at 600 dpi (4960 x 7016, bi-level):
// a zoom change (reduced picture made and the first paint of a 1920 x 1080
// canvas) and a scroll step's repaint at each level (target: at most 4 ms
// each), on the bi-level display and on an 8-bit grey display of the same
// page. Offscreen, one core.
#include "support/form_image_files.h"
#include "model/image/work_image.h"
#include "support/synthetic_form.h"
#include "support/test_view_stub.h"
#include "view/canvas/pict_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <memory>

using synthetic::Form;
using synthetic::Rect;

namespace {

Form DrawPage() {
    Form f(4960, 7016, 600);
    f.box(Rect(f.mm(8), f.mm(8), 4960 - f.mm(8), 7016 - f.mm(8)), synthetic::LineStyle{f.mm(0.5)});
    f.table(f.mm(15), f.mm(40), std::vector<int>(6, f.mm(28)), std::vector<int>(20, f.mm(7)));
    for (int r = 0; r < 6; ++r)
        f.comb(f.mm(15), f.mm(210) + r * f.mm(12), f.mm(5), f.mm(7), 12);
    f.text(Rect(f.mm(15), f.mm(260), f.mm(190), f.mm(285)), f.mm(3), 5);
    return f;
}

// The page as the view's display descriptor, with its bitmap header.
struct Page {
    Form form = DrawPage();
    std::vector<uint8_t> rows;
    CPictInfo pi{};
    TestViewStub view;
    Page() {
        InitCPictInfo(&pi);
        const int32_t bpr = PictBytesPerRow(form.width(), 1);
        rows.assign(size_t(bpr) * size_t(form.height()), 0);
        testsupport::CopyFormRowsBottomUp(form, rows.data(), size_t(bpr));
        pi.pBits = rows.data();
        pi.nWidth = form.width();
        pi.nHeight = form.height();
        pi.nBytesPerRow = bpr;
        pi.nBitCount = 1;
        pi.nDpi = 600;
        view.SetImage(&pi);
        view.paperSize[0] = 8268; // A4, 0.001 inch
        view.paperSize[1] = 11693;
        g_wImageDpi = 600;
    }
};

Page &ThePage() {
    static Page page;
    return page;
}

// The same page as an 8-bit grey display (a grey image's; the form view
// shows a bi-level image from its own bits in either display method).
struct GreyPage {
    CPictInfo pi{};
    TestViewStub view;
    GreyPage() {
        InitCPictInfo(&pi);
        Page &bilevel = ThePage();
        if (MakeGrayScaleDataFromBinData(&bilevel.pi, &pi) != 1)
            std::abort();
        view.SetImage(&pi);
        view.paperSize[0] = bilevel.view.paperSize[0];
        view.paperSize[1] = bilevel.view.paperSize[1];
    }
    ~GreyPage() { ClearCPictInfo(&pi); }
};

GreyPage &TheGreyPage() {
    static GreyPage page;
    return page;
}

struct Canvas {
    explicit Canvas(TestViewStub &view = ThePage().view) : canvas(nullptr, &view) {
        canvas.resize(1920, 1080);
        canvas.SetScreenDpiForTest(96);
        canvas.OpenImage("page.bmp", 0);
    }
    CPictView canvas;
    QImage target{1920, 1080, QImage::Format_RGB32};
    void Paint() {
        QPainter p(&target);
        canvas.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

// Levels 0..5 are reductions; -1 is the fit to a 1920 x 1080 window.
void ZoomChange(benchmark::State &state, TestViewStub &view) {
    Canvas c(view);
    const int level = int(state.range(0));
    for (auto _ : state) {
        c.canvas.ZoomImages().Clear();
        if (level < 0)
            c.canvas.FitToWindow();
        else
            c.canvas.SetZoomLevel(level);
        c.Paint();
        benchmark::ClobberMemory();
    }
}
void BM_ZoomChange(benchmark::State &state) { ZoomChange(state, ThePage().view); }
BENCHMARK(BM_ZoomChange)->DenseRange(0, 6)->Arg(-1)->Unit(benchmark::kMillisecond);

// The same on the grey display.
void BM_ZoomChangeGrey(benchmark::State &state) { ZoomChange(state, TheGreyPage().view); }
BENCHMARK(BM_ZoomChangeGrey)->DenseRange(0, 6)->Arg(-1)->Unit(benchmark::kMillisecond);

// The general reducer alone (divisor range(0)), for comparison: the canvas
// takes it only for displays that hold more than black and white.
void BM_Reduce(benchmark::State &state) {
    Page &page = ThePage();
    const double scale = 1.0 / double(state.range(0));
    for (auto _ : state) {
        CPictInfo out;
        InitCPictInfo(&out);
        MakeShrinkImageFromPict(&page.pi, &out, scale, 1);
        ClearCPictInfo(&out);
    }
}
BENCHMARK(BM_Reduce)->Arg(2)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

// A step of ten pixels down, the whole 1920 x 1080 canvas repainted.
void BM_ScrollStepRepaint(benchmark::State &state) {
    Canvas c;
    c.canvas.SetZoomLevel(int(state.range(0)));
    c.Paint();
    int step = -10;
    for (auto _ : state) {
        c.canvas.ScrollBy(0, step);
        if (c.canvas.GetScrollOrigin().y() == 0 || c.canvas.GetScrollOrigin().y() <= 1080 - c.canvas.m_sizeExtent.cy)
            step = -step;
        c.Paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrollStepRepaint)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace


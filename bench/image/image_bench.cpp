// The image road on a synthetic A4 form at 600 dpi (4960 x 7016): a frame, a
// 20 x 6 table, comb rows and text-like blocks. One core.
#include "bench/support/bench_load_environment.h"
#include "support/form_image_files.h"
#include "model/image/image_loading.h"
#include "model/image/work_image.h"
#include "platform/imaging/borders.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"
#include "support/synthetic_form.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using synthetic::Form;
using synthetic::Rect;

namespace {

// Draws one page in memory and runs the separate image steps over it: loading from G4, reading and
// writing BMP, turning, grey conversion and border extraction, with Leptonica's component search
// for comparison. The page is drawn once and kept by Page(); PagePict copies it into a descriptor
// for the steps that need one, and SavedPage writes it to disk for the steps that start from a
// file. Preparation stays ahead of each timed loop, while releasing each result is part of the
// measured time.
Form DrawPage() {
    Form f(4960, 7016, 600);
    f.box(Rect(f.mm(8), f.mm(8), 4960 - f.mm(8), 7016 - f.mm(8)), synthetic::LineStyle{f.mm(0.5)});
    f.text(Rect(f.mm(20), f.mm(15), f.mm(150), f.mm(30)), f.mm(5), 3);
    f.table(f.mm(15), f.mm(40), std::vector<int>(6, f.mm(28)), std::vector<int>(20, f.mm(7)));
    for (int r = 0; r < 6; ++r) {
        const int top = f.mm(210) + r * f.mm(12);
        f.comb(f.mm(15), top, f.mm(5), f.mm(7), 12);
        f.comb(f.mm(110), top, f.mm(5), f.mm(7), 8);
    }
    f.text(Rect(f.mm(15), f.mm(285) - f.mm(10), f.mm(190), f.mm(285)), f.mm(3), 5);
    // The labels step by 7.3 mm against table rows of 7 mm, so they slide down relative to the
    // rulings: label 0 starts 1 mm below the top of its row, label 10 starts 4 mm below and
    // crosses the next line. Changing the step changes the component and border counts.
    for (int r = 0; r < 20; ++r)
        f.text(Rect(f.mm(17), f.mm(41) + r * f.mm(7.3), f.mm(40), f.mm(41) + r * f.mm(7.3) + f.mm(4)), f.mm(3), 7 + r);
    return f;
}

const Form &Page() {
    static const Form page = DrawPage();
    return page;
}

// A descriptor of the page (bottom-up rows).
struct PagePict {
    CPictInfo pi;
    // Storage for the file name lives beside the descriptor, so pszFileName stays valid as long as
    // the object does.
    char name[4096] = {};
    PagePict() {
        InitCPictInfo(&pi);
        const Form &f = Page();
        const int32_t bpr = PictBytesPerRow(f.width(), 1);
        // pBits is the pointer used for access and pOwnedBits records that the descriptor owns the
        // block. A PagePict must therefore not be copied, since both destructors would clear the
        // same memory.
        pi.pOwnedBits = pi.pBits = static_cast<uint8_t *>(std::calloc(size_t(bpr) * size_t(f.height()), 1));
        pi.nWidth = f.width();
        pi.nHeight = f.height();
        pi.nBytesPerRow = bpr;
        pi.nBitCount = 1;
        pi.nDpi = 600;
        testsupport::CopyFormRowsBottomUp(f, pi.pBits, size_t(bpr));
    }
    ~PagePict() { ClearCPictInfo(&pi); }
};

std::string Folder() {
    static const std::string dir = benchsupport::BenchFolder("luminaris_image_bench");
    return dir;
}

// Each call writes the file anew under the given name, so the BMP read and write benchmarks share
// page.bmp and neither depends on the other having run.
std::string SavedPage(const char *name, int16_t format, int16_t compression) {
    PagePict p;
    const std::string path = Folder() + "/" + name;
    std::snprintf(p.name, sizeof p.name, "%s", path.c_str());
    p.pi.pszFileName = p.name;
    p.pi.nFormat = format;
    p.pi.nCompression = compression;
    SaveImageFileProc(&p.pi);
    return path;
}

void BM_G4TiffToWorkImage(benchmark::State &state) {
    const std::string src = SavedPage("page.tif", PICT_FMT_TIFF, PICT_COMP_G4);
    benchsupport::BenchLoadEnvironment env(Folder());
    // The environment is a local registered through a global pointer, so it has to be unregistered
    // before this function returns.
    SetImageLoadEnvironment(&env);
    for (auto _ : state) {
        std::string work;
        HGLOBAL bits = nullptr, header = nullptr;
        if (OpenImageFile(src, work, &bits, &header, 1, -1) != 1)
            state.SkipWithError("open failed");
        FreeGlobal(&bits);
        FreeGlobal(&header);
        // Every pass gets its own work file, which would otherwise pile up in the folder; the
        // removal counts towards the time.
        platform::RemoveFile(work);
    }
    SetImageLoadEnvironment(nullptr);
}
BENCHMARK(BM_G4TiffToWorkImage)->Unit(benchmark::kMillisecond);

void BM_BmpRead(benchmark::State &state) {
    const std::string src = SavedPage("page.bmp", PICT_FMT_BMP, 0);
    for (auto _ : state) {
        QFile file(QString::fromStdString(src));
        file.open(QIODevice::ReadOnly);
        HGLOBAL bits = nullptr;
        HGLOBAL header = ReadDibFile(file, &bits);
        if (!header)
            state.SkipWithError("read failed");
        FreeGlobal(&bits);
        FreeGlobal(&header);
    }
}
BENCHMARK(BM_BmpRead)->Unit(benchmark::kMillisecond);

void BM_BmpWrite(benchmark::State &state) {
    const std::string src = SavedPage("page.bmp", PICT_FMT_BMP, 0);
    // The source is read once before the loop, so only joining the rows and writing them is timed.
    QFile in(QString::fromStdString(src));
    in.open(QIODevice::ReadOnly);
    HGLOBAL bits = nullptr;
    HGLOBAL header = ReadDibFile(in, &bits);
    const std::string out = Folder() + "/written.bmp";
    for (auto _ : state) {
        QFile file(QString::fromStdString(out));
        // WriteOnly alone truncates an existing file, so every pass writes the whole image from
        // the start.
        file.open(QIODevice::WriteOnly);
        if (JoinDibRows(header, bits, file) != 1)
            state.SkipWithError("write failed");
        // Closing hands Qt's buffered data to the system within the timed pass; it does not wait
        // for the disk.
        file.close();
    }
    FreeGlobal(&bits);
    FreeGlobal(&header);
}
BENCHMARK(BM_BmpWrite)->Unit(benchmark::kMillisecond);

void BM_QuarterTurn(benchmark::State &state) {
    PagePict p;
    for (auto _ : state)
        Make90DegreeRotatedImage(&p.pi);
}
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);

void BM_GreyDisplayImage(benchmark::State &state) {
    PagePict p;
    for (auto _ : state) {
        // A fresh descriptor each pass makes the allocation and release of the grey image, about
        // 34.8 million pixels, part of the time.
        CPictInfo grey;
        InitCPictInfo(&grey);
        MakeGrayScaleDataFromBinData(&p.pi, &grey);
        ClearCPictInfo(&grey);
    }
}
BENCHMARK(BM_GreyDisplayImage)->Unit(benchmark::kMillisecond);

// Outer borders then inner cells on two copies of a page that differ in one
// pixel of the last row, used in turn, so that every outer-border call
// analyses afresh (the inner-cell call after it reuses that analysis, as
// the form analysis does).
void BordersBench(benchmark::State &state, const Form &f) {
    // The page passed in is shared and const, so the extra pixel goes into a copy.
    Form g = f;
    g.setPixel(g.width() - 3, g.height() - 1);
    synthetic::GlobalImage a(f), b(g);
    int turn = 0;
    long cells = 0, outer = 0;
    for (auto _ : state) {
        // Even turns take a, odd turns b. Both border calls in a pass must get the same handle,
        // outer first, or the inner call finds no analysis to reuse.
        HGLOBAL h = (turn++ & 1) ? b.handle() : a.handle();
        OutLine *o = nullptr, *i = nullptr;
        outer = Extract_OutLine_Border(h, f.bytesPerRow(), f.height(), 600, nullptr, &o);
        cells = Extract_InLine_Border(h, f.bytesPerRow(), f.height(), 600, nullptr, &i);
        free_outline(&o);
        free_outline(&i);
    }
    // The counts are those of the last pass, so they may reflect the extra pixel, depending on
    // whether the loop ended on a or b.
    state.counters["outer"] = double(outer);
    state.counters["cells"] = double(cells);
}

// A page packed with about 1,500 small cells (tables with comb rows).
const Form &BusyPage() {
    static const Form page = [] {
        Form f(4960, 7016, 600);
        synthetic::DrawBusyPage(f, 1500);
        return f;
    }();
    return page;
}

void BM_OuterAndInnerBorders(benchmark::State &state) { BordersBench(state, Page()); }
BENCHMARK(BM_OuterAndInnerBorders)->Unit(benchmark::kMillisecond);

void BM_OuterAndInnerBordersBusyPage(benchmark::State &state) { BordersBench(state, BusyPage()); }
BENCHMARK(BM_OuterAndInnerBordersBusyPage)->Unit(benchmark::kMillisecond);

void ConnCompBB(benchmark::State &state, const Form &f) {
    PIX *pix = pixCreate(f.width(), f.height(), 1);
    auto *data = reinterpret_cast<uint8_t *>(pixGetData(pix));
    // Leptonica counts row length in 32-bit words: 4960 pixels take 155 words, or 620 bytes. The
    // smaller of the two row lengths is copied below, so differing padding cannot overrun either
    // buffer.
    const size_t wplBytes = size_t(pixGetWpl(pix)) * 4;
    for (int y = 0; y < f.height(); ++y)
        std::memcpy(data + size_t(y) * wplBytes, f.rows().data() + size_t(y) * size_t(f.bytesPerRow()),
                    std::min(wplBytes, size_t(f.bytesPerRow())));
    // The form's rows hold their leftmost pixels in the first byte, while Leptonica expects them
    // in the high bits of each native word. On little-endian machines the bytes of each word must
    // be swapped, or groups of eight pixels would be out of order and the components wrong.
    pixEndianByteSwap(pix);
    long boxes = 0;
    for (auto _ : state) {
        // With 8-connectivity, pixels touching only at a corner belong to one component; 4 would
        // split them and raise the count.
        BOXA *boxa = pixConnCompBB(pix, 8);
        boxes = boxaGetCount(boxa);
        boxaDestroy(&boxa);
    }
    state.counters["components"] = double(boxes);
    pixDestroy(&pix);
}

void BM_LeptonicaConnCompBB(benchmark::State &state) { ConnCompBB(state, Page()); }
BENCHMARK(BM_LeptonicaConnCompBB)->Unit(benchmark::kMillisecond);

void BM_LeptonicaConnCompBBBusyPage(benchmark::State &state) { ConnCompBB(state, BusyPage()); }
BENCHMARK(BM_LeptonicaConnCompBBBusyPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

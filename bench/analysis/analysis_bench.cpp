// Speed of the form analysis and of automatic field creation on synthetic
// A4 pages, one core.
//
// BM_ExtractCellsAgainstConnCompBB times ExtractCells (dilation, both border
// calls, merge, reference rectangles) and Leptonica's pixConnCompBB on the
// same 600 dpi page side by side and prints extract_per_conncomp (target: at
// most 1 on every page). BM_OpenG4FormToAutomaticFields opens a 600 dpi G4 A4 form and
// takes it through to its automatic fields, printing per_40ms (target: at
// most 1).
#include "analysis/analysis_fixture.h"
#include "bench/support/bench_load_environment.h"
#include "support/form_image_files.h"
#include "model/image/image_loading.h"
#include "model/image/work_image.h"
#include "platform/byte_io.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <QDir>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using analysistest::AnalysedForm;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The pages: 0 the sample printed form (title, instructions, labelled
// table, combs), 1 a page packed with about 1,500 cells, 2 a realistic
// invoice (printed labels, a labelled table header, a postal comb, dotted
// and tick separators; 63 boxes).
synthetic::Form Page(int kind) {
    synthetic::Form page = synthetic::Form::A4(600);
    if (kind == 0)
        synthetic::DrawSampleForm(page);
    else if (kind == 1)
        synthetic::DrawBusyPage(page, 1500);
    else
        synthetic::DrawInvoiceForm(page);
    return page;
}

PIX *PixOf(const synthetic::Form &f) {
    PIX *pix = pixCreate(f.width(), f.height(), 1);
    auto *data = reinterpret_cast<uint8_t *>(pixGetData(pix));
    const size_t wplBytes = size_t(pixGetWpl(pix)) * 4;
    for (int y = 0; y < f.height(); ++y)
        std::memcpy(data + size_t(y) * wplBytes, f.rows().data() + size_t(y) * size_t(f.bytesPerRow()),
                    std::min(wplBytes, size_t(f.bytesPerRow())));
    pixEndianByteSwap(pix);
    return pix;
}

void BM_ExtractCellsAgainstConnCompBB(benchmark::State &state) {
    const synthetic::Form page = Page(int(state.range(0)));
    // Two pages one speck apart, taken in turn, so that nothing the border
    // library keeps from the previous call on the same bits is reused.
    synthetic::Form other = page;
    other.setPixel(page.width() - 3, page.height() - 3);
    AnalysedForm a(page), b(other);
    a.analyse();
    b.analyse();
    PIX *pix = PixOf(page);
    double extractMs = 0, connCompMs = 0;
    bool flip = false;
    for (auto _ : state) {
        AnalysedForm &x = flip ? b : a;
        flip = !flip;
        const auto t0 = Clock::now();
        ExtractCells(x.bits, page.width(), page.height(), 600, &x.tmpl, &x.outer, &x.inner);
        const auto t1 = Clock::now();
        BOXA *boxa = pixConnCompBB(pix, 8);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(boxa);
        boxaDestroy(&boxa);
        extractMs += Ms(t1 - t0);
        connCompMs += Ms(t2 - t1);
    }
    pixDestroy(&pix);
    const double n = double(state.iterations());
    state.counters["extract_ms"] = extractMs / n;
    state.counters["conncomp_ms"] = connCompMs / n;
    state.counters["extract_per_conncomp"] = extractMs / connCompMs;
    state.counters["cells"] = count_outline(a.inner);
}
BENCHMARK(BM_ExtractCellsAgainstConnCompBB)->ArgName("page")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

std::string Folder() {
    static const std::string dir = benchsupport::BenchFolder("luminaris_analysis_bench");
    return dir;
}

// The sample form as a G4 TIFF, as the scanner software writes it.
std::string SavedSampleForm() {
    const synthetic::Form f = Page(0);
    CPictInfo pi;
    InitCPictInfo(&pi);
    const int32_t bpr = PictBytesPerRow(f.width(), 1);
    pi.pOwnedBits = pi.pBits = static_cast<uint8_t *>(std::calloc(size_t(bpr) * size_t(f.height()), 1));
    pi.nWidth = f.width();
    pi.nHeight = f.height();
    pi.nBytesPerRow = bpr;
    pi.nBitCount = 1;
    pi.nDpi = 600;
    testsupport::CopyFormRowsBottomUp(f, pi.pBits, size_t(bpr));
    const std::string path = Folder() + "/form.tif";
    char name[4096] = {};
    std::snprintf(name, sizeof name, "%s", path.c_str());
    pi.pszFileName = name;
    pi.nFormat = PICT_FMT_TIFF;
    pi.nCompression = PICT_COMP_G4;
    SaveImageFileProc(&pi);
    ClearCPictInfo(&pi);
    return path;
}

// Opening the form, the analysis, then the view's creation loop: table
// extension and automatic creation on the centre of every cell no field
// covers yet.
void BM_OpenG4FormToAutomaticFields(benchmark::State &state) {
    const std::string src = SavedSampleForm();
    benchsupport::BenchLoadEnvironment env(Folder());
    SetImageLoadEnvironment(&env);
    int fields = 0;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::string work;
        HGLOBAL bits = nullptr, header = nullptr;
        if (OpenImageFile(src, work, &bits, &header, 1, -1) != 1) {
            state.SkipWithError("open failed");
            break;
        }
        CTmpl tmpl;
        std::memcpy(tmpl.szVersion, "4.03", 5);
        tmpl.nDpi = 600;
        OutLine *outer = nullptr, *inner = nullptr;
        ExtractCells(header, bits, 600, &tmpl, &outer, &inner);
        const auto *h = static_cast<const uint8_t *>(GlobalLock(header));
        const int width = int(platform::LoadU32(h + 4)), height = int(platform::LoadU32(h + 8));
        GlobalUnlock(header);
        const int bytesPerRow = (width + 15) / 16 * 2;
        std::vector<RECT> cells;
        for (OutLine *c : OutlineRange(inner))
            cells.push_back(c->rc);
        for (const RECT &c : cells) {
            CField *f = nullptr;
            int16_t i = -1;
            if (FindFieldAtRect(&tmpl, c, &f, &i))
                continue;
            const RECT p = analysistest::PointAt(c);
            ExtendTableFields(&tmpl, &f, &i, p, bits, bytesPerRow, height, 600, outer, &inner, -1, -1);
            CreateFieldFromRect(&tmpl, &f, &i, p, bits, bytesPerRow, height, 600, outer, &inner);
        }
        total += Ms(Clock::now() - t0);
        fields = tmpl.nFieldCount;
        free_outline(&outer);
        free_outline(&inner);
        free_template(&tmpl);
        FreeGlobal(&bits);
        FreeGlobal(&header);
        platform::RemoveFile(work);
    }
    SetImageLoadEnvironment(nullptr);
    state.counters["fields"] = fields;
    if (state.iterations() > 0)
        state.counters["per_40ms"] = total / double(state.iterations()) / 40.0;
}
BENCHMARK(BM_OpenG4FormToAutomaticFields)->Unit(benchmark::kMillisecond);

// The view's creation loop alone over a page of about 1,000 cells at 600 dpi.
void BM_CreateFieldsOnCells(benchmark::State &state) {
    synthetic::Form page = synthetic::Form::A4(600);
    const synthetic::BusyPage busy = synthetic::DrawBusyPage(page, 1000);
    AnalysedForm a(page);
    a.analyse();
    int fields = 0;
    for (auto _ : state) {
        state.PauseTiming();
        free_all_fld(&a.tmpl.pFields);
        a.tmpl.nFieldCount = 0;
        state.ResumeTiming();
        a.createOnAllCells();
        fields = a.tmpl.nFieldCount;
    }
    state.counters["drawn_cells"] = busy.cellCount;
    state.counters["found_cells"] = count_outline(a.inner);
    state.counters["fields"] = fields;
}
BENCHMARK(BM_CreateFieldsOnCells)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Speed of the form analysis and of automatic field creation on busy
// synthetic A4 pages.
#include "analysis_fixture.h"

#include <benchmark/benchmark.h>

namespace {

using analysistest::AnalysedForm;

// ExtractCells on a page of about 1,500 cells at the given dpi.
void BM_ExtractCells(benchmark::State &state) {
    const int dpi = int(state.range(0));
    synthetic::Form page = synthetic::Form::A4(dpi);
    const synthetic::BusyPage busy = synthetic::DrawBusyPage(page, 1500);
    // Two pages one speck apart, taken in turn, so that nothing the border
    // library may keep from the previous call on the same bits is reused.
    synthetic::Form other = page;
    other.setPixel(page.width() - 3, page.height() - 3);
    AnalysedForm a(page), b(other);
    a.analyse();
    b.analyse();
    bool flip = false;
    for (auto _ : state) {
        AnalysedForm &x = flip ? b : a;
        flip = !flip;
        ExtractCells(x.bits, page.width(), page.height(), dpi, &x.tmpl, &x.outer, &x.inner);
        benchmark::DoNotOptimize(x.inner);
    }
    state.counters["drawn_cells"] = busy.cellCount;
    state.counters["found_cells"] = count_outline(a.inner);
    state.counters["outer_borders"] = count_outline(a.outer);
}
BENCHMARK(BM_ExtractCells)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The view's creation loop (table extension, then automatic creation on
// each cell's centre) over a page of about 1,000 cells at 600 dpi.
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

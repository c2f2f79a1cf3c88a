// The record printer against a bare QPainter loop on a QPdfWriter drawing the
// same 40 strings a page, side by side; and printing over a 600 dpi A4 form
// image.
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "support/peak_memory.h"
#include "support/test_form_window.h"
#include "view/print/print_job.h"
#include "view/print/record_printer.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFields = 40;

// Seconds a page (shown with an SI prefix: 1.1m is 1.1 ms).
benchmark::Counter PerPage(int pages) {
    return benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

QPageLayout A4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                       QPageLayout::Millimeter);
}

RECT FieldRect(int i) {
    const int col = i % 2, row = i / 2;
    return RECT{200 + col * 1100, 200 + row * 150, 1200 + col * 1100, 300 + row * 150};
}

std::string Value(int record, int field) {
    static const char *const names[] = {"株式会社ルミナリス", "山田 太郎", "東京都千代田区丸の内1-2-3", "請求書",
                                        "品名：用紙 A4 500枚"};
    if (field % 3 == 0)
        return platform::Sjis("\\" + std::to_string(1000 + record * 37 + field * 11));
    return platform::Sjis(names[(record + field) % 5]) + std::to_string(record);
}

// A form of 40 one-line fields at 300 dpi, with `records` records.
std::unique_ptr<TestFormWindow> MakeForm(int records) {
    auto form = std::make_unique<TestFormWindow>();
    for (int i = 0; i < kFields; ++i)
        form->AddField(FieldRect(i), [i](FieldAttrRec &r) { r.nAlignH = i % 3 == 0 ? 2 : 0; }, "ＭＳ ゴシック", 11);
    for (int r = 0; r < records; ++r)
        for (int f = 1; f <= kFields; ++f)
            form->SetRawValue(r, f, Value(r, f));
    return form;
}

PrintSettings Settings(bool textOnly) {
    PrintSettings s;
    s.bPrintTextOnly = textOnly ? 1 : 0;
    s.nImageDpi = 300;
    return s;
}

void RecordPrinterTextOnly(benchmark::State &state) {
    const int pages = static_cast<int>(state.range(0));
    auto form = MakeForm(pages);
    QTemporaryDir dir;
    PrintJob job;
    job.settings = Settings(true);
    for (auto _ : state) {
        const int r = PrintRecordsToPdf(dir.filePath(QStringLiteral("records.pdf")), A4(), 1200, form.get(), job);
        if (r != PRINTJOB_OK)
            state.SkipWithError("print failed");
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] = PerPage(pages);
}

void BarePdfWriterLoop(benchmark::State &state) {
    const int pages = static_cast<int>(state.range(0));
    std::vector<std::vector<QString>> texts(pages);
    for (int r = 0; r < pages; ++r)
        for (int f = 1; f <= kFields; ++f)
            texts[r].push_back(platform::SjisToQString(Value(r, f), true));
    const QFont font = MakeFieldFont(FieldFontDesc{platform::Sjis("ＭＳ ゴシック"), -220});
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setResolution(1200);
        writer.setPageLayout(A4());
        QPainter p(&writer);
        p.scale(1200.0 / 1440, 1200.0 / 1440);
        p.setFont(font);
        for (int r = 0; r < pages; ++r) {
            if (r > 0)
                writer.newPage();
            for (int i = 0; i < kFields; ++i) {
                const RECT rc = FieldRect(i);
                p.drawText(QRectF(rc.left * 4.8, rc.top * 4.8, (rc.right - rc.left) * 4.8, (rc.bottom - rc.top) * 4.8),
                           i % 3 == 0 ? Qt::AlignRight : Qt::AlignLeft, texts[r][i]);
            }
        }
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] = PerPage(pages);
}

// Size of a file in bytes.
double FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? double(file.size()) : 0;
}

// 300 pages over a 600 dpi A4 form image. Besides the time: the job's peak
// memory above what the process held before it, the PDF's size, and the two
// sizes it is held against: one page of the background alone (its 1-bit
// image) and the same 300 pages as text only.
void RecordPrinterOverBackground(benchmark::State &state) {
    const int pages = static_cast<int>(state.range(0));
    auto form = MakeForm(pages);
    // A 600 dpi A4 form: a grid of ruled lines.
    TestFormImage form600(4960, 7016, 600);
    for (int y = 0; y < 7016; y += 300)
        form600.Blacken(0, y, 4960, y + 4);
    for (int x = 0; x < 4960; x += 600)
        form600.Blacken(x, 0, x + 4, 7016);
    CPictInfo &pict = form600.pict;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("over.pdf"));
    PrintJob job;
    job.settings = Settings(false);
    long long peak = 0, process = 0;
    for (auto _ : state) {
        const testsupport::PeakMemory memory;
        g_pPrintPict = &pict;
        const int r = PrintRecordsToPdf(path, A4(), 1200, form.get(), job);
        g_pPrintPict = nullptr;
        peak = std::max(peak, memory.available() ? memory.growth() : -1);
        process = std::max(process, memory.available() ? memory.peak() : -1);
        if (r != PRINTJOB_OK)
            state.SkipWithError("print failed");
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();

    // The references, outside the timing.
    auto blank = std::make_unique<TestFormWindow>();
    blank->SetValue(0, 1, "");
    PrintJob one = job;
    one.toPage = 1;
    const QString imagePage = dir.filePath(QStringLiteral("image.pdf"));
    g_pPrintPict = &pict;
    PrintRecordsToPdf(imagePage, A4(), 1200, blank.get(), one);
    g_pPrintPict = nullptr;
    PrintJob text = job;
    text.settings = Settings(true);
    const QString textOnly = dir.filePath(QStringLiteral("text.pdf"));
    PrintRecordsToPdf(textOnly, A4(), 1200, form.get(), text);
    const double reference = FileBytes(imagePage) + FileBytes(textOnly);

    state.counters["pages"] = pages;
    state.counters["images_in_pdf"] = double(bytes.count("/Subtype /Image"));
    state.counters["pdf_MB"] = bytes.size() / 1e6;
    state.counters["image_page_MB"] = FileBytes(imagePage) / 1e6;
    state.counters["text_only_MB"] = FileBytes(textOnly) / 1e6;
    state.counters["pdf_vs_image_plus_text"] = reference > 0 ? bytes.size() / reference : 0;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["process_peak_MB"] = process / 1e6;
    state.counters["s_per_page"] = PerPage(pages);
}

// The same peaks for the text-only job, to set the background's share apart.
void RecordPrinterTextOnlyPeak(benchmark::State &state) {
    const int pages = static_cast<int>(state.range(0));
    auto form = MakeForm(pages);
    QTemporaryDir dir;
    PrintJob job;
    job.settings = Settings(true);
    long long peak = 0, process = 0;
    for (auto _ : state) {
        const testsupport::PeakMemory memory;
        if (PrintRecordsToPdf(dir.filePath(QStringLiteral("t.pdf")), A4(), 1200, form.get(), job) != PRINTJOB_OK)
            state.SkipWithError("print failed");
        peak = std::max(peak, memory.available() ? memory.growth() : -1);
        process = std::max(process, memory.available() ? memory.peak() : -1);
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["process_peak_MB"] = process / 1e6;
}

} // namespace

// Side by side, each at 100 and 300 pages (the cost should grow linearly).
BENCHMARK(BarePdfWriterLoop)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RecordPrinterTextOnly)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BarePdfWriterLoop)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5)->Name("BarePdfWriterLoop_again");
BENCHMARK(RecordPrinterOverBackground)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RecordPrinterTextOnlyPeak)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Fonts are loaded and the first PDF engine set up before anything is timed.
    {
        QTemporaryDir dir;
        auto form = MakeForm(2);
        PrintJob job;
        job.settings = Settings(true);
        PrintRecordsToPdf(dir.filePath(QStringLiteral("warm.pdf")), A4(), 1200, form.get(), job);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

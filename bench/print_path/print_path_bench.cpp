// The print path: one preview page of a 600 dpi form with 40 fields over the
// image, and `luminaris /pt FORM out.pdf` for 300 records x 40 fields (text
// only) as a whole process, beside the bare QPainter -> QPdfWriter loop of
// the printer benchmark drawing the same strings in the same run. Times are
// wall clock; the child's CPU time is a counter of its own.
#include "bench/print_path/print_path_values.h"
#include "model/image/work_image.h"
#include "platform/formdef/formdef.h"
#include "platform/imaging/rastio.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "platform/window_layer/modal_dialog.h"
#include "shell/app/settings_file.h"
#include "shell/app/vorlan_app.h"
#include "support/child_process.h"
#include "support/form_image_files.h"
#include "support/saved_form.h"
#include "support/synthetic_form.h"
#include "view/form_view/print_pass.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using printbench::FieldRect;
using printbench::kFields;
using printbench::Value;

QPageLayout A4() {
    // Without margins the painter's origin is the corner of the sheet, so the field rectangles
    // need no offset.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

// User plus system time of child processes that have ended and been waited for. The sum runs over
// the life of this process, so a single child's share is the difference between two calls.
double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The printer benchmark's bare loop, at the same resolution and page.
void BarePdfWriterLoop(benchmark::State &state) {
    const int pages = static_cast<int>(state.range(0));
    std::vector<std::vector<QString>> texts(pages);
    // All strings are converted before the loop, which leaves only drawing and PDF writing in the
    // time. Field f is stored at index f - 1.
    for (int r = 0; r < pages; ++r)
        for (int f = 1; f <= kFields; ++f)
            texts[r].push_back(platform::SjisToQString(platform::Sjis(Value(r, f)), true));
    // The size is in units of 1440 to the inch, like the painter's scale below: 11 points * 20 =
    // 220.
    const QFont font = MakeFieldFont(FieldFontDesc{platform::Sjis("ＭＳ ゴシック"), -220});
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setResolution(1200);
        writer.setPageLayout(A4());
        // Declared after the writer, so it is destroyed first and ends painting while the writer
        // still exists. Both go at the end of the pass, which puts finishing the PDF inside the
        // time.
        QPainter p(&writer);
        // Drawing is in 1440ths of an inch on a 1200 dpi device. A 300 dpi coordinate is
        // multiplied by 4.8 to get there: 200 becomes 960 units, which the scale turns into 800
        // device dots.
        p.scale(1200.0 / 1440, 1200.0 / 1440);
        p.setFont(font);
        for (int r = 0; r < pages; ++r) {
            // A new writer already has its first page, so a page break before record 0 would leave
            // a blank sheet in front.
            if (r > 0)
                writer.newPage();
            for (int i = 0; i < kFields; ++i) {
                const RECT rc = FieldRect(i);
                p.drawText(QRectF(rc.left * 4.8, rc.top * 4.8, (rc.right - rc.left) * 4.8,
                                  (rc.bottom - rc.top) * 4.8),
                           i % 3 == 0 ? Qt::AlignRight : Qt::AlignLeft, texts[r][i]);
            }
        }
    }
    state.counters["pages"] = pages;
}

// The whole program printing a saved form to a PDF from the command line.
void CommandLinePrintProcess(benchmark::State &state) {
    const int records = static_cast<int>(state.range(0));
    // Separate folders for the child's settings, its runtime files and the documents, so the run
    // does not depend on the user's own settings.
    QTemporaryDir home, runtime, work;
    const std::string base = work.filePath(QStringLiteral("form")).toStdString();
    testsupport::SavedFormSpec spec;
    spec.fields = kFields;
    spec.records = records;
    spec.fontSize = 11;
    // The form writer's field numbers start at 1 and FieldRect's at 0.
    spec.rect = [](int f) { return FieldRect(f - 1); };
    spec.value = Value;
    if (!testsupport::WriteSavedForm(base, spec)) {
        state.SkipWithError("form not written");
        return;
    }
    {
        // Text only, as the settings file says.
        CVorlanSettings settings;
        settings.SetDefaultSettings();
        settings.m_env.bPrintTextOnly = 1;
        SaveSettingsFile(home.filePath(QString::fromLatin1(kSettingsFileName)).toStdString(), settings);
    }
    // Starts from the inherited environment and replaces just these three entries, so the child
    // still finds its libraries and fonts.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LUMINARIS_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString out = work.filePath(QStringLiteral("out.pdf"));
    double cpu = 0;
    for (auto _ : state) {
        // Taken before the start and again after the wait; the difference is the CPU time of this
        // pass's child.
        const double before = ChildCpuSeconds();
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LUMINARIS_EXE), {QStringLiteral("/pt"), QString::fromStdString(base), out});
        // Waits up to 300000 ms, or five minutes. The wait also reaps the child, and until then
        // its CPU time is missing from ChildCpuSeconds.
        p.waitForFinished(300000);
        cpu += ChildCpuSeconds() - before;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            state.SkipWithError("print failed");
    }
    state.counters["pages"] = records;
    // Mean per pass, from seconds to milliseconds: 6 s over 5 passes gives 1200.
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
}

using benchsupport::ChildRun;
using benchsupport::RunChild;

// `luminaris /pt FORM out.pdf` for 300 records x 40 fields, over a 600 dpi
// A4 form image (image:1) or text only (image:0), and the bare Qt program
// drawing the same pages (and the same 1-bit image), as separate processes
// in turn, each iteration taking them in the other order. Run the benchmark
// under taskset to keep both on one core. Targets: cli_per_bare at most 1.5
// in wall time both ways; cli_peak_mib at most 57 (60 MB) over the image.
void CommandLineBesideBareProgram(benchmark::State &state) {
    const bool image = state.range(0) != 0;
    const int records = 300;
    QTemporaryDir home, runtime, work;
    const std::string base = work.filePath(QStringLiteral("form")).toStdString();
    synthetic::Form page = synthetic::Form::A4(600);
    synthetic::DrawSampleForm(page);
    testsupport::SavedFormSpec spec;
    spec.width = page.width();
    spec.height = page.height();
    spec.dpi = 600;
    spec.fields = kFields;
    spec.records = records;
    spec.fontSize = 11;
    spec.rect = [](int f) {
        const RECT r = FieldRect(f - 1); // the fields stay where they are on paper
        return RECT{r.left * 2, r.top * 2, r.right * 2, r.bottom * 2};
    };
    spec.value = Value;
    spec.paint = testsupport::InkWithForm(page);
    if (!testsupport::WriteSavedForm(base, spec)) {
        state.SkipWithError("form not written");
        return;
    }
    {
        CVorlanSettings settings;
        settings.SetDefaultSettings();
        settings.m_env.bPrintTextOnly = image ? 0 : 1;
        SaveSettingsFile(home.filePath(QString::fromLatin1(kSettingsFileName)).toStdString(), settings);
    }
    const std::vector<std::string> env = benchsupport::EnvironmentWith(
        {"QT_QPA_PLATFORM=offscreen", "LUMINARIS_HOME=" + home.path().toStdString(),
         "XDG_RUNTIME_DIR=" + runtime.path().toStdString()});
    const std::string cliOut = work.filePath(QStringLiteral("cli.pdf")).toStdString();
    const std::string bareOut = work.filePath(QStringLiteral("bare.pdf")).toStdString();
    const std::vector<std::string> cli{benchsupport::ProgramUnderTest(LUMINARIS_EXE), "/pt", base, cliOut};
    const std::vector<std::string> bare{BARE_PDF_PRINT_EXE, image ? base + ".vlp" : "-", bareOut,
                                        std::to_string(records)};
    ChildRun sumCli, sumBare;
    double peakCli = 0, peakBare = 0;
    bool flip = false;
    for (auto _ : state) {
        ChildRun a, b;
        if (flip) {
            b = RunChild(bare, env);
            a = RunChild(cli, env);
        } else {
            a = RunChild(cli, env);
            b = RunChild(bare, env);
        }
        flip = !flip;
        if (!a.ok || !b.ok) {
            state.SkipWithError(a.ok ? "bare program failed" : "print failed");
            break;
        }
        sumCli.wallMs += a.wallMs;
        sumCli.cpuMs += a.cpuMs;
        sumBare.wallMs += b.wallMs;
        sumBare.cpuMs += b.cpuMs;
        peakCli = std::max(peakCli, a.peakMiB);
        peakBare = std::max(peakBare, b.peakMiB);
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["cli_ms"] = sumCli.wallMs / n;
    state.counters["bare_ms"] = sumBare.wallMs / n;
    state.counters["cli_per_bare"] = sumBare.wallMs > 0 ? sumCli.wallMs / sumBare.wallMs : 0;
    state.counters["cli_cpu_ms"] = sumCli.cpuMs / n;
    state.counters["bare_cpu_ms"] = sumBare.cpuMs / n;
    state.counters["cli_cpu_per_bare"] = sumBare.cpuMs > 0 ? sumCli.cpuMs / sumBare.cpuMs : 0;
    state.counters["cli_peak_mib"] = peakCli;
    state.counters["bare_peak_mib"] = peakBare;
}

// The view around a 600 dpi A4 form image with 40 fields over it.
struct PreviewForm {
    PreviewForm() {
        app.SetDefaultSettings();
        app.m_env.bPrintTextOnly = 0;
        const std::string base = dir.filePath(QStringLiteral("form600")).toStdString();
        testsupport::SavedFormSpec spec;
        spec.width = 4960;
        spec.height = 7016;
        spec.dpi = 600;
        // The saved form supplies only the page image; the fields and the one record are added to
        // the view directly below.
        spec.fields = 0;
        spec.records = 0;
        testsupport::WriteSavedForm(base, spec);
        g_wImageDpi = 600;
        view.OnInitialUpdate();
        for (int i = 0; i < kFields; ++i) {
            CField *field = create_fld(&view.m_tmpl.pFields);
            const RECT rc = FieldRect(i);
            // FieldRect is in 300 dpi dots and the image has 600, so each edge is doubled: 200,
            // 200, 1200, 300 becomes 400, 400, 2400, 600.
            field->rcField = RECT{rc.left * 2, rc.top * 2, rc.right * 2, rc.bottom * 2};
            // The count is raised first, so numbers run from 1 to kFields and match the cell
            // numbers filled in below.
            field->attr.nFieldNo = int16_t(++view.m_tmpl.nFieldCount);
            field->attr.nKind = 2;
            view.m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 11, 0, 0, 0, 0);
        }
        view.m_records.Open();
        view.m_records.AppendRecord();
        for (int f = 1; f <= kFields; ++f)
            view.m_records.SetCell(0, f, platform::Sjis(Value(0, f)));
        view.m_nRecordCount = 1;
        view.m_strImageFile = base + ".vlp";
    }
    ~PreviewForm() { view.m_strImageFile.clear(); } // the view would delete its work file
    // The order of these members matters: the view is destroyed first, then the application, and
    // the folder with the image files last.
    QTemporaryDir dir;
    CVorlanApp app;
    CVorlanView view;
};

// The preview command on a one-record form: the grey image is loaded, the
// page drawn and shown once at the dialog's zoom. Reported beside the page.
void PreviewCommand(benchmark::State &state) {
    PreviewForm form;
    double prepare = 0;
    for (int i = 0; i < 3; ++i) {
        PrintPass pass;
        pass.preview = true;
        QElapsedTimer t;
        t.start();
        form.view.OnPreparePrinting(pass);
        // Dividing by 3e6 converts nanoseconds to milliseconds and takes the mean of the three
        // rounds in one step. OnEndPrinting closes each round after the clock has been read.
        prepare += t.nsecsElapsed() / 3e6;
        form.view.OnEndPrinting(pass);
    }
    state.counters["prepare_ms"] = prepare;
    double first = 0, show = 0;
    // Called with the dialog whenever the command wants to show it. The lambda holds references to
    // locals, so the presenter has to be replaced before this function returns.
    platform::SetModalDialogPresenter([&](QDialog &dlg) {
        auto *widget = dlg.findChild<QPrintPreviewWidget *>();
        widget->resize(800, 1000);
        widget->fitInView();
        QElapsedTimer t;
        t.start();
        // Drawing the page and showing it are timed apart: updatePreview has the page produced
        // anew, and grab renders the widget into a pixmap without a visible window.
        widget->updatePreview();
        first += t.nsecsElapsed() / 1e6;
        t.restart();
        benchmark::DoNotOptimize(widget->grab());
        show += t.nsecsElapsed() / 1e6;
        // Closes the preview as if cancelled, so the command returns and the next pass opens a new
        // dialog.
        return int(QDialog::Rejected);
    });
    for (auto _ : state)
        form.view.OnFilePrintPreview();
    platform::SetModalDialogPresenter({});
    state.counters["first_page_ms"] = first / double(state.iterations());
    state.counters["show_ms"] = show / double(state.iterations());
}

// One preview page again in an open preview: the page drawn and shown.
void PreviewPage(benchmark::State &state) {
    PreviewForm form;
    platform::SetModalDialogPresenter([&state](QDialog &dlg) {
        auto *widget = dlg.findChild<QPrintPreviewWidget *>();
        widget->resize(800, 1000);
        widget->fitInView();
        // One untimed round, so the cost of the first page and of the first rendering stays out of
        // the loop.
        widget->updatePreview();
        widget->grab();
        double draw = 0, show = 0;
        // The benchmark loop runs inside the presenter, which keeps a single dialog open for all
        // passes. It is entered through the one OnFilePrintPreview call below.
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            widget->updatePreview();
            draw += t.nsecsElapsed() / 1e6;
            t.restart();
            benchmark::DoNotOptimize(widget->grab());
            show += t.nsecsElapsed() / 1e6;
        }
        state.counters["draw_ms"] = draw / double(state.iterations());
        state.counters["show_ms"] = show / double(state.iterations());
        return int(QDialog::Rejected);
    });
    form.view.OnFilePrintPreview();
    platform::SetModalDialogPresenter({});
}

} // namespace

BENCHMARK(PreviewPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PreviewCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BarePdfWriterLoop)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CommandLinePrintProcess)
    ->Arg(1)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BarePdfWriterLoop)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Name("BarePdfWriterLoop_again");
BENCHMARK(CommandLineBesideBareProgram)
    ->ArgName("image")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime();

int main(int argc, char **argv) {
    // Must precede the QApplication, which picks its platform on construction. The final 0 keeps a
    // value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

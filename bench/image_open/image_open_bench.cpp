// Opening a scanned form to fields on screen: a G4 TIFF of an A4 form at
// 600 dpi (about 240 ruled cells, or the invoice) goes through the open
// command (load and work copy, form analysis, automatic fields with fitted
// font sizes) and the first paint of the canvas fitted to a 1280 x 900
// window. Target: at most 40 ms.
#include "bench/support/app_fixtures.h"
#include "model/image/work_image.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/imaging/rastio.h"
#include "shell/image_load_env/image_load_env.h"
#include "shell/app/vorlan_app.h"
#include "support/synthetic_form.h"
#include "support/test_frame_stub.h"
#include "view/commands/command_ids.h"
#include "view/form_view/vorlan_view.h"
#include "support/child_process.h"
#include "support/form_image_files.h"
#include "support/saved_form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// The pages: 0 a page of about 240 synthetic cells, 1 a realistic invoice
// of our own (printed labels, a labelled table header, a postal comb,
// dotted and tick separators; 63 boxes).
struct Setup {
    QTemporaryDir dir;
    std::string paths[2];
    int cells[2] = {};
    int page = 0; // the one the open command is given
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<ScopedImageLoadEnvironment> env;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr;

    Setup() {
        for (int kind = 0; kind < 2; ++kind) {
            synthetic::Form form = synthetic::Form::A4(600);
            cells[kind] = kind == 0 ? synthetic::DrawBusyPage(form, 240).cellCount
                                    : int(synthetic::DrawInvoiceForm(form).boxes.size());
            paths[kind] = dir.path().toStdString() + (kind == 0 ? "/form.tif" : "/invoice.tif");
            if (!testsupport::WriteFormAsG4Tiff(form, paths[kind], 600))
                std::fprintf(stderr, "cannot write %s\n", paths[kind].c_str());
        }

        app = std::make_unique<CVorlanApp>();
        app->m_szAppDir = dir.path().toStdString() + "/";
        std::filesystem::create_directories(app->WorkFolderPath());
        app->m_env.bAutoFields = 1;
        app->m_env.nNewFieldFontSize = 0;
        app->m_env.nDisplayScale = 0; // fit
        env = std::make_unique<ScopedImageLoadEnvironment>(app.get());
        platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest &r) {
            return platform::DefaultAnswer(r.type);
        });
        platform::SetFileDialogPresenter(
            [this](const platform::FileDialogRequest &) { return std::optional<QString>(QString::fromStdString(paths[page])); });
        frame = std::make_unique<TestFrameStub>();
        frame->resize(1280, 900);
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
    }
};

void BM_OpenFormToFieldsOnScreen(benchmark::State &state) {
    Setup &s = benchsupport::AppFixture<Setup>();
    s.page = int(state.range(0));
    for (auto _ : state) {
        s.view->ExecuteCommand(ID_FILE_OPEN);
        const QImage shot = s.view->m_wndPictFrame.Canvas()->grab().toImage();
        benchmark::DoNotOptimize(shot.constBits());
    }
    state.counters["cells"] = s.cells[s.page];
    state.counters["fields"] = s.view->m_tmpl.nFieldCount;
}
BENCHMARK(BM_OpenFormToFieldsOnScreen)->ArgName("page")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole program's resident memory with a 600 dpi A4 form and its 40
// fields open (from its data file on the command line), beside the empty
// window, each a process of its own left until its memory settles. Target:
// resident_mib at most 80.
void BM_WindowResidentWithForm(benchmark::State &state) {
    QTemporaryDir home, runtime, work;
    const std::string base = work.path().toStdString() + "/form";
    synthetic::Form page = synthetic::Form::A4(600);
    synthetic::DrawSampleForm(page);
    testsupport::SavedFormSpec spec;
    spec.width = page.width();
    spec.height = page.height();
    spec.dpi = 600;
    spec.fields = 40;
    spec.records = 1;
    spec.rect = [](int f) {
        const int col = (f - 1) % 2, row = (f - 1) / 2;
        return RECT{400 + col * 2200, 400 + row * 300, 2400 + col * 2200, 600 + row * 300};
    };
    spec.paint = testsupport::InkWithForm(page);
    if (!testsupport::WriteSavedForm(base, spec)) {
        state.SkipWithError("form not written");
        return;
    }
    const std::vector<std::string> env = benchsupport::EnvironmentWith(
        {"QT_QPA_PLATFORM=offscreen", "LUMINARIS_HOME=" + home.path().toStdString(),
         "XDG_RUNTIME_DIR=" + runtime.path().toStdString()});
    const std::string program = benchsupport::ProgramUnderTest(LUMINARIS_EXE);
    double withForm = 0, empty = 0, peak = 0;
    for (auto _ : state) {
        const benchsupport::SettledMemory a = benchsupport::ResidentWhenSettled({program, base + ".vld"}, env);
        const benchsupport::SettledMemory b = benchsupport::ResidentWhenSettled({program}, env);
        if (!a.ok || !b.ok) {
            state.SkipWithError("the window did not settle");
            break;
        }
        withForm = std::max(withForm, a.residentMiB);
        empty = std::max(empty, b.residentMiB);
        peak = std::max(peak, a.peakMiB);
    }
    state.counters["resident_mib"] = withForm;
    state.counters["peak_mib"] = peak;
    state.counters["empty_mib"] = empty;
}
BENCHMARK(BM_WindowResidentWithForm)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace


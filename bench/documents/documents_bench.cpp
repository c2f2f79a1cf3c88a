// Saving and opening a full form: a 600 dpi A4 G4 image with about 240 ruled
// cells, 999 fields and 300 records with a value in every field. Save writes
// the four files as one unit (each flushed to the disk before the renames,
// the folder after them); open reads them back through the open command's
// path, the form analysis of the image included. Wall and process CPU time
// are both reported: on a busy machine they differ widely.
//
// Each runs twice: in a folder of the ordinary temporary folder (a disk) and
// in /dev/shm (memory, where a flush costs nothing), so the share of the
// flushes in a save can be read off the difference.
#include "bench/support/app_fixtures.h"
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/message_box.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"
#include "shell/image_load_env/image_load_env.h"
#include "shell/app/vorlan_app.h"
#include "support/synthetic_form.h"
#include "support/test_frame_stub.h"
#include "view/form_view/vorlan_view.h"
#include "support/form_image_files.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr int kFields = 999;
constexpr int kRecords = 300;

void WriteG4(const synthetic::Form &form, const std::string &path) {
    if (!testsupport::WriteFormAsG4Tiff(form, path, 600))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// One form view holding the full form, saved once into its folder.
struct FullForm {
    QTemporaryDir dir;
    std::string doc;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<ScopedImageLoadEnvironment> env;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr;
    double fileBytes = 0;

    explicit FullForm(const QString &parent) : dir(parent + QStringLiteral("/docbench-XXXXXX")) {
        const std::string folder = dir.path().toStdString();
        app = std::make_unique<CVorlanApp>();
        app->m_szAppDir = folder + "/";
        std::filesystem::create_directories(app->WorkFolderPath());
        app->m_env.bAutoFields = 0;
        env = std::make_unique<ScopedImageLoadEnvironment>(app.get());
        platform::SetMessageBoxPresenter(
            [](const platform::MessageBoxRequest &r) { return platform::DefaultAnswer(r.type); });
        frame = std::make_unique<TestFrameStub>();
        frame->resize(1280, 900);
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();

        synthetic::Form form = synthetic::Form::A4(600);
        synthetic::DrawBusyPage(form, 240);
        const std::string source = folder + "/source.tif";
        WriteG4(form, source);
        if (!view->LoadFormImage(source))
            std::fprintf(stderr, "cannot load %s\n", source.c_str());

        // 27 x 37 fields of 150 x 150 pixels over the page.
        for (int n = 0; n < kFields; ++n) {
            CField *field = create_fld(&view->m_tmpl.pFields);
            const LONG x = 40 + 180 * (n % 27), y = 40 + 180 * (n / 27);
            field->rcField = RECT{x, y, x + 150, y + 150};
            field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
            field->attr.nKind = 2;
            view->m_attrList.AddField(field, "", 0, 400, 0, 10, 0, 0, 0, 0);
        }
        view->m_records.Open();
        for (int r = 0; r < kRecords; ++r) {
            view->m_records.AppendRecord();
            for (int f = 1; f <= kFields; ++f)
                view->m_records.SetCell(r, f, std::to_string(r) + "-" + std::to_string(f) + "-text");
        }
        view->m_nRecordCount = kRecords;

        doc = folder + "/form.vld";
        view->m_strDocPath = doc;
        if (view->SaveDocument() != 1)
            std::fprintf(stderr, "cannot save %s\n", doc.c_str());
        for (const char *ext : {".vlp", ".vlt", ".vlf", ".vld"}) {
            std::error_code ec;
            fileBytes += double(std::filesystem::file_size(folder + "/form" + ext, ec));
        }
    }
};

QString FolderOf(int64_t where) {
    return where == 0 ? QString::fromStdString(platform::TempFolder()) : QStringLiteral("/dev/shm");
}

const char *NameOf(int64_t where) { return where == 0 ? "disk" : "memory"; }

FullForm &FormIn(int64_t where) {
    static std::unique_ptr<FullForm> forms[2];
    if (!forms[where]) {
        forms[where] = std::make_unique<FullForm>(FolderOf(where));
        benchsupport::AtAppFixturesEnd([where] { forms[where].reset(); });
    }
    return *forms[where];
}

void BM_SaveFullForm(benchmark::State &state) {
    FullForm &f = FormIn(state.range(0));
    state.SetLabel(NameOf(state.range(0)));
    int failed = 0;
    for (auto _ : state)
        failed += f.view->SaveDocument() != 1;
    state.counters["failed"] = failed;
    state.counters["MB"] = f.fileBytes / 1e6;
}
BENCHMARK(BM_SaveFullForm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_OpenFullForm(benchmark::State &state) {
    FullForm &f = FormIn(state.range(0));
    state.SetLabel(NameOf(state.range(0)));
    int failed = 0;
    for (auto _ : state)
        failed += f.view->OpenDocument(f.doc) != 1;
    state.counters["failed"] = failed;
    state.counters["fields"] = f.view->m_attrList.GetCount();
    state.counters["records"] = f.view->m_nRecordCount;
}
BENCHMARK(BM_OpenFullForm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

} // namespace


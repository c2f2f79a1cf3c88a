// Speed of the image corrections on a busy 600 dpi A4 page turned by 2
// degrees; Leptonica's own pixFindSkew on the same page is the yardstick of
// the skew search.
#include "model/image_correction/clear_image_rect.h"
#include "model/image_correction/image_corrections.h"
#include "model/image_correction/skew_detection.h"
#include "model/image_correction/work_file_change.h"
#include "platform/imaging/rastio.h"
#include "platform/temp_files.h"
#include "shell/app/vorlan_app.h"
#include "support/synthetic_form.h"
#include "view/form_view/vorlan_view.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Times the skew search, the corrections that turn, erase or clean a work file, and the form
// view's deskew command, all on one crooked page. ThePage builds that page once and holds it
// twice, as a work image in memory and as a BMP work file. The benchmarks share both, so a timed
// call must leave them unchanged. Corrections report their result as a new file, which Drop
// deletes, and benchmarks that alter pixels directly take their own rows from
// AllocatePictRowsForBench.
struct Page {
    Page() : form(synthetic::Form::A4(600)) {
        form.setSkew(2.0, form.width() / 2, form.height() / 2);
        synthetic::DrawBusyPage(form, 1000);
        // GHND asks for zeroed memory, so whatever follows the 40 header bytes copied below is 0.
        image.hHeader = GlobalAlloc(GHND, kWorkHeaderBytes);
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        // The width is that of the stored row, padding included, so it is a multiple of 8: a row
        // of 620 bytes is declared as 4960 pixels.
        h.biWidth = form.bytesPerRow() * 8;
        h.biHeight = form.height();
        h.biPlanes = 1;
        h.biBitCount = 1;
        std::memcpy(GlobalLock(image.hHeader), &h, sizeof h);
        GlobalUnlock(image.hHeader);
        image.hBits = GlobalAlloc(GHND, form.rows().size());
        // The work image takes the rows in the form's own order, whereas AllocatePictRowsForBench
        // reverses them for a descriptor.
        std::memcpy(GlobalLock(image.hBits), form.rows().data(), form.rows().size());
        GlobalUnlock(image.hBits);
        // The work file, as the view keeps it.
        CPictInfo pi;
        InitCPictInfo(&pi);
        AllocatePictRowsForBench(pi);
        file = dir.path().toStdString() + "/TempPage.tmp";
        // A writable copy with its own terminator. It must outlive the save, because
        // pi.pszFileName only points into it.
        std::vector<char> name(file.begin(), file.end());
        name.push_back('\0');
        pi.pszFileName = name.data();
        pi.nFormat = PICT_FMT_BMP;
        pi.nDpi = 600;
        SaveImageFileProc(&pi);
        ClearCPictInfo(&pi);
    }
    ~Page() { FreeWorkImage(image); }
    // Gives pi a fresh copy of the page, so changes to it do not reach the shared image. Call it
    // after InitCPictInfo and on a descriptor without pixels, since the pointers are overwritten,
    // and finish with ClearCPictInfo.
    void AllocatePictRowsForBench(CPictInfo &pi) {
        const int w = form.width(), h = form.height();
        const int bpr = PictBytesPerRow(w, 1);
        pi.pOwnedBits = pi.pBits = static_cast<uint8_t *>(std::calloc(size_t(bpr) * size_t(h), 1));
        pi.nWidth = w;
        pi.nHeight = h;
        pi.nBytesPerRow = bpr;
        pi.nBitCount = 1;
        // Rows are stored bottom-up: form row y goes to row h - 1 - y, so the top row ends up
        // last.
        for (int y = 0; y < h; ++y)
            std::memcpy(pi.pBits + size_t(h - 1 - y) * size_t(bpr), form.rows().data() + size_t(y) * size_t(form.bytesPerRow()),
                        size_t(form.bytesPerRow()));
    }
    std::string dir_() const { return dir.path().toStdString(); }
    // Declared first, so it exists before the constructor body puts the work file in it and is
    // destroyed after the other members. Its destructor deletes the folder with everything inside.
    QTemporaryDir dir;
    synthetic::Form form;
    WorkImage image;
    std::string file;
};

Page &ThePage() {
    static Page page;
    return page;
}

void Drop(CorrectionResult &r) {
    // A result that is not ok is left alone; only a successful correction is taken to have a new
    // file to delete.
    if (r.ok)
        platform::RemoveFile(r.newFile);
}

void BM_DetectSkew(benchmark::State &state) {
    Page &p = ThePage();
    double angle = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectSkew(p.image, &angle, 600));
    // Scaled so that the fraction stays readable among the counters: an angle of 1.98 shows as
    // 1980. The value is that of the last pass.
    state.counters["angle_x1000"] = angle * 1000;
}
BENCHMARK(BM_DetectSkew)->Unit(benchmark::kMillisecond);

void BM_LeptonicaFindSkew(benchmark::State &state) {
    Page &p = ThePage();
    // As wide as the work image's header says, so that both skew searches look at the same pixels.
    PIX *pix = pixCreate(p.form.bytesPerRow() * 8, p.form.height(), 1);
    auto *d = reinterpret_cast<uint8_t *>(pixGetData(pix));
    const size_t wpl = size_t(pixGetWpl(pix)) * 4;
    for (int y = 0; y < p.form.height(); ++y)
        std::memcpy(d + size_t(y) * wpl, p.form.rows().data() + size_t(y) * size_t(p.form.bytesPerRow()),
                    size_t(p.form.bytesPerRow()));
    // Turns the byte-wise copy into Leptonica's word order; on a little-endian machine the search
    // would otherwise see a scrambled page.
    pixEndianByteSwap(pix);
    l_float32 angle = 0, conf = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pixFindSkew(pix, &angle, &conf));
    pixDestroy(&pix);
}
BENCHMARK(BM_LeptonicaFindSkew)->Unit(benchmark::kMillisecond);

void BM_AutoDeskewDetectTurnWrite(benchmark::State &state) {
    Page &p = ThePage();
    for (auto _ : state) {
        CorrectionResult r = AutoDeskew(p.image, p.dir_(), 600);
        // Deleting the new file is inside the timed loop, here and in the other work file
        // benchmarks.
        Drop(r);
    }
}
BENCHMARK(BM_AutoDeskewDetectTurnWrite)->Unit(benchmark::kMillisecond);

void BM_QuarterTurn(benchmark::State &state) {
    Page &p = ThePage();
    CPictInfo pi;
    InitCPictInfo(&pi);
    // The turn works on a private copy, which keeps the shared page upright for the benchmarks
    // that follow.
    p.AllocatePictRowsForBench(pi);
    for (auto _ : state)
        benchmark::DoNotOptimize(Make90DegreeRotatedImage(&pi));
    ClearCPictInfo(&pi);
}
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);

void BM_QuarterTurnWorkFile(benchmark::State &state) {
    Page &p = ThePage();
    for (auto _ : state) {
        CorrectionResult r = TurnWorkFile(p.file, p.dir_(), TurnKind::Right, 0, 600);
        Drop(r);
    }
}
BENCHMARK(BM_QuarterTurnWorkFile)->Unit(benchmark::kMillisecond);

void BM_EraseWorkFile(benchmark::State &state) {
    Page &p = ThePage();
    for (auto _ : state) {
        // The band is 1900 pixels wide and 800 high. The source is the unchanged p.file in every
        // pass, so the passes do equal work.
        CorrectionResult r = EraseBand(p.file, p.dir_(), RECT{100, 100, 2000, 900}, 600);
        Drop(r);
    }
}
BENCHMARK(BM_EraseWorkFile)->Unit(benchmark::kMillisecond);

void BM_DenoiseWorkFile(benchmark::State &state) {
    Page &p = ThePage();
    for (auto _ : state) {
        CorrectionResult r = RemoveNoise(p.file, p.dir_(), 600);
        Drop(r);
    }
}
BENCHMARK(BM_DenoiseWorkFile)->Unit(benchmark::kMillisecond);

// Whitening a band of the page in memory, without the work files around it.
void BM_ClearImageRect(benchmark::State &state) {
    Page &p = ThePage();
    CPictInfo pi;
    InitCPictInfo(&pi);
    p.AllocatePictRowsForBench(pi);
    // From the second pass on the band is already white; the rows are not restored between passes.
    for (auto _ : state)
        benchmark::DoNotOptimize(ClearImageRect(&pi, RECT{100, 100, 4000, 6000}));
    ClearCPictInfo(&pi);
}
BENCHMARK(BM_ClearImageRect)->Unit(benchmark::kMillisecond);

// The form view's whole automatic deskew command on the crooked page:
// detection, turn, new work file, changeover, cell analysis and display.
void BM_AutoDeskewViewCommand(benchmark::State &state) {
    Page &p = ThePage();
    // Created before the view and, as a local declared earlier, destroyed after it.
    CVorlanApp app;
    CVorlanView view;
    view.resize(800, 600);
    view.OnInitialUpdate();
    g_wImageDpi = 600;
    // The command runs on a copy under this name, so the shared work file survives the view's
    // changeover.
    const std::string current = p.dir_() + "/TempView.tmp";
    for (auto _ : state) {
        state.PauseTiming();
        // Clears away both files of the previous pass. QFile::copy does not overwrite, so a
        // leftover file at the target path would make the copy below fail.
        for (std::string *f : {&view.m_strImageFile, &view.m_strPrevImageFile})
            if (!f->empty())
                platform::RemoveFile(*f), f->clear();
        QFile::copy(QString::fromStdString(p.file), QString::fromStdString(current));
        WorkImage image;
        LoadWorkFile(current, image);
        // The view's old handles are freed before new ones are stored over them. From then on the
        // view holds the loaded image, and the local WorkImage is not freed here.
        FreeGlobal(&view.m_hImageHeader);
        FreeGlobal(&view.m_hImageBits);
        view.m_hImageHeader = image.hHeader;
        view.m_hImageBits = image.hBits;
        view.m_strImageFile = current;
        state.ResumeTiming();
        benchmark::DoNotOptimize(view.OnAutoDeskew());
    }
}
BENCHMARK(BM_AutoDeskewViewCommand)->Unit(benchmark::kMillisecond);

} // namespace

// The view command needs an application object; no window is ever shown.

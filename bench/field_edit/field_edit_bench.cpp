// Field editing on the real view with 999 selected fields on an A4 image at
// 300 dpi (2480 x 3508) and 300 records holding a value in every field:
// one mouse move of a group drag handled and repainted, a whole drag applied,
// selecting all 999 fields, a hit test and a full undo snapshot.
#include "bench/support/app_fixtures.h"
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "platform/imaging/rastio.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/form_view/vorlan_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <memory>

namespace {

// Drives a real view through synthetic mouse events and messages, so handlers and painting are
// timed as they run in use. The constructor does the slow work outside the timed loops: it saves
// and loads a blank page, lays out the fields, fills the records and selects everything. The
// benchmarks reach the form through TheForm, and the drags rely on that initial selection to move
// the whole group. The app is declared before the frame and view so that it exists when they are
// built, and the frame is destroyed before it.
struct Form {
    testsupport::TempDir dir;
    std::unique_ptr<CVorlanApp> app = std::make_unique<CVorlanApp>();
    std::unique_ptr<TestFrameStub> frame = std::make_unique<TestFrameStub>();
    CVorlanView *view = new CVorlanView;

    Form() {
        frame->resize(1280, 1000);
        frame->SetCentral(view);
        view->OnInitialUpdate();
        frame->show();
        const int W = 2480, H = 3508;
        CPictInfo pi;
        InitCPictInfo(&pi);
        std::vector<uint8_t> bits(size_t(PictBytesPerRow(W, 1)) * H, 0);
        std::string path = dir.file("form.tif");
        pi.pszFileName = path.data();
        // The descriptor only borrows the vector's memory and the path's characters, so both must
        // outlive the save below.
        pi.pBits = bits.data();
        pi.nWidth = W;
        pi.nHeight = H;
        pi.nBitCount = 1;
        pi.nBytesPerRow = PictBytesPerRow(W, 1);
        pi.nDpi = 300;
        pi.nFormat = PICT_FMT_TIFF;
        pi.nCompression = PICT_COMP_G4;
        SaveImageFileProc(&pi);
        g_wImageDpi = 300;
        view->LoadDisplayImage(path, 1);
        canvas()->SetZoomLevel(CPictView::kZoomLevels - 2); // half size
        const std::string face = platform::Sjis("ＭＳ ゴシック");
        for (int i = 0; i < 999; ++i) {
            CField *f = create_fld(&view->m_tmpl.pFields);
            // 27 columns by 37 rows make exactly 999 fields, each 60 x 60 with gaps between them.
            // The last one, i = 998, has column 26 and row 36, so it ends at (2080, 3140), still
            // inside the image.
            const int col = i % 27, row = i / 27;
            f->rcField = RECT{200 + col * 70, 200 + row * 80, 260 + col * 70, 260 + row * 80};
            f->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
            f->attr.nKind = 2;
            view->m_attrList.AddField(f, face, 0, 400, 0, 12, 0, 0, 0, 0);
        }
        view->m_records.Open();
        for (int r = 0; r < 300; ++r) {
            view->m_records.AppendRecord();
            for (int n = 1; n <= 999; ++n)
                view->m_records.SetCell(r, n, "12345");
        }
        view->m_nRecordCount = view->m_records.GetRecordCount();
        SelectAll();
        // Handles events already queued by the setup, so they do not land in the first timed loop.
        QApplication::processEvents();
    }
    CPictView *canvas() { return view->m_wndPictFrame.Canvas(); }
    void SelectAll() {
        RECT all{0, 0, 2480, 3508};
        platform::SendMessage(view, UM_SELECTINRECT, 0, platform::ToLParam(&all));
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
        // sendEvent runs the handler before returning, which keeps its cost inside the timed loop.
        // b is the button that changed and bs those still held, so a move passes NoButton with
        // LeftButton held.
        QMouseEvent ev(type, QPointF(p), QPointF(p), b, bs, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &ev);
    }
};

Form &TheForm() { return benchsupport::AppFixture<Form>(); }

void BM_GroupDragMove(benchmark::State &state) {
    Form &f = TheForm();
    const QPoint start = f.canvas()->ImageToCanvas(230, 230);
    f.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // The offsets run over 10..49 and 5..34, so successive positions always differ and no move
        // is a repeat of the last.
        const QPoint p = start + QPoint(10 + step % 40, 5 + step % 30);
        ++step;
        f.Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        // repaint() paints at once; update() would leave the painting to an event loop that does
        // not run here.
        f.canvas()->repaint();
    }
    f.canvas()->CancelDrag();
}
BENCHMARK(BM_GroupDragMove)->Unit(benchmark::kMillisecond);

void BM_GroupDragApply(benchmark::State &state) {
    Form &f = TheForm();
    const QPoint start = f.canvas()->ImageToCanvas(230, 230);
    int sign = 1;
    for (auto _ : state) {
        // Alternate drags cancel out. At half size the first one shifts the fields by about 16 x 8
        // image pixels, and the fixed start at (230, 230) still lies in the first field for the
        // drag back.
        const QPoint to = start + QPoint(8 * sign, 4 * sign);
        sign = -sign;
        f.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        f.Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        f.canvas()->repaint();
    }
}
BENCHMARK(BM_GroupDragApply)->Unit(benchmark::kMillisecond);

void BM_SelectAll999(benchmark::State &state) {
    Form &f = TheForm();
    for (auto _ : state)
        f.SelectAll();
}
BENCHMARK(BM_SelectAll999)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State &state) {
    Form &f = TheForm();
    int number = 0;
    // In image pixels, on the grid as the constructor lays it out, this point meets column 25, row
    // 35, which is field 971.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.canvas()->FieldAtPoint(POINT{2000, 3000}, &number));
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

void BM_UndoSnapshot999x300(benchmark::State &state) {
    Form &f = TheForm();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.view->OnSaveSnapshot());
}
BENCHMARK(BM_UndoSnapshot999x300)->Unit(benchmark::kMillisecond);

} // namespace

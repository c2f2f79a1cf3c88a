// Find and replace over a full form (300 records x 999 fields), and Tab to
// the next field on the real view and canvas (commit, move, reopen).
#include "model/attr/field_attr_list.h"
#include "model/records/record_store.h"
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "platform/imaging/rastio.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "view/canvas/field_editor.h"
#include "view/canvas/field_editor_codes.h"
#include "view/canvas/pict_view.h"
#include "view/form_view/search_records.h"
#include "view/form_view/view_modes.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <string>

namespace {

// Times record searches on a bare store, and the step from one field to the next on a live view.
// The two search benchmarks fill a store, describe it with a scope and call SearchRecords
// directly, without any window. The Tab benchmark builds a view with an image, fields and one
// record, then drives its editor by messages.
constexpr int kRecords = 300;
constexpr int kFields = 999;

// Customer-like values with double-byte text, so the scan steps over lead bytes.
void Fill(CRecordStore &store, const char *tail) {
    store.Open();
    const std::string base = platform::Sjis("東京都千代田区丸の内");
    for (int r = 0; r < kRecords; ++r) {
        store.AppendRecord();
        // Records count from 0 and fields from 1. The number is unique because fields stay below
        // 1000: record 2, field 5 gives 2005.
        for (int f = 1; f <= kFields; ++f)
            store.SetCell(r, f, base + std::to_string(r * 1000 + f) + tail);
    }
}

std::vector<int32_t> Order() {
    // Holds the field numbers 1 to 999 in ascending order, the sequence given to the search.
    std::vector<int32_t> order(kFields);
    std::iota(order.begin(), order.end(), 1);
    return order;
}

void BM_FindNextNoHit_300x999(benchmark::State &state) {
    CRecordStore store;
    Fill(store, "");
    const std::vector<int32_t> order = Order();
    // The scope keeps the addresses of the store and the order, so both must outlive it.
    SearchScope scope{&store, &order, kRecords, 0, {}};
    // This text occurs in none of the filled values, so no hit can end the scan early.
    const std::string find = platform::Sjis("大阪");
    FindRequest request;
    request.pszFind = find.c_str();
    for (auto _ : state) {
        // A new state for each pass starts the search at field 1 again, whatever the previous pass
        // left in it.
        FindState st;
        st.nFindField = 1;
        st.nFindStartField = 1;
        if (SearchRecords(SEARCH_FIND_NEXT, request, st, scope) != 0)
            state.SkipWithError("unexpected hit");
    }
}
BENCHMARK(BM_FindNextNoHit_300x999)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll_300x999(benchmark::State &state) {
    // Every cell holds one hit; the texts are swapped back and forth so each
    // run replaces all 299700 of them.
    CRecordStore store;
    Fill(store, "-A1");
    const std::vector<int32_t> order = Order();
    SearchScope scope{&store, &order, kRecords, 0, {}};
    bool forward = true;
    for (auto _ : state) {
        FindRequest request;
        // The first pass turns 2005-A1 into 2005-B2 and the next turns it back. Both tails have
        // the same length, so the cells do not grow from pass to pass.
        request.pszFind = forward ? "-A1" : "-B2";
        request.pszReplace = forward ? "-B2" : "-A1";
        FindState st;
        if (SearchRecords(SEARCH_REPLACE_ALL, request, st, scope) != 1)
            state.SkipWithError("nothing replaced");
        // Flipped only after the replacement, so the next pass looks for the text this one has
        // just written.
        forward = !forward;
    }
}
BENCHMARK(BM_ReplaceAll_300x999)->Unit(benchmark::kMillisecond);

void WriteWhiteImage(const std::string &path) {
    CPictInfo pi;
    InitCPictInfo(&pi);
    const int w = 2480, h = 3508;
    std::vector<uint8_t> bits(size_t(PictBytesPerRow(w, 1)) * size_t(h), 0);
    // pszFileName takes a writable pointer, hence the copy; it and the pixel buffer must last
    // until the save is done.
    std::string name = path;
    pi.pszFileName = name.data();
    pi.pBits = bits.data();
    pi.nWidth = w;
    pi.nHeight = h;
    pi.nBitCount = 1;
    pi.nBytesPerRow = PictBytesPerRow(w, 1);
    pi.nDpi = 300;
    pi.nFormat = PICT_FMT_TIFF;
    pi.nCompression = PICT_COMP_G4;
    SaveImageFileProc(&pi);
}

void BM_TabToNextField(benchmark::State &state) {
    // Locals are destroyed in reverse order, so the top widget goes first and takes its child view
    // with it while the application object still exists.
    CVorlanApp app;
    QWidget top;
    top.resize(1200, 900);
    auto *view = new CVorlanView(&top);
    view->resize(1200, 900);
    view->OnInitialUpdate();
    const std::string image = QDir::tempPath().toStdString() + "/bench_find_form.tif";
    WriteWhiteImage(image);
    g_wImageDpi = 300;
    view->LoadDisplayImage(image, 1);
    view->m_records.Open();
    view->m_records.AppendRecord();
    view->m_nRecordCount = 1;
    // A page of 200 one-line fields with text in the current record.
    for (int i = 0; i < 200; ++i) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        // Four columns by 50 rows of 500 x 56 pixels. The last field, i = 199, is column 3, row 49
        // and ends at (2280, 3390), within the 2480 x 3508 image.
        field->rcField = RECT{100 + (i % 4) * 560, 100 + (i / 4) * 66, 600 + (i % 4) * 560, 156 + (i / 4) * 66};
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ 明朝"), 0, 400, 0, 11, 0, 0, 0, 0);
        view->m_records.SetCell(0, field->attr.nFieldNo, platform::Sjis("株式会社") + std::to_string(i));
    }
    top.show();
    CPictView *canvas = view->m_wndPictFrame.Canvas();
    // The editor has to be open before the loop, which writes straight into it.
    platform::SendMessage(canvas, UM_FIELDEDITOR, FE_OPEN_FIELD, 1);
    int n = 0;
    for (auto _ : state) {
        // A changed text, so the commit writes and records its undo.
        canvas->Editor()->SetEditText(QString::fromUtf8("有限会社%1").arg(n++));
        platform::SendMessage(canvas, UM_FIELDEDITOR, FE_NEXT, -1);
        // No event loop runs here, so objects released with deleteLater would pile up over the
        // passes unless their deletion is forced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closes the editor still open after the last step, then flushes its pending deletion before
    // the view is torn down.
    platform::SendMessage(canvas, UM_FIELDEDITOR, FE_CANCEL, -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::remove(image.c_str());
}
BENCHMARK(BM_TabToNextField)->Unit(benchmark::kMillisecond);

} // namespace


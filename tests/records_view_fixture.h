/*
 * SetUp builds the app, the frame and the view in that order, then opens the store and appends
 * record 0. The store and the view count records separately, so whatever appends to the store
 * directly must raise m_nRecordCount too. A field likewise lives in two places, the template's
 * list and the attribute list, joined by its number. Texts go in as UTF-8 through Set, are stored
 * as Shift-JIS, and come back raw from Cell or converted from Utf8.
 */
#pragma once
// A real form view in a stand-in frame with a blank test image, fields made
// on it and an open record store: the fixture of the editor, record and
// find tests.
#include "model/attr/formula.h"
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "platform/imaging/rastio.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/form_view/vorlan_view.h"
#include "support/form_image_files.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace records_fixture {

inline void WriteTestImage(const std::string &path, int width, int height, int dpi) {
    testsupport::WriteBlankFormImage(path, width, height, dpi);
}

} // namespace records_fixture

class RecordsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        frame = std::make_unique<TestFrameStub>();
        frame->resize(900, 700);
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
        // Saved before the asserts, because TearDown runs even after one of them fails and writes
        // this value back.
        savedDpi = g_wImageDpi;
        ASSERT_EQ(view->m_records.Open(), 0);
        ASSERT_EQ(view->m_records.AppendRecord(), 0);
        view->m_nRecordCount = 1;
    }
    void TearDown() override {
        frame.reset();
        // The tests run no event loop, so deletions that Qt has deferred are carried out here,
        // while the app still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_wImageDpi = savedDpi;
    }

    // A field at rc with the given layout bits (an input field unless image
    // or formula says otherwise).
    int AddField(const RECT &rc, WORD layout = 0, bool image = false, const char *formula = nullptr) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        // The number is the raised count, so numbers follow creation order and formulas in the
        // tests can name fields as <1>, <2>.
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        // Creates the attribute record that FindField looks up next, so it has to come first.
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
        FieldAttrRec *rec = view->m_attrList.FindField(field->attr.nFieldNo);
        rec->wLayout = layout;
        if (image)
            rec->wImageFlags = ATTR_IMAGE_BITMAP;
        if (formula) {
            rec->pFormula = new CFormula;
            rec->pFormula->Parse(rec->nFieldNo, formula);
        }
        return field->attr.nFieldNo;
    }

    void ShowImage(int width = 800, int height = 600, int dpi = 300) {
        const std::string path = dir.file("form.tif");
        records_fixture::WriteTestImage(path, width, height, dpi);
        // A global that outlives the view; TearDown puts the old value back for the next test.
        g_wImageDpi = WORD(dpi);
        ASSERT_EQ(view->LoadDisplayImage(path, 1), 1);
        ASSERT_TRUE(view->m_wndPictFrame.HasImage());
    }

    // total is the count to reach, not the number to add: from one record, AddRecords(3) appends
    // two. A failed append returns from the helper, so the loop cannot run forever.
    void AddRecords(int total) {
        while (view->m_nRecordCount < total) {
            ASSERT_EQ(view->m_records.AppendRecord(), 0);
            ++view->m_nRecordCount;
        }
    }
    void Set(int record, int field, const char *utf8) {
        ASSERT_EQ(view->m_records.SetCell(record, field, platform::Sjis(utf8)), 0);
    }
    std::optional<std::string> Cell(int record, int field) { return view->m_records.GetCell(record, field); }
    std::string Utf8(int record, int field) { return platform::SjisToUtf8(Cell(record, field).value_or("<none>")); }

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return platform::SendMessage(view, msg, w, l); }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr; // owned by the frame
    WORD savedDpi = 0;
};

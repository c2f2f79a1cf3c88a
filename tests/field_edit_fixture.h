/*
 * Drives a real form view inside a recording frame and lets a test change fields by mouse,
 * keyboard or direct selection. SetUp builds the application, then the frame, then the view, and
 * loads a blank image before any field is added. AddField puts a field into both the template and
 * the attribute list, the mouse helpers send events to the canvas synchronously, and the frame
 * keeps the selections it was told about. The image resolution is a process-wide global, so it is
 * saved and put back around each test.
 */
#pragma once
// A shown form view with a white test image at one canvas pixel per image
// pixel, fields added straight into its template, and real mouse and key
// events sent to its canvas. The frame records what the panel was told.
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

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A null selection is recorded as an empty list, so there is one entry per message. The numbers
// are copied during the call, and the message still reaches the base stub.
struct PaneRecorder : TestFrameStub {
    std::vector<std::vector<int>> selections; // field numbers of each UM_SETATTRSELECTION
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == UM_SETATTRSELECTION) {
            std::vector<int> numbers;
            if (auto *recs = platform::FromLParam<CVorlanView::AttrSelection>(l))
                for (FieldAttrRec *r : *recs)
                    numbers.push_back(r->nFieldNo);
            selections.push_back(numbers);
        }
        return TestFrameStub::OnMessage(msg, w, l);
    }
};

class FieldEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        frame = std::make_unique<PaneRecorder>();
        frame->resize(1000, 800);
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
        // Must be read before ShowImage overwrites the global; TearDown writes this value back.
        savedDpi = g_wImageDpi;
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ShowImage();
        view->m_records.Open();
        view->m_records.AppendRecord();
        view->m_nRecordCount = 1;
        canvas()->setFocus(Qt::OtherFocusReason);
        QApplication::setActiveWindow(frame.get());
    }
    void TearDown() override {
        // Destroys the view along with the frame while app is still alive; view dangles from here
        // on.
        frame.reset();
        g_wImageDpi = savedDpi;
    }

    CPictView *canvas() { return view->m_wndPictFrame.Canvas(); }

    void ShowImage(int width = 800, int height = 600, int dpi = 300) {
        const std::string path = dir.file("form.tif");
        testsupport::WriteBlankFormImage(path, width, height, dpi);
        g_wImageDpi = WORD(dpi);
        // A failed assertion leaves only this helper: the zoom is then not set, but the calling
        // test runs on.
        ASSERT_EQ(view->LoadDisplayImage(path, 1), 1);
        canvas()->SetZoomLevel(CPictView::kZoomLevels - 1); // one to one
    }

    // The count is raised before it is used, so a template that starts with no fields numbers them
    // 1, 2, 3. The returned number is the handle for RectOf and Select.
    int AddField(const RECT &rc) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
        return field->attr.nFieldNo;
    }
    // Returns a copy, so a rectangle taken before an edit can be compared with the one after it.
    // The lookup result is dereferenced directly: number must belong to an existing field.
    RECT RectOf(int number) { return FindFieldByNumber(number, view->m_tmpl)->rcField; }
    // The view and the picture frame each take the selection, so both are set to keep them in
    // agreement.
    void Select(std::vector<DWORD> fields) {
        view->m_dwaSelection = fields;
        view->m_wndPictFrame.SetSelection(fields);
    }

    // Canvas pixel of an image point.
    QPoint At(int x, int y) { return canvas()->ImageToCanvas(x, y); }
    // button is the one that changed and buttons are those held after the event, which is why a
    // move passes NoButton with LeftButton held and a release passes no held buttons.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent ev(type, QPointF(p), QPointF(canvas()->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(canvas(), &ev);
    }
    void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, p, b, b, mods);
    }
    void MoveTo(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Goes through the midpoint, so the canvas sees two moves: from (10, 10) to (50, 30) it passes
    // (30, 20).
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(from, mods);
        MoveTo((from + to) / 2, mods);
        MoveTo(to, mods);
        Release(to, mods);
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<PaneRecorder> frame;
    CVorlanView *view = nullptr; // owned by the frame
    WORD savedDpi = 0;
};

inline bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

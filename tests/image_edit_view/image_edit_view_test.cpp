// The form view's image corrections on the real view inside a stand-in
// frame: turns with and without the fields' confirmation, the drawn skew
// line, the automatic deskew (also on open), erasing with its image undo,
// failures injected into each step, and the skew prompt's buttons.
#include "image/image_test_support.h"
#include "model/analysis/form_analysis.h"
#include "model/image_correction/correction_faults.h"
#include "model/image_correction/correction_messages.h"
#include "model/image_correction/work_file_change.h"
#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "support/recording_target.h"
#include "support/synthetic_form.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/commands/command_ids.h"
#include "view/dialogs/skew_correct_dlg.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

namespace {

using synthetic::Form;
using synthetic::Rect;

// Counts the nodes of a circular list without its head, so a head linked to itself gives 0, and so
// does a null head. The walk also stops at a null link, which keeps it finite on a ring that is
// not closed.
int RingCount(const OutLine *head) {
    int n = 0;
    if (head)
        for (const OutLine *p = head->pNext; p && p != head; p = p->pNext)
            ++n;
    return n;
}

// The bits of a working image (rows top first) with its size.
struct Bits {
    int width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> rows;
    // The leftmost pixel is the top bit of its byte: x = 10 lies in byte 1 under the mask 0x80 >>
    // 2 = 0x20. There is no range check, so callers keep x and y inside the image.
    bool at(int x, int y) const { return rows[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] & (0x80 >> (x & 7)); }
    // Compares every stored byte, including bits to the right of the last pixel column, so an
    // image counts as unchanged only when its row padding is unchanged too.
    bool operator==(const Bits &) const = default;
};

// Takes a copy, so a snapshot made before a command stays valid when the view replaces its
// handles. A null handle gives an empty Bits with both sizes 0.
Bits BitsOf(HGLOBAL hHeader, HGLOBAL hBits) {
    Bits b;
    if (!hHeader || !hBits)
        return b;
    BITMAPINFOHEADER h;
    std::memcpy(&h, GlobalLock(hHeader), sizeof h);
    GlobalUnlock(hHeader);
    b.width = int(h.biWidth);
    b.height = int(h.biHeight);
    b.rowBytes = WorkRowBytes(h);
    const auto *p = static_cast<const uint8_t *>(GlobalLock(hBits));
    b.rows.assign(p, p + size_t(b.rowBytes) * size_t(b.height));
    GlobalUnlock(hBits);
    return b;
}

// A ruled page: two tables and a comb, drawn through the form's skew.
void DrawRuledPage(Form &f) {
    // All positions pass through f.mm, so the page follows the form's resolution. The skew must be
    // set on the form before this call, because it acts while the lines are being drawn.
    f.table(f.mm(10), f.mm(10), {f.mm(20), f.mm(30), f.mm(25)}, {f.mm(7), f.mm(7), f.mm(7)});
    f.comb(f.mm(10), f.mm(45), f.mm(5), f.mm(7), 8);
    f.table(f.mm(10), f.mm(60), {f.mm(40), f.mm(40)}, {f.mm(8), f.mm(8)});
}

class ImageEditViewTest : public ::testing::Test {
protected:
    // The application object exists before the frame and the view. The global resolution is saved
    // here because Open overwrites it for each form.
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        frame = std::make_unique<TestFrameStub>();
        view = new CVorlanView;
        frame->SetCentral(view);
        frame->resize(800, 600);
        view->OnInitialUpdate();
        savedDpi = g_wImageDpi;
        work = dir.path() + "/Work";
        QDir().mkpath(QString::fromStdString(work));
    }
    // Clears the injected failure first, since a test that stopped at a fatal assertion may have
    // left one set for the next test. Resetting the frame also destroys the view, while the
    // application is still alive.
    void TearDown() override {
        SetCorrectionFailure(CorrectionStep::None);
        frame.reset();
        g_wImageDpi = savedDpi;
    }

    // Opens the form as the image-opening code leaves it: a BMP work file in
    // Work, the working image read from it, the cells, the display, one
    // empty record.
    void Open(const Form &f) {
        // Every Open writes to the same name, so a second Open in one test replaces the first
        // page's file. A failed ASSERT below leaves only this helper, not the calling test.
        const std::string path = work + "/Tempopen.tmp";
        imagetest::Pict p(f);
        p.setFile(path);
        p.pi.nFormat = PICT_FMT_BMP;
        p.pi.nDpi = int16_t(f.dpi());
        ASSERT_EQ(SaveImageFileProc(&p.pi), 1);
        g_wImageDpi = WORD(f.dpi());
        WorkImage image;
        ASSERT_TRUE(LoadWorkFile(path, image));
        view->m_hImageHeader = image.hHeader;
        view->m_hImageBits = image.hBits;
        view->m_strImageFile = path;
        // The cells come from the working image just loaded, at the form's own resolution; the
        // tests later count the inner ring to see whether a correction rebuilt or kept them.
        ExtractCells(view->m_hImageHeader, view->m_hImageBits, f.dpi(), &view->m_tmpl, &view->m_pOuterCells,
                     &view->m_pInnerCells);
        ASSERT_EQ(view->LoadDisplayImage(path, 1), 1);
        view->m_records.Open();
        view->m_records.AppendRecord();
        view->m_nRecordCount = 1;
    }

    // Field numbers start at 1, because the count is raised before it is used. The returned number
    // is also the cell number under which the records hold the field's text.
    int AddField(const RECT &rc) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        // The field hangs in the template's list and is entered in the attribute list as well. The
        // tests therefore check both counts after a correction.
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
        return field->attr.nFieldNo;
    }

    // Two fields and two records, the first one with text.
    void AddFieldsAndRecords() {
        // The first field gets number 1, which is why later checks read GetCell(0, 1). The second
        // record stays empty and serves to tell "records kept" (2) from "records reset" (1).
        const int a = AddField({20, 20, 200, 60});
        AddField({20, 100, 200, 140});
        ASSERT_EQ(view->m_records.SetCell(0, a, "abc"), 0);
        view->m_records.AppendRecord();
        // The view holds its own copy of the record count, which must be brought into line after a
        // direct append.
        view->m_nRecordCount = view->m_records.GetRecordCount();
    }

    Bits Image() const { return BitsOf(view->m_hImageHeader, view->m_hImageBits); }

    // A set makes the comparison independent of the order in which the directory lists its files.
    std::set<std::string> WorkFiles() const {
        std::set<std::string> names;
        for (const QString &n : QDir(QString::fromStdString(work)).entryList(QDir::Files))
            names.insert(n.toStdString());
        return names;
    }

    // Places a band without the mouse. The rectangle is in image pixels, not canvas coordinates,
    // and its right and bottom edges belong to it.
    void ShowBand(const RECT &band) {
        view->m_wndPictFrame.Canvas()->m_bBandShown = TRUE;
        view->m_wndPictFrame.Canvas()->m_rcBand = band;
    }

    // The stub's list is not emptied between steps, so the result is the total since the test
    // began. A test with several attempts has to expect running totals.
    int FrameGot(UINT msg) const {
        int n = 0;
        for (UINT m : frame->messages)
            n += m == msg;
        return n;
    }

    // Members are destroyed in reverse order, so the directory and the message box recorder
    // outlive the frame and the application declared after them.
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr; // owned by the frame
    std::string work;
    WORD savedDpi = 0;
};

// ---------------------------------------------------------------- turns

TEST_F(ImageEditViewTest, RotateRightAsksBeforeDiscardingFieldsAndNoChangesNothing) {
    Form f(640, 400, 300);
    f.fill(Rect(10, 20, 29, 24)); // a mark near the top left corner
    Open(f);
    AddFieldsAndRecords();
    const Bits before = Image();
    const std::string file = view->m_strImageFile;

    // The answer has to be queued before the command runs, because the question comes up inside
    // ExecuteCommand.
    boxes.answer(IDNO);
    // The result is 1 even though the user declines, so it does not tell whether the image was
    // turned. The state checks below have to show that.
    EXPECT_EQ(view->ExecuteCommand(ID_IMAGE_ROTATE_RIGHT), 1);
    ASSERT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(kMsgDiscardFields)});
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(view->m_strImageFile, file);
    EXPECT_TRUE(view->m_strPrevImageFile.empty());
    EXPECT_EQ(view->m_attrList.GetCount(), 2);
    EXPECT_EQ(view->m_records.GetRecordCount(), 2);
    EXPECT_EQ(WorkFiles(), std::set<std::string>{"Tempopen.tmp"});
    EXPECT_FALSE(app->m_bImageModified);
    EXPECT_FALSE(app->m_bModified);

    boxes.clear();
    boxes.answer(IDYES);
    view->ExecuteCommand(ID_IMAGE_ROTATE_RIGHT);
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(view->m_attrList.GetCount(), 0);
    EXPECT_EQ(view->m_tmpl.nFieldCount, 0);
    EXPECT_TRUE(view->m_dwaSelection.empty());
    // A confirmed turn throws the records away with the fields and leaves one empty record, as
    // after opening.
    EXPECT_EQ(view->m_records.GetRecordCount(), 1);
    EXPECT_EQ(view->m_nRecordCount, 1);
    EXPECT_EQ(view->m_nCurRecord, 0);
    EXPECT_FALSE(view->m_records.GetCell(0, 1).has_value());
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_TRUE(app->m_bImageModified);
    EXPECT_TRUE(app->m_bModified);
    // The old file is kept as the previous one; the new one is current.
    EXPECT_EQ(view->m_strPrevImageFile, file);
    EXPECT_NE(view->m_strImageFile, file);
    EXPECT_EQ(WorkFiles().size(), 2u);

    // (x, y) -> (H - 1 - y, x): the mark now lies near the top right.
    const Bits after = Image();
    ASSERT_EQ(after.height, 640);
    // The working image may be wider than the 400 pixels of the turned page, so only a lower bound
    // is checked here. The display's size further down must be exact.
    ASSERT_GE(after.width, 400);
    // The pixel (15, 22) inside the mark moves to (400 - 1 - 22, 15) = (377, 15). The next line
    // checks that its old place is now white.
    EXPECT_TRUE(after.at(400 - 1 - 22, 15));
    EXPECT_FALSE(after.at(15, 22));
    EXPECT_EQ(view->m_pictInfo.nWidth, 400);
    EXPECT_EQ(view->m_pictInfo.nHeight, 640);
}

// With no fields there is nothing to confirm. Two turns in a row also show that the older previous
// file is removed: three names have been in use, but two files remain.
TEST_F(ImageEditViewTest, RotateWithoutFieldsAsksNothing) {
    Open(Form(320, 200, 300));
    const UINT ids[] = {ID_IMAGE_ROTATE_LEFT, ID_IMAGE_ROTATE_180};
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        view->ExecuteCommand(id);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_FALSE(view->m_strPrevImageFile.empty());
    }
    // Only the current and the previous work file remain.
    EXPECT_EQ(WorkFiles().size(), 2u);
    // The left turn makes the 320 by 200 page 320 rows high, and the half turn keeps that height.
    EXPECT_EQ(Image().height, 320);
}

// ---------------------------------------------------------------- drawn line

TEST_F(ImageEditViewTest, DrawnLineIsRefusedWithItsMessageAndNothingEnds) {
    Open(Form(1200, 400, 300));
    // The last case rises 200 rows over 1000 columns, a slope of 0.2 or about 11 degrees, and is
    // refused. The next test's 30 rows over 1000 columns are accepted.
    struct Case {
        bool line;
        RECT band;
        const char *message;
    } cases[] = {
        {false, {}, kMsgSkewNoLine},
        {true, {100, 200, 1100, 200}, kMsgSkewFlatLine},
        {true, {300, 100, 300, 350}, kMsgSkewLineTooSteep}, // vertical: too steep
        {true, {100, 200, 1100, 400}, kMsgSkewLineTooSteep},
    };
    view->SetMode(MODE_SKEW, 0);
    const Bits before = Image();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        view->m_wndPictFrame.Canvas()->m_bBandShown = c.line;
        view->m_wndPictFrame.Canvas()->m_rcBand = c.band;
        platform::SendMessage(view, UM_APPLYSKEW);
        // Posted messages are delivered before counting; otherwise a UM_ENDSKEW still waiting in
        // the queue would go unnoticed and the count of 0 would prove nothing.
        platform::DeliverPostedMessages();
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(FrameGot(UM_ENDSKEW), 0);
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(view->m_nMode, MODE_SKEW);
    }
}

TEST_F(ImageEditViewTest, DrawnLineStraightensThePageAndEndsTheModeOnlyAfterTheTurn) {
    // A rule falling to the right by 30 rows over 1000 columns.
    Form f(1216, 500, 300);
    // The rule is three rows thick, and its top edge runs from (100, 200) to (1100, 230). The band
    // set below joins exactly these two points.
    for (int x = 100; x <= 1100; ++x) {
        const int y = 200 + int(std::lround((x - 100) * 0.03));
        f.fill(Rect(x, y, x, y + 2));
    }
    Open(f);
    AddField({20, 20, 80, 60});
    view->SetMode(MODE_SKEW, 0);
    ShowBand({100, 200, 1100, 230});

    // No: nothing turned, the mode and the prompt stay.
    boxes.answer(IDNO);
    platform::SendMessage(view, UM_APPLYSKEW);
    platform::DeliverPostedMessages();
    EXPECT_EQ(FrameGot(UM_ENDSKEW), 0);
    EXPECT_FALSE(app->m_bImageModified);
    EXPECT_EQ(view->m_attrList.GetCount(), 1);

    // A failed turn: its message, and still nothing ends.
    boxes.clear();
    boxes.answer(IDYES);
    SetCorrectionFailure(CorrectionStep::Turn);
    platform::SendMessage(view, UM_APPLYSKEW);
    platform::DeliverPostedMessages();
    // Only the last text is compared, since the question about the fields is shown before the turn
    // is tried.
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(kMsgTurnError));
    EXPECT_EQ(FrameGot(UM_ENDSKEW), 0);
    EXPECT_FALSE(app->m_bImageModified);
    EXPECT_EQ(view->m_attrList.GetCount(), 1);
    SetCorrectionFailure(CorrectionStep::None);

    boxes.answer(IDYES);
    // Mode and band are set again so that the successful attempt starts from a known state,
    // whatever the failed one did to the band.
    view->SetMode(MODE_SKEW, 0);
    ShowBand({100, 200, 1100, 230});
    platform::SendMessage(view, UM_APPLYSKEW);
    platform::DeliverPostedMessages();
    // The total is exactly 1 because both earlier attempts added nothing.
    EXPECT_EQ(FrameGot(UM_ENDSKEW), 1);
    EXPECT_TRUE(app->m_bImageModified);
    EXPECT_EQ(view->m_attrList.GetCount(), 0);

    // The rule's ink now spans at most a few rows from end to end.
    const Bits b = Image();
    // Finds the topmost and bottommost ink rows within the middle 800 columns, which keeps the
    // rule's ends and the page edges out of the measurement.
    int top = b.height, bottom = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = b.width / 2 - 400; x < b.width / 2 + 400; ++x)
            if (b.at(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A level rule of three rows gives a difference of 2, and three more rows are allowed for
    // rounding. Left unturned, the slope alone would add about 24 rows over these 800 columns.
    EXPECT_LE(bottom - top, 2 + 2 + 1);
}

// A drag with the left button on the canvas, as the mouse gives it.
void Drag(QWidget *canvas, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    // The moves go at a quarter, half, three quarters and the full way. They are built by hand
    // because a Qt move event names no button of its own but must report the held one, along with
    // the modifiers.
    QTest::mousePress(canvas, Qt::LeftButton, mods, from);
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = from + (to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(canvas->mapToGlobal(p)), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, mods, to);
}

TEST_F(ImageEditViewTest, StraightenedAlongADrawnLineF6MakesTheFieldsOfTheWholePage) {
    frame->show();
    // What F6 makes on the page scanned straight.
    Form straight(1216, 1000, 300);
    DrawRuledPage(straight);
    Open(straight);
    view->ExecuteCommand(ID_FIELD_AUTOCREATE);
    // The expected number is measured on the straight page instead of being written down, so the
    // test compares two runs of the same recognition. The lower limit guards against both finding
    // almost nothing.
    const int expected = view->m_attrList.GetCount();
    ASSERT_GT(expected, 10);
    platform::SendMessage(view, UM_SELECTFIELD, 0, -1);
    // Open does not empty the attribute list, so the straight page's fields are removed here. Left
    // in place, they would also bring up the confirmation when the crooked page is turned.
    view->m_attrList.RemoveAll();
    ClearTmpl(view->m_tmpl);

    // The same page scanned 2 degrees crooked, straightened along the lower
    // table's top rule drawn with the mouse, as the frame's skew prompt runs it.
    const double angle = 2.0;
    const int cx = 608, cy = 500;
    Form crooked(1216, 1000, 300);
    crooked.setSkew(angle, cx, cy);
    DrawRuledPage(crooked);
    Open(crooked);
    view->SetMode(MODE_FIELD_CREATE, 0);
    // The answer packs the former mode into the low word and its second parameter into the high
    // word; it is needed below to return to that state.
    const LRESULT saved = platform::SendMessage(view, UM_SETMODE, MODE_SKEW, -1);
    CPictView *canvas = view->m_wndPictFrame.Canvas();
    auto onRule = [&](int x) {
        // Takes a point one row below the rule's top edge on the straight page and turns it about
        // the same centre as the form's skew. Between 12 and 88 mm, about 898 pixels, the line
        // thus falls by about 31 rows.
        const double a = angle * M_PI / 180.0, dx = x - cx, dy = crooked.mm(60) + 1 - cy;
        return canvas->ImageToCanvas(int(std::lround(cx + dx * std::cos(a) - dy * std::sin(a))),
                                     int(std::lround(cy + dx * std::sin(a) + dy * std::cos(a))));
    };
    Drag(canvas, onRule(crooked.mm(12)), onRule(crooked.mm(88)));
    ASSERT_TRUE(view->m_wndPictFrame.IsBandShown());
    platform::SendMessage(view, UM_APPLYSKEW);
    platform::DeliverPostedMessages();
    ASSERT_EQ(FrameGot(UM_ENDSKEW), 1);
    // The cast to int16_t restores the sign: a stored 0xFFFF must come back as -1, not as 65535.
    platform::SendMessage(view, UM_SETMODE, WPARAM(saved & 0xFFFF), LPARAM(int16_t((saved >> 16) & 0xFFFF)));
    EXPECT_FALSE(view->m_wndPictFrame.IsBandShown());

    view->ExecuteCommand(ID_FIELD_AUTOCREATE);
    EXPECT_EQ(view->m_attrList.GetCount(), expected);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ImageEditViewTest, ABandOrSkewLineLeftBehindByAModeChangeErasesNothing) {
    frame->show();
    struct Case {
        const char *name;
        std::function<void(CPictView *)> leave; // draws a band, then changes the mode
    };
    const Case cases[] = {
        {"skew line, prompt cancelled",
         [&](CPictView *canvas) {
             const LRESULT saved = platform::SendMessage(view, UM_SETMODE, MODE_SKEW, -1);
             Drag(canvas, canvas->ImageToCanvas(20, 20), canvas->ImageToCanvas(300, 180));
             platform::SendMessage(view, UM_SETMODE, WPARAM(saved & 0xFFFF),
                                   LPARAM(int16_t((saved >> 16) & 0xFFFF)));
         }},
        {"Shift band, then text input and back",
         [&](CPictView *canvas) {
             Drag(canvas, canvas->ImageToCanvas(20, 20), canvas->ImageToCanvas(300, 180), Qt::ShiftModifier);
             // Makes sure the band really exists before the mode changes, so that its absence
             // afterwards is due to the change. A failure here leaves only the lambda.
             ASSERT_TRUE(view->m_wndPictFrame.IsBandShown());
             view->ExecuteCommand(ID_MODE_INPUT);
             view->ExecuteCommand(ID_MODE_FIELD);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form f(320, 200, 300);
        // The page is entirely black, so an erase anywhere on it would show up in the comparison.
        f.fill(Rect(0, 0, 319, 199));
        Open(f);
        view->SetMode(MODE_FIELD_CREATE, 0);
        // The application object is shared by both cases, so the flag is reset for each one.
        app->m_bImageModified = FALSE;
        const Bits before = Image();
        c.leave(view->m_wndPictFrame.Canvas());
        EXPECT_FALSE(view->m_wndPictFrame.IsBandShown());
        view->ExecuteCommand(ID_IMAGE_ERASE);
        EXPECT_EQ(Image(), before);
        EXPECT_NE(view->m_undo.GetType(), UNDO_IMAGE_ERASE);
        EXPECT_FALSE(app->m_bImageModified);
    }
}

// The message goes to the view, and the frame must receive it once. It has to be delivered from
// the queue before it can be counted.
TEST_F(ImageEditViewTest, CancelOfTheSkewModeIsPassedToTheFrame) {
    Open(Form(320, 200, 300));
    platform::SendMessage(view, UM_ENDSKEW);
    platform::DeliverPostedMessages();
    EXPECT_EQ(FrameGot(UM_ENDSKEW), 1);
}

// ---------------------------------------------------------------- deskew

TEST_F(ImageEditViewTest, AutoDeskewRemovesFieldsAndKeepsRecords) {
    Form f = Form::A4(300);
    f.setSkew(1.5, f.width() / 2, f.height() / 2);
    DrawRuledPage(f);
    Open(f);
    AddFieldsAndRecords();
    const std::string file = view->m_strImageFile;

    boxes.answer(IDYES);
    view->ExecuteCommand(ID_IMAGE_DESKEW_AUTO);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(kMsgDiscardFields)});
    EXPECT_EQ(view->m_attrList.GetCount(), 0);
    EXPECT_EQ(view->m_tmpl.nFieldCount, 0);
    // Unlike the quarter turn, the deskew keeps both records. The text stays under number 1
    // although the field with that number is gone.
    EXPECT_EQ(view->m_records.GetRecordCount(), 2);
    EXPECT_EQ(view->m_records.GetCell(0, 1), std::optional<std::string>("abc"));
    EXPECT_EQ(view->m_strPrevImageFile, file);
    EXPECT_TRUE(app->m_bImageModified);
    EXPECT_TRUE(app->m_bModified);
}

TEST_F(ImageEditViewTest, CrookedScanDeskewedOnOpenFindsTheCellsOfTheStraightOne) {
    Form straight = Form::A4(300);
    DrawRuledPage(straight);
    Open(straight);
    const int straightCells = RingCount(view->m_pInnerCells);
    ASSERT_GT(straightCells, 10);

    // Off by default: opening leaves the crooked page alone.
    EXPECT_EQ(view->AutoDeskewOnOpen(), 0);
    EXPECT_TRUE(view->m_strPrevImageFile.empty());

    // Both directions are tried, since a wrong sign in the correction would double the skew
    // instead of removing it.
    const double angles[] = {2.0, -1.0};
    for (double angle : angles) {
        SCOPED_TRACE(angle);
        Form crooked = Form::A4(300);
        crooked.setSkew(angle, crooked.width() / 2, crooked.height() / 2);
        DrawRuledPage(crooked);
        Open(crooked);
        // The setting is on only around the call, so it cannot affect the next Open.
        app->m_env.nSkewCorrect = 1;
        EXPECT_EQ(view->AutoDeskewOnOpen(), 1);
        app->m_env.nSkewCorrect = 0;
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(RingCount(view->m_pInnerCells), straightCells);
    }
}

// ---------------------------------------------------------------- erase and undo

TEST_F(ImageEditViewTest, EraseThenUndoThenUndoGivesTheErasedImageAgain) {
    Form f(320, 200, 300);
    f.fill(Rect(0, 0, 319, 199));
    Open(f);
    AddFieldsAndRecords();
    const Bits original = Image();

    // Columns 16 to 18 are the three top bits of byte 2, so the erase has to mask within a byte
    // and not clear it whole.
    ShowBand({16, 10, 18, 40}); // three columns inside one byte
    view->ExecuteCommand(ID_IMAGE_ERASE);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(view->m_wndPictFrame.IsBandShown());
    EXPECT_EQ(view->m_undo.GetType(), UNDO_IMAGE_ERASE);
    EXPECT_TRUE(app->m_bImageModified);
    const Bits erased = Image();
    // The first two points are opposite corners of the band and show that its edges are erased
    // too. The next three lie just outside: column 15 in the byte before, column 19 in the same
    // byte, and row 41 below.
    EXPECT_FALSE(erased.at(16, 10));
    EXPECT_FALSE(erased.at(18, 40));
    EXPECT_TRUE(erased.at(15, 20));
    EXPECT_TRUE(erased.at(19, 20));
    EXPECT_TRUE(erased.at(17, 41));
    EXPECT_EQ(view->m_attrList.GetCount(), 2); // fields and records stay
    EXPECT_EQ(view->m_records.GetRecordCount(), 2);

    EXPECT_EQ(platform::SendMessage(view, UM_UNDOIMAGE, 1), 1);
    EXPECT_EQ(Image(), original);
    // Undo exchanges the current and the previous image, so a second undo works as a redo. Fields
    // and records take no part in it.
    EXPECT_EQ(platform::SendMessage(view, UM_UNDOIMAGE, 1), 1);
    EXPECT_EQ(Image(), erased);
    EXPECT_EQ(view->m_attrList.GetCount(), 2);
}

TEST_F(ImageEditViewTest, UndoWithoutPreviousImageAnswersZero) {
    Open(Form(320, 200, 300));
    const Bits before = Image();
    // A freshly opened page has no previous image, so the message answers 0 and must leave the
    // bits alone.
    EXPECT_EQ(platform::SendMessage(view, UM_UNDOIMAGE, 1), 0);
    EXPECT_EQ(Image(), before);
}

TEST_F(ImageEditViewTest, DenoiseRemovesSpecksWithAnImageUndo) {
    Form f(320, 200, 300);
    // A single isolated pixel is the speck to be removed; the two-row rule must survive, which
    // shows that thin lines are not taken for noise.
    f.setPixel(50, 50);
    f.fill(Rect(100, 100, 300, 101)); // a 2-pixel rule
    Open(f);
    view->ExecuteCommand(ID_IMAGE_DENOISE);
    EXPECT_EQ(view->m_undo.GetType(), UNDO_IMAGE_NOISE);
    EXPECT_FALSE(Image().at(50, 50));
    EXPECT_TRUE(Image().at(200, 100));
    EXPECT_EQ(platform::SendMessage(view, UM_UNDOIMAGE, 0), 1);
    EXPECT_TRUE(Image().at(50, 50));
}

// ---------------------------------------------------------------- failures

TEST_F(ImageEditViewTest, InjectedFailureLeavesImageFilesAndFieldsAsTheyWere) {
    Form f = Form::A4(300);
    f.setSkew(1.0, f.width() / 2, f.height() / 2);
    DrawRuledPage(f);
    f.setPixel(5, 5);
    Open(f);
    AddFieldsAndRecords();
    // A null message means that some message must appear, but its text is not checked.
    struct Case {
        UINT id;
        CorrectionStep step;
        const char *message;
    } cases[] = {
        {ID_IMAGE_DESKEW_AUTO, CorrectionStep::Detect, nullptr},
        {ID_IMAGE_DESKEW_AUTO, CorrectionStep::Turn, nullptr},
        {ID_IMAGE_DESKEW_AUTO, CorrectionStep::Write, kMsgDeskewFile},
        {ID_IMAGE_ROTATE_RIGHT, CorrectionStep::Turn, kMsgTurnError},
        {ID_IMAGE_ROTATE_RIGHT, CorrectionStep::Write, kMsgTurnFile},
        {ID_IMAGE_ERASE, CorrectionStep::Write, kMsgEraseFile},
        {ID_IMAGE_DENOISE, CorrectionStep::Write, kMsgDenoiseFile},
    };
    // The snapshot is taken once for all cases, so a trace left by one failed step also shows up
    // in the cases after it.
    const Bits before = Image();
    const std::set<std::string> files = WorkFiles();
    const std::string file = view->m_strImageFile;
    const int cells = RingCount(view->m_pInnerCells);
    // The address is compared, not the contents: after a failure the display must still be the
    // same buffer, not one rebuilt from the same file.
    const void *display = view->m_pictInfo.pBits;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " step " << int(c.step));
        boxes.clear();
        boxes.answer(IDYES);
        // The erase needs a band, and it is set anew each time because an earlier command may have
        // taken it away.
        ShowBand({100, 100, 200, 200});
        SetCorrectionFailure(c.step);
        view->ExecuteCommand(c.id);
        // The failure is lifted right after the command, so that it cannot reach the next case.
        SetCorrectionFailure(CorrectionStep::None);
        ASSERT_FALSE(boxes.texts().empty());
        if (c.message) {
            EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(WorkFiles(), files);
        EXPECT_EQ(view->m_strImageFile, file);
        EXPECT_TRUE(view->m_strPrevImageFile.empty());
        EXPECT_EQ(view->m_attrList.GetCount(), 2);
        EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
        EXPECT_EQ(view->m_records.GetRecordCount(), 2);
        EXPECT_EQ(RingCount(view->m_pInnerCells), cells);
        EXPECT_EQ(view->m_pictInfo.pBits, display);
        EXPECT_FALSE(app->m_bImageModified);
        EXPECT_FALSE(app->m_bModified);
    }
}

// ---------------------------------------------------------------- the prompt

TEST(SkewCorrectDlgTest, ButtonsAndKeysOnlyTellTheOwner) {
    RecordingTarget owner;
    CSkewCorrectDlg dlg(&owner);
    dlg.m_pOwner = &owner;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("画像の傾き補正"));

    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::mouseClick(dlg.ExecuteButton(), Qt::LeftButton);
    // Return and the execute button send one message each.
    EXPECT_EQ(owner.count(UM_APPLYSKEW), 2);

    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    dlg.close();
    // Escape, the cancel button and closing the window send one message each, which gives 3. The
    // dialog stays visible through all of them, so taking it down is left to the owner.
    EXPECT_EQ(owner.count(UM_ENDSKEW), 3);
    EXPECT_EQ(owner.count(UM_APPLYSKEW), 2);
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace

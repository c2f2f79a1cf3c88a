// The form view inside a stand-in frame: its modes and the mode save and
// restore message, the getters and status getters, the display image, the
// destructor's files and the command dispatcher with its prologue and
// epilogue, all driven through real messages and the real dispatcher.
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "platform/imaging/rastio.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/canvas/canvas_modes.h"
#include "view/canvas/pict_view.h"
#include "view/commands/command_ids.h"
#include "view/form_view/vorlan_view.h"
#include "view/print/record_printer.h"
#include "support/form_image_files.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

namespace {

// Listens to the editor requests the view sends the canvas.
struct EditorRecorder : platform::MessageTarget {
    std::vector<std::pair<int, LPARAM>> calls;
    // Lets a test act in the middle of a request, for example destroy a window during the commit.
    std::function<void(int)> onCall;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == UM_FIELDEDITOR) {
            calls.emplace_back(int(wParam), lParam);
            // The request is already in the list when the callback runs.
            if (onCall)
                onCall(int(wParam));
        }
        return 0;
    }
    // The codes without their lParam, so a test can compare a whole sequence at once. Code 0
    // commits the editor.
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto &c : calls)
            out.push_back(c.first);
        return out;
    }
};

void WriteTestImage(const std::string &path, int width, int height, int dpi) {
    testsupport::WriteBlankFormImage(path, width, height, dpi);
}

class FormViewTest : public ::testing::Test {
protected:
    // The application comes first and the view is placed in the frame before its first update,
    // which already sends messages to the frame. The editor target is set before the update as
    // well, so no request can reach a real editor.
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        frame = std::make_unique<TestFrameStub>();
        view = new CVorlanView;
        frame->SetCentral(view);
        view->SetEditorTarget(&editor);
        view->OnInitialUpdate();
        // The resolution is a global that the tests change; it is kept here so that one test's
        // value does not reach the next.
        savedDpi = g_wImageDpi;
    }
    // Destroying the frame destroys the view, while the application and the recorder are still
    // alive. A test may have reset the frame itself, in which case this reset does nothing.
    void TearDown() override {
        frame.reset();
        g_wImageDpi = savedDpi;
    }

    // A field at rc; image: an inserted image, so not an input field.
    int AddField(const RECT &rc, bool image = false) {
        // Keeps three things in step: the field list, the field count and the attribute list,
        // where the attributes are found by the same number. Numbers are handed out from the
        // count, so the first field gets 1, and the returned number is what the tests put into a
        // selection.
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
        // An image flag is all that sets an inserted image apart from an input field here; the
        // rectangle and the kind are the same.
        if (image)
            view->m_attrList.FindField(field->attr.nFieldNo)->wImageFlags = ATTR_IMAGE_BITMAP;
        return field->attr.nFieldNo;
    }

    // Writes a blank page into the test's folder, makes the global resolution agree with it and
    // loads it. The assertions leave just this helper, so a test goes on after a failed load.
    void ShowImage(int width = 800, int height = 600, int dpi = 300) {
        const std::string path = dir.file("form.tif");
        WriteTestImage(path, width, height, dpi);
        g_wImageDpi = WORD(dpi);
        ASSERT_EQ(view->LoadDisplayImage(path, 1), 1);
        ASSERT_TRUE(view->m_wndPictFrame.HasImage());
    }

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return platform::SendMessage(view, msg, w, l); }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr; // owned by the frame
    EditorRecorder editor;
    WORD savedDpi = 0;
};

// ---------------------------------------------------------------- modes

TEST_F(FormViewTest, FindSavesAndRestoresFieldCreationWithItsValue) {
    // The pane is shown in field creation only when there is a field, so one is needed before the
    // mode is entered with value 1.
    AddField({10, 10, 100, 40});
    view->SetMode(MODE_FIELD_CREATE, 1);
    ASSERT_TRUE(frame->paneShown);

    const LRESULT saved = Send(UM_SETMODE, MODE_FIND, -1);
    // The answer packs the old state into one number: the mode in the low 16 bits and the value in
    // the high 16. 65537 is 1 * 65536 + 1, so both are 1.
    EXPECT_EQ(saved, 65537);
    EXPECT_EQ(view->m_nMode, MODE_FIND);
    EXPECT_EQ(view->m_nBusy, BUSY_FIND);
    EXPECT_EQ(view->m_nModeValue, 1); // find keeps the value
    EXPECT_FALSE(frame->closeEnabled);
    EXPECT_EQ(view->m_wndPictFrame.Canvas()->GetMode(), CANVAS_FIND);

    // The answer is unpacked the way a caller does it to go back. The high half passes through
    // int16_t so that a negative value would keep its sign.
    Send(UM_SETMODE, WPARAM(saved & 0xFFFF), LPARAM(int16_t(saved >> 16)));
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(view->m_nModeValue, 1);
    EXPECT_EQ(view->m_nBusy, BUSY_NONE);
    EXPECT_TRUE(frame->paneShown);
    EXPECT_TRUE(frame->closeEnabled);
    EXPECT_EQ(view->m_wndPictFrame.Canvas()->GetMode(), CANVAS_FIELD_EDIT);
}

// The loop leaves the three task modes by the same way, into field creation, so a different result
// can come only from the mode that was left.
TEST_F(FormViewTest, LeavingFindKeepsUndoAndLeavingFieldOrderResetsIt) {
    AddField({10, 10, 100, 40});
    struct Case {
        int mode;
        int undoAfterLeaving;
    } cases[] = {{MODE_FIND, UNDO_TEXT}, {MODE_IMPORT_PREVIEW, UNDO_TEXT}, {MODE_FIELD_ORDER, UNDO_NONE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        view->SetMode(c.mode, 0);
        // Set after the mode has been entered, so that whatever entering does to the undo entry
        // has no influence on the check.
        view->m_undo.m_nType = UNDO_TEXT; // a step made while the task ran
        view->SetMode(MODE_FIELD_CREATE, 0);
        EXPECT_EQ(view->m_undo.GetType(), c.undoAfterLeaving);
    }
}

// The cases run one after another on the same view, so each mode is entered from the one above it.
// The order of the rows is therefore part of the test.
TEST_F(FormViewTest, ModesSetBusyStateCanvasModeAndPane) {
    AddField({10, 10, 100, 40});
    struct Case {
        int mode, busy, canvas;
        bool close;
    } cases[] = {
        {MODE_IMPORT_PREVIEW, BUSY_IMPORT_PREVIEW, CANVAS_IMPORT_PREVIEW, false},
        {MODE_FIELD_ORDER, BUSY_FIELD_ORDER, CANVAS_FIELD_ORDER, false},
        {MODE_SKEW, BUSY_SKEW, CANVAS_SKEW_LINE, false},
        {MODE_PRINT_SCALE, BUSY_PRINT_SCALE, CANVAS_PRINT_SCALE, false},
        {MODE_INPUT, BUSY_NONE, CANVAS_INPUT, true},
        {MODE_FIELD_CREATE, BUSY_NONE, CANVAS_FIELD_EDIT, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared for each row, so the codes checked below belong to this switch alone.
        editor.calls.clear();
        view->SetMode(c.mode, 0);
        EXPECT_EQ(view->m_nBusy, c.busy);
        EXPECT_EQ(view->m_wndPictFrame.Canvas()->GetMode(), c.canvas);
        EXPECT_EQ(frame->closeEnabled, c.close);
        EXPECT_FALSE(frame->paneShown);
        // These three modes commit an open editor on entry. The import preview, input and field
        // creation rows expect no request at all.
        const bool commits = c.mode == MODE_FIELD_ORDER || c.mode == MODE_SKEW || c.mode == MODE_PRINT_SCALE;
        EXPECT_EQ(editor.codes(), commits ? std::vector<int>{0} : std::vector<int>{});
    }
    // The split mode leaves the canvas mode to the split command.
    view->m_wndPictFrame.SetCanvasMode(CANVAS_FIELD_EDIT);
    // The canvas was put into a known mode just before, so a split mode that did change it would
    // show.
    view->SetMode(MODE_SPLIT, 0);
    EXPECT_EQ(view->m_nBusy, BUSY_SPLIT);
    EXPECT_EQ(view->m_wndPictFrame.Canvas()->GetMode(), CANVAS_FIELD_EDIT);
}

// The image comes first in the selection, so simply keeping the first entry would leave a field
// that takes no text. The view has to look at the kind of each entry.
TEST_F(FormViewTest, InputModeKeepsOnlyTheFirstInputFieldOfTheSelection) {
    const int picture = AddField({10, 10, 100, 40}, true);
    const int text = AddField({10, 60, 100, 90});
    view->m_dwaSelection = {DWORD(picture), DWORD(text)};
    view->SetMode(MODE_INPUT, 1);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(text)});
    // Input mode stores 0 even when asked for 1, and the pane is hidden.
    EXPECT_EQ(view->m_nModeValue, 0);
    EXPECT_EQ(frame->paneCalls.back(), "hide(0,1)");

    view->SetMode(MODE_FIELD_CREATE, 0);
    // With nothing but an image selected there is no field to keep, and the selection must become
    // empty instead of holding on to the image.
    view->m_dwaSelection = {DWORD(picture)};
    view->SetMode(MODE_INPUT, 1);
    EXPECT_TRUE(view->m_dwaSelection.empty());
}

// A value other than 0 asks for the pane, but without fields it is stored as 0 and the pane is
// hidden. Once a field exists, the first number of the pane call changes from 0 to 1 and the value
// 3 is kept as given.
TEST_F(FormViewTest, FieldCreationWithoutFieldsHidesAndLocksThePane) {
    view->SetMode(MODE_FIELD_CREATE, 1);
    EXPECT_EQ(view->m_nModeValue, 0);
    EXPECT_EQ(frame->paneCalls.back(), "hide(0,0)");
    AddField({10, 10, 100, 40});
    view->SetMode(MODE_FIELD_CREATE, 0);
    EXPECT_EQ(frame->paneCalls.back(), "hide(1,0)");
    view->SetMode(MODE_FIELD_CREATE, 3);
    EXPECT_EQ(frame->paneCalls.back(), "show(1,1)");
    EXPECT_EQ(view->m_nModeValue, 3);
}

TEST_F(FormViewTest, FindFromInputTakesTheEditorSelectionAsTheHit) {
    const int a = AddField({10, 10, 100, 40});
    const int b = AddField({10, 60, 100, 90});
    view->m_dwaSelection = {DWORD(b)};
    view->SetMode(MODE_INPUT, 0);
    CPictView *canvas = view->m_wndPictFrame.Canvas();
    // A preset left for the next opening is not a selection: the canvas has
    // no editor here (the requests go to the recorder), so there is no hit.
    canvas->m_nEditSelStart = 3;
    canvas->m_nEditSelLength = 2;
    editor.calls.clear();
    view->SetMode(MODE_FIND, 0);
    // The selected field becomes the field to search, although it is not the first one.
    EXPECT_EQ(view->m_nFindField, b);
    EXPECT_EQ(view->m_nHitStart, 0);
    EXPECT_EQ(view->m_nHitLength, 0);
    EXPECT_EQ(view->m_nFindStartPos, 0);
    // Two requests in this order: the commit of the input editor, then code 5 with the field
    // number, which opens the field for the find. In the other order the commit would hit the
    // newly opened editor.
    ASSERT_EQ(editor.calls.size(), 2u);
    EXPECT_EQ(editor.calls[0].first, 0);
    EXPECT_EQ(editor.calls[1], std::make_pair(5, LPARAM(b)));

    // Back to input: the editor reopens with the hit selected.
    view->m_nHitStart = 3;
    view->m_nHitLength = 2;
    // The hit was set by hand just above, as a find would leave it. Going back to input turns it
    // into the preset selection of the canvas, which the next editor opening uses.
    view->SetMode(MODE_INPUT, 0);
    EXPECT_EQ(canvas->m_nEditSelStart, 3);
    EXPECT_EQ(canvas->m_nEditSelLength, 2);

    // From field creation with nothing selected: the first field, no hit.
    view->SetMode(MODE_FIELD_CREATE, 0);
    // An empty selection gives the find no field to start from, so it falls back to the first one.
    view->m_dwaSelection.clear();
    view->SetMode(MODE_FIND, 0);
    EXPECT_EQ(view->m_nFindField, a);
    EXPECT_EQ(view->m_nHitStart + view->m_nHitLength, 0);
}

// SetUp has already made the first update. The second call must change nothing, which the
// unchanged count of one size message shows.
TEST_F(FormViewTest, FirstUpdateRunsOnce) {
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ルミナリス"));
    EXPECT_TRUE(frame->paneReady);
    EXPECT_EQ(view->m_undo.m_pView, view);
    EXPECT_EQ(std::count(frame->messages.begin(), frame->messages.end(), UM_SETMINTRACKSIZE), 1);
    view->OnInitialUpdate();
    EXPECT_EQ(std::count(frame->messages.begin(), frame->messages.end(), UM_SETMINTRACKSIZE), 1);
    // The picture frame fills the view and follows its size.
    frame->show();
    frame->resize(640, 480);
    // The resize reaches the view through events, so they have to be processed before the geometry
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(view->m_wndPictFrame.geometry(), QRect(0, 0, 640, 480));
}

// ------------------------------------------------------------- getters

TEST_F(FormViewTest, StatusGettersWithoutAnImageAnswerZeroAndWriteNothing) {
    // The three messages write through a pointer and report success in their result. The array
    // starts with two odd values, so a getter that writes zeros while it answers 0 is caught too.
    for (UINT msg : {UM_GETRECORDPOS, UM_GETDPI, UM_GETIMAGESIZEMM}) {
        SCOPED_TRACE(msg);
        int out[2] = {-7, -8};
        EXPECT_EQ(Send(msg, 0, platform::ToLParam(out)), 0);
        EXPECT_EQ(out[0], -7);
        EXPECT_EQ(out[1], -8);
    }
    // Without an image the mode is -1 and not 0, so a caller can tell a missing image from a real
    // mode.
    EXPECT_EQ(Send(UM_GETMODE), -1);
    EXPECT_EQ(Send(UM_GETZOOMPERCENT), 0);
}

// Sizes are rounded, not cut off: 2480 / 300 * 25.4 is 209.97 and gives 210. Records are counted
// from 0 inside the view and from 1 in the answer, so index 2 is reported as 3.
TEST_F(FormViewTest, StatusGettersWithAnImage) {
    ShowImage(2480, 600, 300);
    view->m_nCurRecord = 2;
    view->m_nRecordCount = 5;
    int out[2] = {};
    EXPECT_EQ(Send(UM_GETIMAGESIZEMM, 0, platform::ToLParam(out)), 1);
    EXPECT_EQ(out[0], 210);
    EXPECT_EQ(out[1], 51); // 600 / 300 * 25.4 = 50.8
    EXPECT_EQ(Send(UM_GETRECORDPOS, 0, platform::ToLParam(out)), 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(Send(UM_GETDPI, 0, platform::ToLParam(out)), 1);
    EXPECT_EQ(out[0], 300);
    // The resolution comes back as a pair, one value for each direction, and both are 300 here.
    EXPECT_EQ(out[1], 300);
    EXPECT_EQ(Send(UM_GETMODE), MODE_FIELD_CREATE);
    EXPECT_GT(Send(UM_GETZOOMPERCENT), 0);
}

// Comparing addresses shows that a caller gets the live member and not a copy, so its changes act
// on the view directly. The template and the selection come back through a pointer in lParam; the
// others are the result itself.
TEST_F(FormViewTest, GettersHandOutTheViewsOwnMembers) {
    const int f = AddField({10, 10, 100, 40});
    view->m_dwaSelection = {DWORD(f)};
    CTmpl *tmpl = nullptr;
    Send(UM_GETTEMPLATE, 0, platform::ToLParam(&tmpl));
    EXPECT_EQ(tmpl, &view->m_tmpl);
    std::vector<DWORD> *selection = nullptr;
    Send(UM_GETSELECTION, 0, platform::ToLParam(&selection));
    EXPECT_EQ(selection, &view->m_dwaSelection);
    EXPECT_EQ(Send(UM_GETATTRLIST), platform::ToLParam(&view->m_attrList));
    EXPECT_EQ(Send(UM_GETRECORDSTORE), platform::ToLParam(&view->m_records));
    EXPECT_EQ(Send(UM_GETUNDO), platform::ToLParam(&view->m_undo));
    EXPECT_EQ(Send(UM_GETPICTINFO), platform::ToLParam(&view->m_pictInfo));
    EXPECT_EQ(Send(UM_GETFIELDATTR, 0, f), platform::ToLParam(view->m_attrList.FindField(f)));
    // An unknown field number gives 0, so a caller has to check the result before using it as a
    // pointer.
    EXPECT_EQ(Send(UM_GETFIELDATTR, 0, 99), 0);
    EXPECT_EQ(Send(UM_ISFIELDSELECTED, 0, f), 1);
    EXPECT_EQ(Send(UM_ISFIELDSELECTED, 0, f + 1), 0);
    view->m_wToolFlags = TOOL_SCROLL;
    EXPECT_EQ(Send(UM_GETTOOLSTATE), LRESULT(TOOL_SCROLL));
    Send(UM_RESETTOOLS);
    EXPECT_EQ(view->m_wToolFlags, 0);
}

// Also covers a null rectangle and a view without fields, which both answer 0. The probe reaches
// to 50 and the field starts at 40, so they share the pixels 40 to 49.
TEST_F(FormViewTest, RectOverlapsField) {
    EXPECT_EQ(view->RectOverlapsField(nullptr), 0);
    RECT probe{0, 0, 50, 50};
    EXPECT_EQ(view->RectOverlapsField(&probe), 0);
    AddField({40, 40, 100, 100});
    EXPECT_EQ(view->RectOverlapsField(&probe), 1);
    // Starts exactly where the field ends. With inclusive edges the corner at (100, 100) would
    // count as shared.
    RECT touching{100, 100, 120, 120}; // right and bottom are exclusive
    EXPECT_EQ(view->RectOverlapsField(&touching), 0);
}

// ------------------------------------------------------- display image

TEST_F(FormViewTest, UnreadableDisplayImageKeepsTheOldDisplay) {
    // The failed load below is compared with this display by address. The old bits and handle must
    // still be the same, so the load cannot give up the old image before the new one has been
    // read.
    ShowImage(400, 300, 300);
    const uint8_t *bits = view->m_pictInfo.pBits;
    HGLOBAL dib = view->m_hDisplayDib;
    const std::string broken = dir.file("broken.tif");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the load opens it.
    std::ofstream(broken) << "not an image";
    EXPECT_EQ(view->LoadDisplayImage(broken, 0), 0);
    EXPECT_EQ(boxes.last(), QStringLiteral("画像ファイルが読み込めません"));
    EXPECT_EQ(view->m_pictInfo.pBits, bits);
    EXPECT_EQ(view->m_hDisplayDib, dib);
    EXPECT_EQ(view->m_pictInfo.nWidth, 400);
    EXPECT_TRUE(view->m_wndPictFrame.HasImage());
}

// A bi-level image is shown from its own bits in both methods (the canvas
// makes the grey levels of a reduced zoom); a change of method rebuilds the
// display, a setting that already matches rebuilds nothing.
TEST_F(FormViewTest, DisplayFollowsTheDisplayMethod) {
    // The method is set before the load because the load builds the display for it. All later
    // changes go through the settings message.
    app->m_env.nDisplayMode = 0;
    ShowImage(400, 300, 300);
    view->m_strImageFile = dir.file("form.tif");
    EXPECT_EQ(view->m_pictInfo.nBitCount, 1); // no full-size grey copy
    const uint8_t *grey = view->m_pictInfo.pBits;
    app->m_env.nDisplayMode = 1;
    Send(UM_SETTINGSCHANGED);
    EXPECT_EQ(view->m_pictInfo.nBitCount, 1);
    const uint8_t *blackAndWhite = view->m_pictInfo.pBits;
    // Both displays have one bit per pixel, so the bit count cannot tell them apart; a new address
    // is the sign that the display was rebuilt.
    EXPECT_NE(blackAndWhite, grey);
    Send(UM_SETTINGSCHANGED); // already matching: nothing rebuilt
    EXPECT_EQ(view->m_pictInfo.pBits, blackAndWhite);
    app->m_env.nDisplayMode = 0;
    Send(UM_SETTINGSCHANGED);
    EXPECT_NE(view->m_pictInfo.pBits, blackAndWhite);
    view->m_strImageFile.clear(); // the fixture's folder removes the file
}

TEST_F(FormViewTest, TheTwoDisplayModesDifferWhenReducedAndAgreeAtFullSize) {
    // A page of one-pixel vertical rules, four pixels apart.
    const int w = 400, h = 300;
    // The row length comes from the same kind of helper the image code uses, and the rows start
    // out as zeros, so just the rule pixels need setting.
    const int32_t bpr = PictBytesPerRow(w, 1);
    std::vector<uint8_t> rows(size_t(bpr) * size_t(h), 0);
    // A row holds eight pixels per byte with the leftmost in the highest bit. Pixel 0 sets 0x80
    // and pixel 4 sets 0x08, so each byte of the pattern becomes 0x88.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 4)
            rows[size_t(y) * size_t(bpr) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    const std::string path = dir.file("rules.tif");
    ASSERT_TRUE(testsupport::WriteG4Rows(path, rows, w, h, 300));
    g_wImageDpi = 300;
    frame->resize(900, 700);
    CPictView *canvas = view->m_wndPictFrame.Canvas();
    // Sets the method, loads the page again and selects the zoom before it takes the picture, so a
    // result does not depend on the calls made before it. The crop stays inside the page, and the
    // border cannot add grey levels of its own.
    auto shownAt = [&](int mode, int level) {
        app->m_env.nDisplayMode = mode;
        EXPECT_EQ(view->LoadDisplayImage(path, 1), 1);
        canvas->SetZoomLevel(level);
        // The page's top-left quarter as painted, without the frame line.
        return canvas->grab(QRect(canvas->ImageToCanvas(0, 0) + QPoint(4, 4), QSize(80, 60))).toImage();
    };
    // The distinct grey levels of a picture. A pure black and white picture gives the set {0,
    // 255}.
    auto greys = [](const QImage &img) {
        std::set<int> levels;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                levels.insert(qGray(img.pixel(x, y)));
        return levels;
    };
    // The last zoom level is full size and the one before it is reduced. Only the reduced one has
    // to merge page pixels, which is where the two methods part.
    const int half = CPictView::kZoomLevels - 2, full = CPictView::kZoomLevels - 1;
    const QImage grey = shownAt(0, half), blackWhite = shownAt(1, half);
    EXPECT_NE(grey, blackWhite);
    EXPECT_EQ(greys(blackWhite), (std::set<int>{0, 255})); // the rules stay, black
    const std::set<int> greyLevels = greys(grey);
    // Where one screen pixel covers a black and a white page pixel, the grey method gives a level
    // between the two, so at least one value strictly inside 0 to 255 must appear.
    EXPECT_TRUE(std::any_of(greyLevels.begin(), greyLevels.end(), [](int g) { return g > 0 && g < 255; }));
    // At full size a one-bit page looks the same either way.
    EXPECT_EQ(shownAt(0, full), shownAt(1, full));
}

// Both the file and the global resolution are 0. The image must still load and be shown; it just
// has no size in millimetres.
TEST_F(FormViewTest, NoResolutionGivesNoSizeInsteadOfADivisionByZero) {
    const std::string path = dir.file("nodpi.tif");
    WriteTestImage(path, 400, 300, 0);
    g_wImageDpi = 0;
    EXPECT_EQ(view->LoadDisplayImage(path, 1), 1);
    EXPECT_EQ(view->m_nImageWidthMM, 0);
    EXPECT_EQ(view->m_nImageHeightMM, 0);
}

// ---------------------------------------------------------- destructor

TEST_F(FormViewTest, DestructorRemovesOnlyTheViewsOwnFiles) {
    // The view owns its undo files, its working image and the previous image, and removes them
    // when it is destroyed. The document's path is also held by the view but names the user's
    // file, which has to stay.
    std::vector<std::string> own;
    for (const char *name : {"undo.vld", "undo.vlt", "undo.vlf", "work.bmp", "prev.bmp"}) {
        own.push_back(dir.file(name));
        std::ofstream(own.back()) << "x";
    }
    const std::string document = dir.file("form.vld");
    std::ofstream(document) << "x";
    view->m_strUndoDataFile = own[0];
    view->m_strUndoTmplFile = own[1];
    view->m_strUndoAttrFile = own[2];
    view->m_strImageFile = own[3];
    view->m_strPrevImageFile = own[4];
    view->m_strDocPath = document;
    // Gives the destructor a field to release as well, not just empty lists.
    AddField({10, 10, 100, 40});
    // Destroys the view, so the pointer in the fixture must not be used from here on.
    frame.reset();
    for (const std::string &file : own)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(document));
}

// ---------------------------------------------------------- dispatcher

class DispatcherTest : public FormViewTest {
protected:
    // Adds a line edit beside the view as a place for the focus to come from. A widget reports the
    // focus only while its window is active, so the frame must be shown and active before the
    // tests can check it.
    void SetUp() override {
        FormViewTest::SetUp();
        outside = new QLineEdit(frame.get());
        outside->setGeometry(0, 0, 10, 10);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        outside->setFocus();
        QApplication::processEvents();
    }
    // Turns null when the widget is deleted, which one test does in the middle of a command.
    QPointer<QLineEdit> outside;
};

// The preview runs the opening part of a command, with the commit and the undo reset, but leaves
// out the closing part that would reopen the editor and move the focus.
TEST_F(DispatcherTest, PreviewInInputModeCommitsWithoutReopening) {
    const int f = AddField({10, 10, 100, 40});
    view->SetMode(MODE_INPUT, 0);
    view->m_undo.m_nType = UNDO_TEXT;
    editor.calls.clear();
    EXPECT_EQ(view->ExecuteCommand(ID_FILE_PRINT_PREVIEW), 1);
    EXPECT_EQ(editor.codes(), std::vector<int>{0});
    EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE);
    EXPECT_TRUE(outside->hasFocus()); // the preview does not move the focus

    // Any other command reopens the editor, on the field at position 0.
    editor.calls.clear();
    // With an empty selection the reopening has to choose a field itself. It takes the first one,
    // selects it and sends code 6 with its number.
    view->m_dwaSelection.clear();
    EXPECT_EQ(view->ExecuteCommand(ID_RECORD_NEXT), 1);
    ASSERT_EQ(editor.calls.size(), 2u);
    EXPECT_EQ(editor.calls[0].first, 0);
    EXPECT_EQ(editor.calls[1], std::make_pair(6, LPARAM(f)));
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(f)});
}

// Tools, zoom, undo and paste work on the open editor, so a commit beforehand would take away what
// they act on. The remaining rows, copy among them, commit first and empty the undo entry.
TEST_F(DispatcherTest, ToolsKeepTheEditorAndUndoOtherCommandsCommitAndReset) {
    AddField({10, 10, 100, 40});
    struct Case {
        UINT id;
        bool keeps;
    } cases[] = {{ID_TOOL_ZOOM, true},    {ID_TOOL_SCROLL, true},      {ID_VIEW_ZOOM_IN, true},
                 {ID_UNDO_BUTTON, true},  {ID_EDIT_PASTE, true},       {ID_RECORD_FIRST, false},
                 {ID_FORMAT_FONTNAME, false}, {ID_COLOR_OTHER, false}, {ID_EDIT_COPY, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Each round starts with a text entry in place, since a command of the previous round may
        // have emptied it.
        view->m_undo.m_nType = UNDO_TEXT;
        editor.calls.clear();
        EXPECT_EQ(view->ExecuteCommand(c.id), 1);
        // Keeping means no commit: the undo itself closes the editor
        // without one (code 1) before it restores the text.
        const std::vector<int> codes = editor.codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0) == 0, c.keeps);
        // The zoom-in handler itself empties the undo entry.
        if (c.id != ID_VIEW_ZOOM_IN) {
            // Both sides are truth values: the entry must survive exactly for the commands that
            // keep the editor.
            EXPECT_EQ(view->m_undo.GetType() == UNDO_TEXT, c.keeps);
        }
        // The tool commands leave their flag set, which would carry over into the next row.
        view->m_wToolFlags = 0;
    }
}

// The second tool replaces the first instead of joining it: the comparison is with the whole flag
// word, so a leftover zoom bit would fail. Any ordinary command such as the record move ends the
// tool.
TEST_F(DispatcherTest, ToolCommandsToggleTheirFlagsAndOthersClearThem) {
    EXPECT_EQ(view->ExecuteCommand(ID_TOOL_ZOOM), 1);
    EXPECT_EQ(view->m_wToolFlags, TOOL_ZOOM);
    EXPECT_EQ(view->ExecuteCommand(ID_TOOL_SCROLL), 1);
    EXPECT_EQ(view->m_wToolFlags, TOOL_SCROLL);
    EXPECT_EQ(view->ExecuteCommand(ID_RECORD_FIRST), 1);
    EXPECT_EQ(view->m_wToolFlags, 0);
}

// Whether an id is handled is known only after the opening part has run, so the commit and the
// undo reset have already happened. What must not follow is the closing part, and the selection
// shows it: that part would have selected the field.
TEST_F(DispatcherTest, UnhandledIdRestoresTheFocusAndRunsNoEpilogue) {
    AddField({10, 10, 100, 40});
    view->SetMode(MODE_INPUT, 0);
    view->m_dwaSelection.clear();
    view->m_undo.m_nType = UNDO_TEXT;
    editor.calls.clear();
    EXPECT_EQ(view->ExecuteCommand(ID_RECORD_DELETE + 1), 0); // 32806 has no case
    // The dispatcher gives the focus back to the widget that had it before the command.
    EXPECT_TRUE(outside->hasFocus());
    EXPECT_EQ(editor.codes(), std::vector<int>{0}); // the commit, no reopening
    EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE);
    EXPECT_TRUE(view->m_dwaSelection.empty());
}

// The closing part of a handled command moves the focus to the canvas, so that the keys go to the
// form next. Copy is handled too but leaves the focus alone.
TEST_F(DispatcherTest, HandledCommandLeavesTheFocusOnTheCanvas) {
    EXPECT_EQ(view->ExecuteCommand(ID_RECORD_FIRST), 1);
    EXPECT_TRUE(view->m_wndPictFrame.Canvas()->hasFocus());
    // Edit commands leave the focus where it is.
    outside->setFocus();
    EXPECT_EQ(view->ExecuteCommand(ID_EDIT_COPY), 1);
    EXPECT_TRUE(outside->hasFocus());
}

TEST_F(DispatcherTest, FocusWindowDestroyedByTheCommitIsNotRestored) {
    // Committing the editor destroys it; it was the window with the focus.
    editor.onCall = [this](int code) {
        if (code == 0)
            delete outside.data();
    };
    // The id has no case, so the dispatcher tries to restore the focus after the commit. It has to
    // notice that the remembered widget is gone instead of calling into it.
    EXPECT_EQ(view->ExecuteCommand(ID_RECORD_DELETE + 1), 0);
    EXPECT_TRUE(outside.isNull());
}

TEST_F(DispatcherTest, ModeCommandsAndViewEntries) {
    // The field is needed for the value check below, since field creation without fields falls
    // back to 0.
    AddField({10, 10, 100, 40});
    EXPECT_EQ(view->ExecuteCommand(ID_MODE_INPUT), 1);
    EXPECT_EQ(view->m_nMode, MODE_INPUT);
    EXPECT_EQ(view->ExecuteCommand(ID_MODE_FIELD), 1);
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(view->m_nModeValue, 1);
    // The names differ here: this command puts the canvas into frame editing, not into field
    // editing.
    EXPECT_EQ(view->ExecuteCommand(ID_CANVAS_FIELD_EDIT), 1);
    EXPECT_EQ(view->m_wndPictFrame.Canvas()->GetMode(), CANVAS_FRAME_EDIT);

    // The result tells whether the id belongs to the view entries at all. The record command at
    // the end is refused, since it goes through the dispatcher.
    EXPECT_TRUE(view->OnViewCommand(ID_CHECK_TOGGLE));
    EXPECT_TRUE(view->UpdateState(ViewStateRule::CheckToggle).checked);
    EXPECT_TRUE(view->OnViewCommand(ID_VIEW_SAMPLE_TEXT));
    EXPECT_EQ(g_bSampleText, 1);
    EXPECT_TRUE(view->OnViewCommand(ID_VIEW_FIT_WINDOW2));
    EXPECT_FALSE(view->OnViewCommand(ID_RECORD_FIRST));
}

// ------------------------------------------------------ command states

TEST_F(FormViewTest, CommandStatesFollowImageFieldsSelectionAndBusyState) {
    // Starts with neither image nor fields and adds them step by step, so each check depends on
    // what has been built up to that point.
    EXPECT_EQ(view->UpdateState(ViewStateRule::NeedImage), (CommandState{false, false}));
    EXPECT_EQ(view->UpdateState(ViewStateRule::NeedFields), (CommandState{false, false}));
    EXPECT_EQ(view->UpdateState(ViewStateRule::NotBusy), (CommandState{true, false}));
    ShowImage(400, 300, 300);
    const int a = AddField({10, 10, 100, 40});
    const int b = AddField({10, 60, 100, 90});
    EXPECT_TRUE(view->UpdateState(ViewStateRule::NeedImage).enabled);
    EXPECT_TRUE(view->UpdateState(ViewStateRule::FieldCreate).checked);
    EXPECT_FALSE(view->UpdateState(ViewStateRule::TextInput).enabled); // nothing selected
    // One selected field is enough for text input, copying attributes and splitting, but aligning
    // needs a second one to align with.
    view->m_dwaSelection = {DWORD(a)};
    EXPECT_TRUE(view->UpdateState(ViewStateRule::TextInput).enabled);
    EXPECT_TRUE(view->UpdateState(ViewStateRule::CopyAttr).enabled);
    EXPECT_FALSE(view->UpdateState(ViewStateRule::FieldAlign).enabled);
    EXPECT_TRUE(view->UpdateState(ViewStateRule::FieldSplit).enabled);
    view->m_dwaSelection = {DWORD(a), DWORD(b)};
    EXPECT_TRUE(view->UpdateState(ViewStateRule::FieldAlign).enabled);
    EXPECT_TRUE(view->UpdateState(ViewStateRule::FieldMerge).enabled);
    // A figure on one of the two fields is enough to forbid the merge, although the number of
    // selected fields has not changed.
    view->m_attrList.FindField(b)->wImageFlags = ATTR_IMAGE_FIGURE;
    EXPECT_FALSE(view->UpdateState(ViewStateRule::FieldMerge).enabled);

    // The find mode makes the view busy. The image, the fields and the selection are still there,
    // so the rules that were met before are now turned off by the busy state.
    view->SetMode(MODE_FIND, 0);
    for (ViewStateRule rule : {ViewStateRule::NeedImage, ViewStateRule::NeedFields, ViewStateRule::NotBusy,
                               ViewStateRule::FieldFont, ViewStateRule::Import}) {
        SCOPED_TRACE(int(rule));
        EXPECT_FALSE(view->UpdateState(rule).enabled);
    }
    // Record navigation ignores the busy state.
    view->m_nRecordCount = 3;
    // Records count from 0, so index 1 of 3 has a neighbour on both sides, while index 2 is the
    // last and has no next one.
    view->m_nCurRecord = 1;
    EXPECT_TRUE(view->UpdateState(ViewStateRule::RecordPrev).enabled);
    EXPECT_TRUE(view->UpdateState(ViewStateRule::RecordNext).enabled);
    view->m_nCurRecord = 2;
    EXPECT_FALSE(view->UpdateState(ViewStateRule::RecordNext).enabled);
}

TEST_F(FormViewTest, GrowAndShrinkStatesUseTheImageAndTwoMillimetres) {
    ShowImage(400, 300, 300);
    const int small = AddField({10, 10, 20, 20}); // 10 px = 0.85 mm
    const int big = AddField({0, 0, 399, 299}); // width + 2 reaches the image width
    // The small field may grow but not shrink, as its 0.85 mm are already below the limit of two
    // millimetres.
    view->m_dwaSelection = {DWORD(small)};
    EXPECT_TRUE(view->UpdateState(ViewStateRule::FieldGrow).enabled);
    EXPECT_FALSE(view->UpdateState(ViewStateRule::FieldShrink).enabled);
    // For the big field it is the other way round: 399 + 2 is 401, past the image width of 400, so
    // it may not grow, while about 34 mm leave room to shrink.
    view->m_dwaSelection = {DWORD(big)};
    EXPECT_FALSE(view->UpdateState(ViewStateRule::FieldGrow).enabled);
    EXPECT_TRUE(view->UpdateState(ViewStateRule::FieldShrink).enabled);
}

} // namespace

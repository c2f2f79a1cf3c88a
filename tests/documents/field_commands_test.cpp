// Field fonts, the format toolbar, merge, field order and split on the real
// form view inside a frame that records what the view told it.
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "view/commands/command_ids.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/form_view/vorlan_view.h"
#include "attr/attr_test_support.h"
#include "view/canvas/pict_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds the last value the view sent for each of four toolbar messages. A later message overwrites
// an earlier one, and a message that never comes leaves the old value standing, so a test that
// expects a change has to know what was recorded before it.
struct RecordingFrame : TestFrameStub {
    std::string face;
    WPARAM size = 0, bold = 0, italic = 0;
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override {
        // The face comes as a pointer in the LPARAM and is copied into a std::string here, so it
        // can still be compared after the sender's buffer is gone. The other three messages carry
        // plain numbers in the WPARAM.
        if (msg == UM_SHOWFONTNAME)
            face = platform::FromLParam<const char>(l);
        else if (msg == UM_SHOWFONTSIZE)
            size = w;
        else if (msg == UM_CHECKBOLD)
            bold = w;
        else if (msg == UM_CHECKITALIC)
            italic = w;
        // Recorded messages also go on to the stub, so recording changes neither its handling nor
        // the result the view gets back.
        return TestFrameStub::OnMessage(msg, w, l);
    }
};

// Gives each test a live view with no fields, one record and 300 dpi. Fields are then put straight
// into the template and the attribute list, and the command under test runs on them through a
// direct call, a message or ExecuteCommand.
class FieldCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        frame = std::make_unique<RecordingFrame>();
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
        view->m_records.Open();
        // The record store and the view's own m_nRecordCount are separate. Nothing here links
        // them, so a test that appends a record sets the count as well.
        view->m_records.AppendRecord();
        view->m_nRecordCount = 1;
        // The resolution is a global that outlives the fixture. It is saved here and put back in
        // TearDown so that the 300 set for these tests does not reach others in the same process.
        savedDpi = g_wImageDpi;
        g_wImageDpi = 300;
    }
    void TearDown() override {
        // The frame is dropped while app still exists, because app is a member and goes only with
        // the fixture itself. The view pointer must not be used after this.
        frame.reset();
        g_wImageDpi = savedDpi;
    }
    // Builds a field without any command, so it selects nothing. A field has two halves that must
    // agree on its number: the CField in the template, which holds the rectangle, and the record
    // in m_attrList, which holds font, text and formula. The number is returned for use in
    // selections, cells and formulas.
    int AddField(const RECT &rc, const char *face = "A", int size = 12) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        // The count is raised first and then used as the number, so fields are numbered from 1
        // without gaps: the third call gives field 3 and leaves nFieldCount at 3.
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        view->m_attrList.AddField(field, face, 0, 400, 0, size, 0, 0, 0, 0);
        return field->attr.nFieldNo;
    }
    // Dereferences the lookup unchecked, so n must be an existing field. Merge, split and undo
    // renumber or rebuild fields; call this again after them instead of keeping the reference.
    FieldAttrRec &Rec(int n) { return *view->m_attrList.FindField(n); }
    // Takes the window-message route, for the steps that other windows ask of the view, such as a
    // font name chosen or a split ended.
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return platform::SendMessage(view, msg, w, l); }

    // Records the message boxes the code raises and gives them the answers queued beforehand, so a
    // test can also check that no box came up.
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<RecordingFrame> frame;
    CVorlanView *view = nullptr;
    WORD savedDpi = 0;
};

TEST_F(FieldCommandsTest, ToolbarShowsMixedAndEmptyStates) {
    AddField({0, 0, 100, 50}, "A", 10);
    AddField({0, 60, 100, 110}, "B", 10);
    AddField({0, 120, 100, 170}, "A", 12);
    // Faces are A, B, A and sizes 10, 10, 12, so both properties are mixed. A mixed face is sent
    // as an empty string and a mixed size as 5, which lies below the smallest real size, 6, and so
    // cannot be taken for one.
    view->m_dwaSelection = {1, 2, 3};
    view->SyncFontToolbar();
    EXPECT_EQ(frame->face, "");
    EXPECT_EQ(frame->size, WPARAM(5));
    EXPECT_EQ(frame->bold, WPARAM(0));
    EXPECT_EQ(frame->italic, WPARAM(0));
    // Each property is judged by itself: fields 1 and 3 differ in size (10 and 12) but share face
    // A, so the face shows again.
    view->m_dwaSelection = {1, 3};
    view->SyncFontToolbar();
    EXPECT_EQ(frame->face, "A");
    view->m_dwaSelection = {};
    view->SyncFontToolbar();
    // An empty selection has its own size value, -1, distinct from the 5 of a mixed one.
    EXPECT_EQ(frame->size, WPARAM(-1));
}

TEST_F(FieldCommandsTest, SizesStayWithinSixToSeventyTwoAndInvalidOnesChangeNothing) {
    AddField({0, 0, 100, 50}, "A", 72);
    AddField({0, 60, 100, 110}, "A", 6);
    Rec(1).lfFont.lfWeight = FW_BOLD;
    view->m_dwaSelection = {1};
    // Field 1 already stands at the upper limit, so growing must leave 72; field 2 does the same
    // for shrinking at 6.
    view->OnFontGrow();
    EXPECT_EQ(Rec(1).nFontSize, 72);
    EXPECT_EQ(Rec(1).lfFont.lfWeight, FW_BOLD); // weight kept across the rebuild
    view->m_dwaSelection = {2};
    view->OnFontShrink();
    EXPECT_EQ(Rec(2).nFontSize, 6);
    // Cleared because the grow and shrink above may have set it; from here on only SetFontSize
    // could.
    app->m_bModified = FALSE;
    // 5 and 73 are the first values outside either limit, 0 and -3 the degenerate ones. The call
    // still returns 1 for them, so the return value does not tell a caller that the size was
    // refused.
    for (int bad : {0, 5, 73, -3}) {
        EXPECT_EQ(view->SetFontSize(bad), 1);
        EXPECT_EQ(Rec(2).nFontSize, 6);
        EXPECT_FALSE(app->m_bModified);
    }
}

TEST_F(FieldCommandsTest, AFaceOnTheNewestFieldBecomesTheDefault) {
    AddField({0, 0, 100, 50});
    AddField({0, 60, 100, 110});
    view->m_dwaSelection = {1};
    Send(UM_SETFONTNAME, 0, platform::ToLParam("Old"));
    EXPECT_STREQ(Rec(1).lfFont.lfFaceName, "Old");
    // With two fields in the form, field 1 is not the newest: it takes the face, but the default
    // for new fields stays empty.
    EXPECT_EQ(view->m_strDefFontFace, "");
    view->m_dwaSelection = {2};
    Send(UM_SETFONTNAME, 0, platform::ToLParam("New"));
    EXPECT_EQ(view->m_strDefFontFace, "New");
}

// The largest size at which text fits field n's box, as the canvas measures.
int Fitting(CVorlanView &view, int n, const std::string &text) {
    // Works on a copy of the record so that the field under test keeps the size the command gave
    // it. Starting the copy from 6 makes the expected size independent of that result.
    FieldAttrRec probe = *view.m_attrList.FindField(n);
    probe.nFontSize = 6;
    return view.FitFontSize(FindFieldByNumber(n, view.m_tmpl)->rcField, probe, text);
}

TEST_F(FieldCommandsTest, TheAutomaticSizeFitsEmptyFilledAndFormulaFieldsToWhatTheyShow) {
    const int empty = AddField({0, 0, 600, 60});
    const int filled = AddField({0, 100, 250, 160});
    const int total = AddField({0, 200, 250, 260});
    const int emptied = AddField({0, 300, 600, 360});
    view->m_records.SetCell(0, filled, "1234567");
    // The cell exists here but holds an empty string, unlike the cell of the first field, which
    // was never set. Both have to count as empty.
    view->m_records.SetCell(0, emptied, ""); // typed, then deleted
    // The formula reads field 2, so its value is 1234567 * 1000 = 1234567000. That is ten digits
    // against seven in a box of the same 250 by 60, which is why the total must end up smaller.
    attrtest::SetFormula(Rec(total), "<2>*1000");
    view->m_dwaSelection = {DWORD(empty), DWORD(filled), DWORD(total), DWORD(emptied)};
    view->OnFontAutoFit();
    EXPECT_TRUE(boxes.shown().empty());
    const int sample = Fitting(*view, empty, platform::Sjis("あ"));
    // The sample size must lie strictly between the limits. At 6 or 72 the comparisons below could
    // pass through clamping alone, without any fitting.
    ASSERT_GT(sample, 6);
    ASSERT_LT(sample, 72);
    EXPECT_EQ(Rec(empty).nFontSize, sample);
    EXPECT_EQ(Rec(emptied).nFontSize, sample);
    EXPECT_EQ(Rec(filled).nFontSize, Fitting(*view, filled, "1234567"));
    EXPECT_EQ(Rec(total).nFontSize, Fitting(*view, total, "1234567000"));
    EXPECT_LT(Rec(total).nFontSize, Rec(filled).nFontSize); // the value is longer than the cell it reads
    EXPECT_EQ(frame->size, WPARAM(5));                       // four sizes: the bar shows them mixed
}

TEST_F(FieldCommandsTest, TheErrorFixShrinksAFormulaFieldUntilItsValueFits) {
    const int amount = AddField({0, 0, 600, 60});
    const int total = AddField({0, 100, 160, 140}, "A", 12);
    view->m_records.AppendRecord();
    view->m_nRecordCount = 2;
    view->m_records.SetCell(0, amount, "12");
    // The totals are 12000 and 1234567000. A fix that looked at the first record only would fit
    // the short value and leave the second one too long.
    view->m_records.SetCell(1, amount, "1234567");
    attrtest::SetFormula(Rec(total), "<1>*1000");
    app->m_bModified = FALSE;
    view->OnFixErrorFields();
    // The second record's total is the longest value and sets the size.
    const int fitted = Fitting(*view, total, "1234567000");
    // Shows that 12 really was too large for the 160 by 40 box; otherwise a command that did
    // nothing would pass.
    ASSERT_LT(fitted, 12);
    EXPECT_EQ(Rec(total).nFontSize, fitted);
    EXPECT_EQ(Rec(amount).nFontSize, 12); // fits already: left alone
    EXPECT_TRUE(app->m_bModified);
}

TEST_F(FieldCommandsTest, SplitPiecesAreSizedByTheirOwnCells) {
    AddField({100, 100, 700, 400}, "A", 12);
    view->m_dwaSelection = {1};
    // The first list holds the x positions of vertical dividers and the second the y positions of
    // horizontal ones. A single divider at 400 cuts 100..700 into two cells of 300 by 300.
    ASSERT_EQ(view->SplitFieldAlong({400}, {}), 1);
    const CPictView *canvas = view->m_wndPictFrame.Canvas();
    ASSERT_NE(canvas, nullptr);
    int expected = 0;
    canvas->InitialFontSize(FindFieldByNumber(2, view->m_tmpl)->rcField, expected, "A", FW_NORMAL, false);
    // The expected size must differ from the 12 of the split field, or a piece that merely copied
    // its size would pass too.
    EXPECT_GT(expected, 12);
    EXPECT_EQ(Rec(2).nFontSize, expected);
    EXPECT_EQ(Rec(1).nFontSize, 12); // the first piece is the field itself
}

TEST_F(FieldCommandsTest, PastedAttributesShowOnTheFormatBar) {
    AddField({0, 0, 100, 50}, "A", 20);
    AddField({0, 60, 100, 110}, "B", 10);
    view->m_dwaSelection = {1};
    view->OnCopyAttr();
    view->m_dwaSelection = {2};
    view->SyncFontToolbar();
    // Fixes the starting point: the bar shows B for field 2. No sync is called after the paste, so
    // the change to A and 20 has to come from OnPasteAttr itself.
    ASSERT_EQ(frame->face, "B");
    view->OnPasteAttr();
    EXPECT_EQ(frame->face, "A");
    EXPECT_EQ(frame->size, WPARAM(20));
}

TEST_F(FieldCommandsTest, FormulasOnTheFieldClipboardFollowAMerge) {
    for (int i = 0; i < 4; ++i)
        AddField({10, 60 * i, 200, 60 * i + 50});
    attrtest::SetFormula(Rec(4), "<3>+<1>");
    // The clipboard now holds field 4 with its own formula, which the template's renumbering does
    // not reach by itself. Left at <3>, a later paste would read what had been field 4 before the
    // merge.
    ASSERT_EQ(view->m_fieldClip.CopyFields({4}, view->m_tmpl, view->m_attrList, view->m_records, 0), 1);
    view->m_dwaSelection = {1, 2};
    view->OnFieldMerge(); // field 2 goes, 3 becomes 2
    const FieldAttrRec *held = view->m_fieldClip.m_fields.GetAt(0);
    ASSERT_TRUE(held && held->pFormula);
    EXPECT_EQ(attrtest::FormulaText(*held->pFormula), "<2>+<1>");
}

TEST_F(FieldCommandsTest, MergeKeepsTheFirstInInputOrderWithTheUnionAndJoinedText) {
    for (int i = 0; i < 7; ++i)
        AddField({10 * i, 10 * i, 10 * i + 50, 10 * i + 40});
    // Input positions: field 5 at 4, field 2 at 1, field 7 at 6 (creation order).
    Rec(5).pszText = new char[2]{'x', 0};
    Rec(7).pszText = new char[2]{'y', 0};
    // The selection order differs from the input order on purpose. Field 2 survives because it
    // comes first in input order, although 5 was selected first.
    view->m_dwaSelection = {5, 2, 7};
    view->OnFieldMerge();
    EXPECT_EQ(view->m_attrList.GetCount(), 5);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{2});
    // The rectangles are {10,10,60,50} for field 2, {40,40,90,80} for 5 and {60,60,110,100} for 7,
    // so the union is {10,10,110,100}. The texts join in input order too: nothing from 2, then x,
    // then y.
    const RECT u = FindFieldByNumber(2, view->m_tmpl)->rcField;
    EXPECT_EQ(u.left, 10);
    EXPECT_EQ(u.right, 110);
    EXPECT_EQ(u.bottom, 100);
    ASSERT_NE(Rec(2).pszText, nullptr);
    EXPECT_STREQ(Rec(2).pszText, "xy");
    EXPECT_TRUE(app->m_bModified);
}

// Each field's rectangle, by number.
std::vector<RECT> Rects(const CTmpl &tmpl) {
    std::vector<RECT> out;
    for (int n = 1; n <= tmpl.nFieldCount; ++n)
        out.push_back(FindFieldByNumber(n, tmpl) ? FindFieldByNumber(n, tmpl)->rcField : RECT{-1, -1, -1, -1});
    return out;
}

TEST_F(FieldCommandsTest, OneUndoRestoresAllMergedFieldsAndASecondMergesAgain) {
    for (int i = 0; i < 7; ++i)
        AddField({10 * i, 10 * i, 10 * i + 50, 10 * i + 40});
    view->m_records.SetCell(0, 2, "two");
    view->m_records.SetCell(0, 5, "five");
    view->m_records.SetCell(0, 7, "seven");
    const std::vector<RECT> before = Rects(view->m_tmpl);
    view->SetMode(MODE_FIELD_CREATE, 1);
    // The first message starts a new selection and the next two add to it, so the order 5, 2, 7 is
    // built as clicks would build it. The undo must later bring back this same order.
    for (int n : {5, 2, 7})
        Send(n == 5 ? UM_SELECTFIELD : UM_ADDTOSELECTION, 0, n);
    ASSERT_EQ(view->m_dwaSelection, (std::vector<DWORD>{5, 2, 7}));
    app->m_bModified = FALSE;

    view->ExecuteCommand(ID_FIELD_MERGE);
    ASSERT_EQ(view->m_attrList.GetCount(), 5);
    // Kept to check that redoing the merge gives the same rectangles, not just the same count.
    const std::vector<RECT> merged = Rects(view->m_tmpl);
    ASSERT_EQ(view->m_undo.GetType(), UNDO_SNAPSHOT);

    view->ExecuteCommand(ID_UNDO_BUTTON);
    EXPECT_EQ(view->m_attrList.GetCount(), 7);
    EXPECT_EQ(view->m_tmpl.nFieldCount, 7);
    EXPECT_EQ(Rects(view->m_tmpl), before);
    EXPECT_EQ(view->m_records.GetCell(0, 5).value_or(""), "five");
    EXPECT_EQ(view->m_records.GetCell(0, 7).value_or(""), "seven");
    EXPECT_EQ(view->m_dwaSelection, (std::vector<DWORD>{5, 2, 7}));
    // The modified flag belongs to what an undo restores. It was FALSE just before the merge, so
    // it is FALSE again, and the redo below sets it once more.
    EXPECT_FALSE(app->m_bModified);

    // The undo kept the inverse: the next one is the merge again, and so on.
    view->ExecuteCommand(ID_UNDO_BUTTON);
    EXPECT_EQ(view->m_attrList.GetCount(), 5);
    EXPECT_EQ(Rects(view->m_tmpl), merged);
    EXPECT_FALSE(view->m_records.GetCell(0, 5).has_value()); // field 6, renumbered
    EXPECT_EQ(view->m_records.GetCell(0, 2).value_or(""), "two");
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{2});
    EXPECT_TRUE(app->m_bModified);
    view->ExecuteCommand(ID_UNDO_BUTTON);
    EXPECT_EQ(Rects(view->m_tmpl), before);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FieldCommandsTest, SplitOnTheCanvasIsUndoneInOneStepAndCancelChangesNothing) {
    AddField({100, 100, 300, 200});
    view->m_records.SetCell(0, 1, "keep");
    view->SetMode(MODE_FIELD_CREATE, 1);
    Send(UM_SELECTFIELD, 0, 1);
    app->m_bModified = FALSE;
    CPictView *canvas = view->m_wndPictFrame.Canvas();
    ASSERT_NE(canvas, nullptr);

    // Cancel: dividers placed, then thrown away with the task.
    view->ExecuteCommand(ID_FIELD_SPLIT);
    // The dividers are put straight into the canvas list, as if clicked. The end message then
    // tells the outcome in its WPARAM: 0 cancels, 1 carries out the split.
    canvas->m_arrVDividers = {200};
    Send(UM_ENDSPLIT, 0);
    EXPECT_EQ(view->m_attrList.GetCount(), 1);
    EXPECT_EQ(FindFieldByNumber(1, view->m_tmpl)->rcField, (RECT{100, 100, 300, 200}));
    EXPECT_TRUE(canvas->m_arrVDividers.empty());
    EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE);
    EXPECT_FALSE(app->m_bModified);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);

    // OK: four pieces, and the undo entry survives the return to field creation.
    view->ExecuteCommand(ID_FIELD_SPLIT);
    canvas->m_arrVDividers = {200};
    // One divider each way cuts the 200 by 100 field into four pieces of 100 by 50.
    canvas->m_arrHDividers = {150};
    Send(UM_ENDSPLIT, 1);
    ASSERT_EQ(view->m_attrList.GetCount(), 4);
    EXPECT_EQ(view->m_dwaSelection, (std::vector<DWORD>{1, 2, 3, 4}));
    ASSERT_EQ(view->m_undo.GetType(), UNDO_SNAPSHOT);
    EXPECT_TRUE(app->m_bModified);

    view->ExecuteCommand(ID_UNDO_BUTTON);
    EXPECT_EQ(view->m_attrList.GetCount(), 1);
    EXPECT_EQ(FindFieldByNumber(1, view->m_tmpl)->rcField, (RECT{100, 100, 300, 200}));
    EXPECT_EQ(view->m_records.GetCell(0, 1).value_or(""), "keep");
    EXPECT_FALSE(app->m_bModified);
    view->ExecuteCommand(ID_UNDO_BUTTON);
    EXPECT_EQ(view->m_attrList.GetCount(), 4);
    // The redo brings back the split attributes as well as the fields. Rows count from 0, so piece
    // 4 at the bottom right is in row 1.
    EXPECT_EQ(view->m_attrList.FindField(4)->nSplitRow, 1);
}

TEST_F(FieldCommandsTest, NameResetMarksModifiedAndCancelledOrderRestores) {
    AddField({0, 0, 100, 50});
    AddField({0, 60, 100, 110});
    // The command asks before it resets the names, so the answer has to be queued first.
    boxes.answer(IDYES);
    view->OnResetFieldNames();
    EXPECT_STREQ(Rec(2).szName, "f2");
    EXPECT_TRUE(app->m_bModified);

    view->SetMode(MODE_FIELD_CREATE, 1);
    view->OnFieldOrder();
    EXPECT_EQ(view->m_nMode, MODE_FIELD_ORDER);
    Send(UM_ASSIGNORDER, 0, 2);
    EXPECT_EQ(view->m_attrList.m_arrOrder.front(), 2);
    // The start position is held within 1..count and returned as used: with two fields 50 becomes
    // 2, and -4 becomes 1.
    EXPECT_EQ(Send(UM_SETORDERSTART, 0, 50), 2); // clamped to the count
    EXPECT_EQ(Send(UM_SETORDERSTART, 0, -4), 1);
    // A WPARAM of 0 cancels the task. The order goes back to {1, 2} although field 2 had already
    // been moved to the front, and the view returns to its former mode along with that mode's
    // value, 1.
    Send(UM_ENDFIELDORDER, 0);
    EXPECT_EQ(view->m_attrList.m_arrOrder, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(view->m_nModeValue, 1);
}

TEST_F(FieldCommandsTest, SplitMakesRowMajorPiecesAllSelected) {
    AddField({100, 100, 300, 200});
    view->m_records.SetCell(0, 1, "keep");
    view->m_dwaSelection = {1};
    // A divider on the left edge and a doubled one make no empty piece.
    ASSERT_EQ(view->SplitFieldAlong({100, 200, 200}, {150}), 1);
    EXPECT_EQ(view->m_attrList.GetCount(), 4);
    EXPECT_EQ(view->m_dwaSelection, (std::vector<DWORD>{1, 2, 3, 4}));
    EXPECT_EQ(FindFieldByNumber(1, view->m_tmpl)->rcField.right, 200);
    EXPECT_EQ(FindFieldByNumber(2, view->m_tmpl)->rcField.left, 200); // top right
    EXPECT_EQ(FindFieldByNumber(3, view->m_tmpl)->rcField.top, 150);  // bottom left
    EXPECT_EQ(Rec(4).nSplitKind, 2);
    // Columns and rows count from 0, and pieces are numbered left to right, then down, so piece 4
    // is column 1, row 1.
    EXPECT_EQ(Rec(4).nSplitCol, 1);
    EXPECT_EQ(Rec(4).nSplitRow, 1);
    // One box for the whole split, not one for each piece.
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(view->m_records.GetCell(0, 1).value_or(""), "keep");
}

TEST_F(FieldCommandsTest, SplitStopsAtNineHundredNinetyNineFields) {
    for (int i = 0; i < 998; ++i)
        AddField({0, 0, 300, 300});
    view->m_dwaSelection = {1};
    // Two dividers inside 0..300 make three pieces. The field itself becomes the first, so the
    // split adds two: 998 + 2 = 1000, one over the limit. It is refused as a whole; had it placed
    // even one piece, the single divider below would no longer fit.
    EXPECT_EQ(view->SplitFieldAlong({100, 200}, {}), 0);
    EXPECT_EQ(boxes.last(), QStringLiteral("作成できるフィールドは999個までです"));
    // One divider adds one field and reaches 999 exactly, which is still allowed.
    EXPECT_EQ(view->SplitFieldAlong({100}, {}), 1);
    EXPECT_EQ(view->m_attrList.GetCount(), 999);
}

TEST_F(FieldCommandsTest, CancelledSplitChangesNothingAndEndsInFieldCreation) {
    AddField({100, 100, 300, 200});
    view->m_dwaSelection = {1};
    view->SetMode(MODE_FIELD_CREATE, 1);
    view->OnFieldSplit();
    // The view stays busy from the start of the split until UM_ENDSPLIT arrives, whichever way the
    // split ends.
    EXPECT_EQ(view->m_nBusy, BUSY_SPLIT);
    Send(UM_ENDSPLIT, 0);
    EXPECT_EQ(view->m_attrList.GetCount(), 1);
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(view->m_nBusy, BUSY_NONE);
}

} // namespace

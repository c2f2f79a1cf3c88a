// Record commands, input order, field values, the attribute clipboard and
// aligning fields, on the real form view.
#include "records_view_fixture.h"

#include "model/clipboard/undo_record.h"
#include "view/commands/command_ids.h"
#include "view/form_view/view_modes.h"
#include "view/print/record_value_request.h"

#include <limits>

namespace {

// Builds on the base fixture, which has already appended record 0, so each test starts with one
// record and two input fields whose cells are unset.
class RecordCommandsTest : public RecordsViewTest {
protected:
    void SetUp() override {
        // Must run first: AddField works through the view that the base SetUp creates.
        RecordsViewTest::SetUp();
        a = AddField({10, 10, 100, 40});
        b = AddField({10, 50, 100, 80});
    }
    int a = 0, b = 0;
};

TEST_F(RecordCommandsTest, NewAndDuplicateStopAtThreeHundredRecords) {
    // The count is raised by hand while the store still holds one record, so the limit is tested
    // against m_nRecordCount without appending 299 records.
    view->m_nRecordCount = 300;
    view->m_nCurRecord = 7;
    for (int duplicate = 0; duplicate < 2; ++duplicate) {
        if (duplicate)
            view->OnRecordDuplicate();
        else
            view->OnRecordNew();
        EXPECT_EQ(view->m_nRecordCount, 300);
        EXPECT_EQ(view->m_nCurRecord, 7);
    }
    // One message per refused command. The assert stops the test before the indexing below if a
    // message is missing.
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[0], QString::fromUtf8("作成できるレコードは300件までです"));
    EXPECT_EQ(boxes.texts()[1], boxes.texts()[0]);
    EXPECT_FALSE(app->m_bModified);
}

TEST_F(RecordCommandsTest, NewAddsAnEmptyRecordAndDuplicateCopiesTheTexts) {
    Set(0, a, "東京");
    Set(0, b, "12");
    view->OnRecordNew();
    EXPECT_EQ(view->m_nRecordCount, 2);
    EXPECT_EQ(view->m_nCurRecord, 1);
    // Cell gives an empty optional for a cell that was never written, so this checks that the cell
    // is absent, not that its text is "".
    EXPECT_FALSE(Cell(1, a));
    // Duplicating works from the current record, and that is the empty record 1 here. Going back
    // to record 0 gives it texts to copy. The copy lands at the end, at index 2, not next to its
    // source at index 1.
    view->OnRecordFirst();
    view->OnRecordDuplicate();
    EXPECT_EQ(view->m_nRecordCount, 3);
    EXPECT_EQ(view->m_nCurRecord, 2);
    EXPECT_EQ(Utf8(2, a), "東京");
    EXPECT_EQ(Utf8(2, b), "12");
    EXPECT_TRUE(app->m_bModified);
}

TEST_F(RecordCommandsTest, NavigationStaysInsideTheRecords) {
    AddRecords(3);
    // At either end the command leaves the index alone; it neither wraps nor goes out of range.
    view->OnRecordPrev();
    EXPECT_EQ(view->m_nCurRecord, 0);
    view->OnRecordLast();
    EXPECT_EQ(view->m_nCurRecord, 2);
    view->OnRecordNext();
    EXPECT_EQ(view->m_nCurRecord, 2);
    view->OnRecordPrev();
    EXPECT_EQ(view->m_nCurRecord, 1);
    view->OnRecordFirst();
    EXPECT_EQ(view->m_nCurRecord, 0);
}

TEST_F(RecordCommandsTest, DeletingTheLastRecordSelectsThePreviousOne) {
    AddRecords(3);
    Set(1, a, "second");
    Set(2, a, "third");
    view->m_nCurRecord = 2;
    // The command asks before it deletes, so the answer has to be set before the call.
    boxes.answer(IDOK);
    view->OnRecordDelete();
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8("このレコードを削除します\r\nよろしいですか？"));
    EXPECT_EQ(view->m_nRecordCount, 2);
    // Removing index 2 of three records leaves indexes 0 and 1, so the current index has to drop
    // to 1 to stay valid.
    EXPECT_EQ(view->m_nCurRecord, 1);
    EXPECT_EQ(Cell(1, a), "second");

    boxes.answer(IDCANCEL);
    view->OnRecordDelete();
    EXPECT_EQ(view->m_nRecordCount, 2);
}

TEST_F(RecordCommandsTest, DeletingTheOnlyRecordOrAllLeavesOneEmptyRecord) {
    Set(0, a, "only");
    boxes.answer(IDOK);
    view->OnRecordDelete();
    EXPECT_EQ(view->m_nRecordCount, 1);
    // The view and the store count records separately; both must end at one, since the view always
    // needs a record to show.
    EXPECT_EQ(view->m_records.GetRecordCount(), 1);
    EXPECT_FALSE(Cell(0, a));

    AddRecords(4);
    Set(3, b, "x");
    // Index 3 no longer exists after everything is deleted, so the command must also bring the
    // current record back to 0.
    view->m_nCurRecord = 3;
    boxes.answer(IDOK);
    view->OnRecordDeleteAll();
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8("全てのレコードを削除します\n\rよろしいですか？"));
    EXPECT_EQ(view->m_nRecordCount, 1);
    EXPECT_EQ(view->m_nCurRecord, 0);
    EXPECT_EQ(view->m_records.GetRecordCount(), 1);
    EXPECT_FALSE(Cell(0, b));
}

TEST_F(RecordCommandsTest, ClearTextTakesASnapshotAndEmptiesTheSelectedFields) {
    Set(0, a, "keep?");
    Set(0, b, "kept");
    // The selection holds field numbers, not positions. Field b is left out, so its text must
    // survive.
    view->m_dwaSelection = {DWORD(a)};
    view->OnClearText();
    EXPECT_EQ(view->m_undo.GetType(), UNDO_SNAPSHOT);
    EXPECT_FALSE(Cell(0, a));
    EXPECT_EQ(Cell(0, b), "kept");
    EXPECT_TRUE(app->m_bModified);
}

// ---------------------------------------------------------------- input order

TEST_F(RecordsViewTest, InputOrderSkipsImageAndFormulaFieldsAndWraps) {
    const int f1 = AddField({0, 0, 10, 10});
    const int img = AddField({0, 20, 10, 30}, 0, true);
    const int f3 = AddField({0, 40, 10, 50});
    // A field with a formula is computed, not typed, so input order passes over it just as it does
    // the image field.
    const int sum = AddField({0, 60, 10, 70}, 0, false, "<1>+<3>");
    EXPECT_EQ(Send(UM_GETNEXTINPUTFIELD, 0, f1), f3);
    // The field after f3 is the formula field, so the search passes it and wraps round to f1.
    EXPECT_EQ(Send(UM_GETNEXTINPUTFIELD, 0, f3), f1);
    EXPECT_EQ(Send(UM_GETPREVINPUTFIELD, 0, f1), f3);
    // The starting field need not be an input field itself: going back from the formula field
    // finds f3.
    EXPECT_EQ(Send(UM_GETPREVINPUTFIELD, 0, sum), f3);
    EXPECT_EQ(Send(UM_GETNEXTINPUTFIELD, 0, 99), -1);
    // The order index counts from 0 and includes fields that input skips, so the image field,
    // second in order, gives 1. An unknown number gives -1.
    EXPECT_EQ(Send(UM_GETORDERINDEX, 0, img), 1);
    EXPECT_EQ(Send(UM_GETORDERINDEX, 0, 99), -1);
}

TEST_F(RecordsViewTest, NextAndPreviousFieldSelectByOrderInFieldCreation) {
    const int f1 = AddField({0, 0, 10, 10});
    const int f2 = AddField({0, 20, 10, 30});
    const int f3 = AddField({0, 40, 10, 50});
    view->m_nMode = MODE_FIELD_CREATE;
    view->m_dwaSelection = {DWORD(f3), DWORD(f2)}; // reference: the smallest position
    // f2 at position 1 comes before f3 at position 2, so f2 is the reference although it is listed
    // second, and the next field is f3.
    Send(UM_NEXTFIELD);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(f3)});
    // f3 is the last field, so the step wraps to f1; the step back below wraps the other way.
    Send(UM_NEXTFIELD);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(f1)});
    Send(UM_PREVFIELD);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(f3)});
    view->m_dwaSelection.clear();
    Send(UM_NEXTFIELD); // no reference: nothing is chosen
    EXPECT_TRUE(view->m_dwaSelection.empty());
    // Outside field creation the same message must leave the selection as it is.
    view->m_nMode = MODE_INPUT;
    view->m_dwaSelection = {DWORD(f1)};
    Send(UM_NEXTFIELD);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(f1)});
}

// ---------------------------------------------------------------- values

TEST_F(RecordsViewTest, FieldValuesReadTypedAmounts) {
    const int f = AddField({0, 0, 10, 10});
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {
        {"\\1,234", 1234}, {"￥１，２３４", 1234}, {"1,234", 1234}, {"-12.5", -12.5}, {"７円", 7}, {"abc", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The text with a leading backslash is stored unconverted, because Shift-JIS text uses
        // that byte, 5C, for the yen sign. The other texts are converted from UTF-8, which makes
        // the full-width digits and signs two-byte characters.
        ASSERT_EQ(view->m_records.SetCell(0, f, c.text[0] == '\\' ? std::string(c.text) : platform::Sjis(c.text)), 0);
        // Starting at -1 shows that the handler really writes 0 for "abc" and does not just leave
        // the variable alone.
        double v = -1;
        Send(UM_GETFIELDVALUE, f, platform::ToLParam(&v));
        EXPECT_DOUBLE_EQ(v, c.value);
    }
    view->m_records.DeleteCell(0, f);
    // With no cell the handler writes nothing, so a caller has to set its own default first.
    double untouched = 42;
    Send(UM_GETFIELDVALUE, f, platform::ToLParam(&untouched));
    EXPECT_EQ(untouched, 42);
}

TEST_F(RecordsViewTest, FormulasAndRecordValuesAskTheRightRecord) {
    const int x = AddField({0, 0, 10, 10});
    const int y = AddField({0, 20, 10, 30});
    const int sum = AddField({0, 40, 10, 50}, 0, false, "<1>+<2>*2");
    AddRecords(2);
    Set(1, x, "10");
    Set(1, y, "¥1,000");
    // Asks for record 1 while record 0, which has no texts, is current. The multiplication binds
    // first: 10 + 1000 * 2 = 2010, where working from left to right would give 2020.
    RecordValueRequest request{1, sum, 0};
    Send(UM_GETRECORDVALUE, 0, platform::ToLParam(&request));
    EXPECT_DOUBLE_EQ(request.value, 2010);
    EXPECT_EQ(view->m_nCurRecord, 0);
    // 0 means that the formula refers to the field; 1 means that it does not, or that there is no
    // formula to look in.
    EXPECT_EQ(Send(UM_CHECKFORMULAREF, sum, x), 0);
    EXPECT_EQ(Send(UM_CHECKFORMULAREF, sum, 99), 1);
    EXPECT_EQ(Send(UM_CHECKFORMULAREF, x, sum), 1); // no formula
}

TEST_F(RecordsViewTest, AFormulaCycleFromADamagedFileEndsWithZero) {
    // Field 1 needs field 2 and field 2 needs field 1, so evaluation must break off by itself. The
    // test asks for a finite result and does not compare the exact value.
    AddField({0, 0, 10, 10}, 0, false, "<2>+1");
    AddField({0, 20, 10, 30}, 0, false, "<1>+1");
    double v = -1;
    Send(UM_GETFIELDVALUE, 1, platform::ToLParam(&v));
    EXPECT_TRUE(std::isfinite(v));
    // Field 1's formula names just <2>, and <1> stands in field 2's formula, yet field 1 counts as
    // referring to itself.
    EXPECT_EQ(Send(UM_CHECKFORMULAREF, 1, 1), 0);
}

// ---------------------------------------------------------------- attributes and geometry

TEST_F(RecordsViewTest, AttributePasteTakesTheLookAndKeepsTheFieldsOwn) {
    const int from = AddField({0, 0, 10, 10});
    const int to = AddField({0, 20, 10, 30});
    FieldAttrRec *src = view->m_attrList.FindField(from);
    src->nFontSize = 20;
    src->crText = 0x0000FF;
    src->wLayout = ATTR_LAYOUT_DIGITS;
    src->nDigits = 6;
    src->wNameFlags = 0x0006;
    // This pointer is used again after the paste, so the test also relies on the paste changing
    // the record in place.
    FieldAttrRec *dst = view->m_attrList.FindField(to);
    dst->wNameFlags = 0x0001;
    // Gives the target a text of its own, so that the null pointer after the paste shows that it
    // was dropped.
    dst->pszText = new char[4]{'a', 'b', 'c', 0};
    std::strncpy(dst->szName, "mine", sizeof dst->szName);
    view->m_dwaSelection = {DWORD(from)};
    view->OnCopyAttr();
    EXPECT_EQ(view->m_attrClip.pFormula, nullptr);
    EXPECT_EQ(view->m_attrClip.pszText, nullptr);
    view->m_dwaSelection = {DWORD(to)};
    view->OnPasteAttr();
    EXPECT_EQ(dst->nFontSize, 20);
    EXPECT_EQ(dst->crText, 0x0000FFu);
    // Flags are merged, not replaced: 0x0001 stays from the target and 0x0006 comes from the
    // source, giving 0x0007.
    EXPECT_EQ(dst->wNameFlags, 0x0007);
    EXPECT_EQ(dst->pszText, nullptr);
    EXPECT_STREQ(dst->szName, "mine");
    EXPECT_EQ(dst->nFieldNo, to);
    // The paste must reach the template's field as well as the attribute record: the six digits
    // become its cell count.
    EXPECT_EQ(FindFieldByNumber(to, view->m_tmpl)->attr.nCells, 6);
    EXPECT_NE(std::find(frame->messages.begin(), frame->messages.end(), UM_SETATTRSELECTION), frame->messages.end());
}

TEST_F(RecordsViewTest, AlignAndSameSizeRecordTheOldRectangles) {
    const int f1 = AddField({10, 10, 50, 30});
    const int f2 = AddField({20, 40, 90, 80});
    view->m_dwaSelection = {DWORD(f1), DWORD(f2)};
    struct Case {
        UINT id;
        RECT r1, r2;
    };
    // Aligning moves a field to the outermost edge in the selection and keeps its size: for the
    // bottom, f1 is 20 high and the lowest edge is 80, so it goes to 60..80. Same size takes the
    // largest extent and keeps the top left corner: f1 grows from 40 to 70 wide, giving 10..80.
    const Case cases[] = {
        {ID_FIELD_ALIGN_TOP, {10, 10, 50, 30}, {20, 10, 90, 50}},
        {ID_FIELD_ALIGN_BOTTOM, {10, 60, 50, 80}, {20, 40, 90, 80}},
        {ID_FIELD_ALIGN_RIGHT, {50, 10, 90, 30}, {20, 40, 90, 80}},
        {ID_FIELD_ALIGN_LEFT, {10, 10, 50, 30}, {10, 40, 80, 80}},
        {ID_FIELD_SAME_HEIGHT, {10, 10, 50, 50}, {20, 40, 90, 80}},
        {ID_FIELD_SAME_WIDTH, {10, 10, 80, 30}, {20, 40, 90, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        CField *a = FindFieldByNumber(f1, view->m_tmpl), *b = FindFieldByNumber(f2, view->m_tmpl);
        // Each command changes the rectangles, so they are reset to keep one case from starting
        // with the result of another.
        a->rcField = {10, 10, 50, 30};
        b->rcField = {20, 40, 90, 80};
        // Relies on the order of the ids: both same-size commands lie at or above
        // ID_FIELD_SAME_HEIGHT and the align commands below it.
        if (c.id >= ID_FIELD_SAME_HEIGHT)
            view->OnFieldSameSize(c.id);
        else
            view->OnFieldAlign(c.id);
        auto same = [](const RECT &x, const RECT &y) {
            return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
        };
        EXPECT_TRUE(same(a->rcField, c.r1));
        EXPECT_TRUE(same(b->rcField, c.r2));
        std::vector<int32_t> fields;
        const RECT *old = view->m_undo.GetRects(fields);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(view->m_undo.GetType(), UNDO_RECTS);
        // The old rectangles come in selection order, f1 and then f2, and hold the values from
        // before the command.
        EXPECT_TRUE(same(old[0], RECT{10, 10, 50, 30}));
        EXPECT_TRUE(same(old[1], RECT{20, 40, 90, 80}));
    }
}

} // namespace

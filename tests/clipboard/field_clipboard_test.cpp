// The field clipboard: what a copy holds, where a paste lands, the 999-field
// limit, formulas and values that travel with the fields.
#include "model/clipboard/field_clipboard.h"
#include "model/analysis/auto_field.h"
#include "model/attr/formula.h"
#include "model/template/template_access.h"
#include "platform/sjis.h"
#include "support/test_form_window.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Serves both as the default view and, through its right and bottom, as the image size that Paste
// passes on; left and top must stay 0 for those two to equal width and height.
constexpr RECT kWholeImage{0, 0, 5000, 7000};

// An unknown number gives a rectangle of -1s, which none of the expected positions match, so a
// missing field fails the check instead of crashing the test.
RECT RectOf(const TestFormWindow &form, int number) {
    const CField *f = FindFieldByNumber(number, form.tmpl);
    return f ? f->rcField : RECT{-1, -1, -1, -1};
}

// An empty result means either that the number is not in the list or that the field has no
// formula, so expecting "" does not prove that the field exists.
std::string FormulaOf(const CFieldAttrList &list, int number) {
    const FieldAttrRec *rec = list.FindField(number);
    std::string text;
    if (rec && rec->pFormula)
        rec->pFormula->Format(text);
    return text;
}

// The field must exist, as the record is used unchecked, and must not have a formula yet, because
// the pointer is simply overwritten.
void SetFormula(TestFormWindow &form, int number, const char *text) {
    FieldAttrRec *rec = form.list.FindField(number);
    rec->pFormula = new CFormula;
    rec->pFormula->Parse(number, text);
}

// A form with n fields in a row, 100 px wide, from (100, 100).
void AddRow(TestFormWindow &form, int n) {
    // The pitch of 120 leaves gaps of 20 px: field 1 spans 100 to 200, field 2 spans 220 to 320.
    for (int i = 0; i < n; ++i)
        form.AddField(RECT{100 + 120 * i, 100, 200 + 120 * i, 150});
}

// Cuts the field into n strips of equal whole-pixel width, each ending one pixel before the next:
// a field from 100 to 400 with n = 3 gets 100-199, 200-299 and 300-399. A remainder of the
// division stays uncovered at the right, and n must not be 0. The flag and the count are set along
// with the strips, so that all three agree.
void AddCells(CField *field, int n) {
    const RECT &r = field->rcField;
    const LONG w = (r.right - r.left) / n;
    for (int i = 0; i < n; ++i)
        create_outline(&field->pCells)->rc = RECT{r.left + w * i, r.top, r.left + w * (i + 1) - 1, r.bottom};
    field->wFlags |= FLD_DIGIT_BOXES;
    field->attr.nCells = int16_t(n);
}

// Copy fills the one clipboard from the source form, and Paste puts its contents into whichever
// form the test names, often the source itself. The clipboard lives for the whole test and
// remembers where it last pasted, so the result of a paste depends on the pastes since the last
// copy.
class FieldClipboardTest : public ::testing::Test {
protected:
    // The failure counter is set through a free function and would outlive the fixture. Switching
    // it off with -1 here also covers a test that an ASSERT ended early, so the next test does not
    // run out of memory.
    void TearDown() override { SetFieldClipboardAllocFailsAfterForTest(-1); }

    // Copies the fields of the source's current record 0.
    void Copy(const std::vector<int32_t> &selection, int record = 0) {
        // ASSERT needs a function returning void and leaves only this helper when it fails; the
        // calling test then runs on with the failure recorded.
        ASSERT_EQ(clip.CopyFields(selection, source.tmpl, source.list, source.store, record), 1);
    }
    // Passes on the clipboard's own result: 1 when the paste ran through, even with nothing to
    // paste, and 0 when the field limit or lack of memory cut it short. The default of 300 dpi
    // makes one step 59 px.
    int Paste(TestFormWindow &target, const RECT &visible = kWholeImage, int dpi = 300, int record = 0) {
        return clip.PasteFields(out, target.tmpl, target.list, target.store, kWholeImage.right,
                                kWholeImage.bottom, dpi, visible, record);
    }

    testsupport::MessageBoxRecorder boxes;
    TestFormWindow source;
    CFieldClipboard clip;
    // Numbers of the fields the last paste created, in pasting order. A paste that creates none
    // empties it.
    std::vector<int32_t> out;
};

TEST_F(FieldClipboardTest, EachPasteLandsFiveMillimetresOn) {
    struct Case {
        int dpi;
        LONG step;
    };
    // Five millimetres are dpi * 5 / 25.4 pixels with the fraction cut off: 400 dpi gives 78.74
    // and so a step of 78, not 79.
    for (const Case c : {Case{200, 39}, Case{300, 59}, Case{400, 78}, Case{600, 118}}) {
        SCOPED_TRACE(c.dpi);
        TestFormWindow form;
        form.AddField(RECT{100, 100, 200, 150});
        // The clipboard is shared by all cases, so this copy must also restart the offset;
        // otherwise the first paste of a case would continue from the previous one.
        ASSERT_EQ(clip.CopyFields({1}, form.tmpl, form.list, form.store, 0), 1);
        for (int n = 1; n <= 2; ++n) {
            ASSERT_EQ(clip.PasteFields(out, form.tmpl, form.list, form.store, 5000, 7000, c.dpi, kWholeImage, 0), 1);
            ASSERT_EQ(out, std::vector<int32_t>{1 + n});
            const RECT r = RectOf(form, 1 + n);
            // The offset grows by whole truncated steps: at 400 dpi the second paste lands at 100
            // + 2 * 78 = 256, although ten millimetres would be 157 px.
            EXPECT_EQ(r.left, 100 + n * c.step);
            EXPECT_EQ(r.top, 100 + n * c.step);
            EXPECT_EQ(r.right - r.left, 100);
        }
    }
}

TEST_F(FieldClipboardTest, GroupNearTheBottomPastesUpwardUntilItWouldLeaveTheTop) {
    source.AddField(RECT{100, 300, 200, 960});
    Copy({1});
    const RECT visible{0, 0, 2000, 1000};
    // One step down would put the bottom at 960 + 59 = 1019, below the view's 1000, so the group
    // climbs from 300 by 59 each time. After 5 the next step up would be -54, so the direction
    // turns and the sixth paste is back at 64.
    const LONG tops[] = {241, 182, 123, 64, 5, 64};
    for (LONG top : tops) {
        ASSERT_EQ(Paste(source, visible), 1);
        EXPECT_EQ(RectOf(source, out[0]).top, top);
        // In this form out[0] - 1 is the number of pastes so far. The left edge gains 59 on each
        // of them, which shows that the horizontal direction does not turn with the vertical one.
        EXPECT_EQ(RectOf(source, out[0]).left, 100 + 59 * (out[0] - 1)); // still to the right
    }
}

TEST_F(FieldClipboardTest, GroupNearTheRightEdgePastesLeftward) {
    source.AddField(RECT{1900, 100, 1980, 150});
    Copy({1});
    Paste(source, RECT{0, 0, 2000, 3000});
    // A step to the right would end at 1980 + 59 = 2039, past the view's 2000, so the left edge
    // goes back to 1900 - 59 while the top still moves down.
    EXPECT_EQ(RectOf(source, 2).left, 1841);
    EXPECT_EQ(RectOf(source, 2).top, 159);
}

TEST_F(FieldClipboardTest, GroupOutOfViewIsPlacedAtTheViewsCorner) {
    AddRow(source, 2);
    Copy({1, 2});
    const RECT visible{3000, 4000, 4000, 5000};
    Paste(source, visible);
    // The group moves as one block: its top left corner goes to the view's corner, and the second
    // field keeps its distance of 120 px from the first.
    EXPECT_EQ(RectOf(source, 3).left, 3000);
    EXPECT_EQ(RectOf(source, 3).top, 4000);
    EXPECT_EQ(RectOf(source, 4).left, 3120);
    EXPECT_EQ(clip.m_bPasteDown, 1);
    EXPECT_EQ(clip.m_bPasteRight, 1);
    // The next paste goes right and down again.
    Paste(source, visible);
    // The step counts from the new place, 3000 + 59, and not from where the fields were copied.
    EXPECT_EQ(RectOf(source, 5).left, 3059);
    EXPECT_EQ(RectOf(source, 5).top, 4059);
}

TEST_F(FieldClipboardTest, RehomedGroupIsPulledBackInsideTheImage) {
    struct Case {
        const char *what;
        RECT field, visible, expected;
    };
    // The last usable pixel is size - 1. In the first case a field 100 px wide placed at 4950
    // would end at 5050, so it is pulled back to 4899-4999. In the second, pulling a width of 5990
    // back would give a left edge of 4999 - 5990 = -991, which is raised to 0; the size is kept,
    // so the right edge stays outside the image.
    const Case cases[] = {
        // The view reaches past the image's right and bottom edges.
        {"view past the edges", {100, 100, 200, 150}, {4950, 6980, 6000, 8000}, {4899, 6949, 4999, 6999}},
        // A group wider and taller than the image starts at 0, never before.
        {"group larger than the image", {10, 10, 6000, 9000}, {500, 500, 1500, 1500}, {0, 0, 5990, 8990}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestFormWindow form;
        form.AddField(c.field);
        ASSERT_EQ(clip.CopyFields({1}, form.tmpl, form.list, form.store, 0), 1);
        Paste(form, c.visible);
        const RECT r = RectOf(form, 2);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(FieldClipboardTest, DigitBoxCellsMoveWithThePastedField) {
    source.AddField(RECT{100, 100, 400, 150});
    AddCells(FindFieldByNumber(1, source.tmpl), 3);
    Copy({1});

    // Packs each cell's distance from its field's corner into one number, x + y * 10000, which is
    // unambiguous while the cells stay within a few hundred pixels. A cell left behind stands out:
    // the second one, still at (200, 100) under a field moved to (159, 159), gives 41 - 590000.
    auto cellOffsets = [&](int number) {
        const CField *f = FindFieldByNumber(number, source.tmpl);
        std::vector<LONG> offsets;
        for (OutLine *c : OutlineRange(f->pCells))
            offsets.push_back(c->rc.left - f->rcField.left + (c->rc.top - f->rcField.top) * 10000);
        return offsets;
    };
    const std::vector<LONG> original = cellOffsets(1);
    // Without cells the comparisons below would match empty lists and prove nothing.
    ASSERT_EQ(original.size(), 3u);

    Paste(source);                                 // shifted
    EXPECT_EQ(cellOffsets(2), original);
    Paste(source, RECT{3000, 3000, 4000, 4000});   // re-homed
    EXPECT_EQ(RectOf(source, 3).left, 3000);
    EXPECT_EQ(cellOffsets(3), original);
    EXPECT_EQ(FindFieldByNumber(3, source.tmpl)->attr.nCells, 3);
    EXPECT_EQ(cellOffsets(1), original); // the copied field itself stays
    // The offsets would also agree if field and cells of the original had moved together, so one
    // absolute position is checked. The first cell of the chain is reached through pCells->pNext.
    EXPECT_EQ(FindFieldByNumber(1, source.tmpl)->pCells->pNext->rc.left, 100);
}

// Automatic field creation finds a table field by the frame it was cut
// from: a pasted copy must be found where it was pasted, not in its
// original's box, and a field without a frame must not gain one.
TEST_F(FieldClipboardTest, TableFrameMovesWithThePastedField) {
    source.AddField(RECT{200, 200, 300, 240});
    CField *table = FindFieldByNumber(1, source.tmpl);
    table->wFlags |= FLD_TABLE;
    table->rcFrame = RECT{150, 150, 400, 500};
    source.AddField(RECT{600, 100, 700, 150});
    Copy({1, 2});

    Paste(source);
    EXPECT_EQ(FindFieldByNumber(3, source.tmpl)->rcFrame, (RECT{209, 209, 459, 559}));
    EXPECT_EQ(FindFieldByNumber(4, source.tmpl)->rcFrame, RECT{});

    Paste(source, RECT{3000, 3000, 4000, 4000}); // re-homed
    const CField *pasted = FindFieldByNumber(5, source.tmpl);
    EXPECT_EQ(pasted->rcField.left, 3000);
    // The group's corner is (200, 100), its left edge from the table and its top from the other
    // field. Moving it to (3000, 3000) puts the table at (3000, 3100), and the frame keeps its
    // lead of 50 px on both axes.
    EXPECT_EQ(pasted->rcFrame, (RECT{2950, 3050, 3200, 3400}));
    EXPECT_EQ(FindFieldByNumber(6, source.tmpl)->rcFrame, RECT{});
    CField *found = nullptr;
    int16_t index = -1;
    // The box searched for is the pasted frame grown by 10 px on each side, far from the frames of
    // the original and the first copy.
    EXPECT_EQ(FindCellField(&source.tmpl, RECT{2940, 3040, 3210, 3410}, &found, &index), 1);
    EXPECT_EQ(found, pasted);
    EXPECT_EQ(table->rcFrame, (RECT{150, 150, 400, 500})); // the copied field stays
}

TEST_F(FieldClipboardTest, CopyHoldsTheFieldsInInputOrderUnderTemporaryNumbers) {
    AddRow(source, 3);
    // The order differs from both the field numbers and the selection. Field 3 comes before field
    // 1 in it, so 3 is held as 1001 and 1 as 1002.
    source.list.m_arrOrder = {3, 1, 2};
    Copy({1, 3});
    ASSERT_EQ(clip.m_fields.GetCount(), 2);
    EXPECT_EQ(clip.m_tmpl.nFieldCount, 2);
    EXPECT_EQ(clip.m_fields.GetAt(0)->nFieldNo, 1001);
    // The attribute list and the template of the clipboard must use the same temporary numbers.
    // Starting at 1001 keeps them apart from form fields, which end at 999.
    EXPECT_EQ(FindFieldByNumber(1001, clip.m_tmpl)->rcField.left, RectOf(source, 3).left);
    EXPECT_EQ(FindFieldByNumber(1002, clip.m_tmpl)->rcField.left, RectOf(source, 1).left);
    EXPECT_EQ(clip.m_bHasContent, 1);
}

TEST_F(FieldClipboardTest, FormulaBetweenCopiedFieldsFollowsThem) {
    AddRow(source, 5);
    SetFormula(source, 3, "<2>+<5>");
    Copy({3, 2});
    // Only references to fields copied along are rewritten: <2> is held as 1001, while <5> was not
    // selected and keeps its number.
    EXPECT_EQ(FormulaOf(clip.m_fields, 1002), "<1001>+<5>");

    TestFormWindow target;
    AddRow(target, 10);
    ASSERT_EQ(Paste(target), 1);
    EXPECT_EQ(out, (std::vector<int32_t>{11, 12}));
    // Temporary numbers turn into the new ones, 1001 into 11, and <5> now means the target's own
    // field 5. The formula's owner has to follow as well.
    EXPECT_EQ(FormulaOf(target.list, 12), "<11>+<5>");
    EXPECT_EQ(target.list.FindField(12)->pFormula->m_nOwner, 12);
    EXPECT_EQ(FormulaOf(target.list, 11), "");
}

TEST_F(FieldClipboardTest, PastedFieldsTakeDefaultNamesAndKeepTheRest) {
    source.AddField(RECT{100, 100, 200, 150}, [](FieldAttrRec &rec) {
        CopyFixedName(rec.szName, kFieldNameSize, platform::Sjis("品名"));
        rec.nAlignH = 2;
        rec.crText = RGB(200, 0, 0);
        rec.nCommaMode = 1;
        SetFieldAttrText(rec, "joined");
    }, "ＭＳ 明朝", 14);
    Copy({1});
    EXPECT_EQ(std::string(clip.m_fields.GetAt(0)->szName), platform::Sjis("品名"));

    TestFormWindow target;
    AddRow(target, 10);
    Paste(target);
    const FieldAttrRec *pasted = target.list.FindField(11);
    const FieldAttrRec *original = source.list.FindField(1);
    ASSERT_NE(pasted, nullptr);
    // The name is made from the new number, although the clipboard still holds the copied one.
    EXPECT_STREQ(pasted->szName, "f11");
    EXPECT_EQ(pasted->nAlignH, 2);
    EXPECT_EQ(pasted->crText, RGB(200, 0, 0));
    EXPECT_EQ(pasted->nCommaMode, 1);
    EXPECT_EQ(pasted->nFontSize, 14);
    EXPECT_STREQ(pasted->lfFont.lfFaceName, original->lfFont.lfFaceName);
    ASSERT_NE(pasted->pszText, nullptr);
    // Equal text at a different address: each record needs a buffer of its own.
    EXPECT_NE(pasted->pszText, original->pszText);
    EXPECT_STREQ(pasted->pszText, "joined");
    EXPECT_EQ(pasted->pField, FindFieldByNumber(11, target.tmpl));
    EXPECT_EQ(target.list.m_arrOrder.back(), 11);
}

TEST_F(FieldClipboardTest, ValuesOfTheCurrentRecordTravelWithTheFields) {
    AddRow(source, 3);
    source.SetValue(1, 1, "一番");
    source.SetValue(1, 3, "三番");
    // Field 2 has a value only in a record that is not copied, so it must arrive without a cell
    // rather than with this text.
    source.SetValue(0, 2, "other record");
    Copy({1, 2, 3}, 1);

    TestFormWindow target;
    target.SetValue(2, 50, "kept");
    Paste(target, kWholeImage, 300, 2);
    ASSERT_EQ(out, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(target.store.GetCell(2, 1), platform::Sjis("一番"));
    EXPECT_EQ(target.store.GetCell(2, 2), std::nullopt);
    EXPECT_EQ(target.store.GetCell(2, 3), platform::Sjis("三番"));
    EXPECT_EQ(target.store.GetCell(0, 1), std::nullopt);
    EXPECT_EQ(target.store.GetCell(2, 50), std::string("kept"));
}

TEST_F(FieldClipboardTest, HeldCopiesOutliveTheirSource) {
    auto form = std::make_unique<TestFormWindow>();
    form->AddField(RECT{100, 100, 200, 150}, [](FieldAttrRec &rec) { SetFieldAttrText(rec, "text"); });
    form->SetValue(0, 1, "value");
    FieldAttrRec *rec = form->list.FindField(1);
    rec->pFormula = new CFormula;
    rec->pFormula->Parse(1, "<4>*2");
    ASSERT_EQ(clip.CopyFields({1}, form->tmpl, form->list, form->store, 0), 1);
    // From here on, a pointer that the clipboard had kept into the source form would dangle.
    form.reset();

    TestFormWindow target;
    AddRow(target, 4);
    target.store.AppendRecord();
    Paste(target);
    EXPECT_EQ(out, std::vector<int32_t>{5});
    EXPECT_STREQ(target.list.FindField(5)->pszText, "text");
    // Field 4 was not copied, so the reference keeps its number and now names the last of the
    // target's four fields.
    EXPECT_EQ(FormulaOf(target.list, 5), "<4>*2");
    EXPECT_EQ(target.store.GetCell(0, 5), std::string("value"));
}

TEST_F(FieldClipboardTest, LimitStopsThePasteAt999) {
    AddRow(source, 3);
    SetFormula(source, 1, "<2>+<3>*<9>");
    source.SetValue(0, 1, "first");
    Copy({1, 2, 3});

    TestFormWindow target;
    target.store.AppendRecord();
    // Leaves room for exactly one of the three held fields.
    for (int i = 0; i < 998; ++i)
        target.AddField(RECT{0, 0, 10, 10});
    EXPECT_EQ(Paste(target), 0);
    EXPECT_EQ(out, std::vector<int32_t>{999});
    EXPECT_EQ(target.tmpl.nFieldCount, 999);
    EXPECT_EQ(target.list.GetCount(), 999);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8("作成できるフィールドは999個までです")});
    EXPECT_EQ(target.store.GetCell(0, 999), std::string("first"));

    // The fields that were not pasted are gone from the formula: they read
    // as the number 0, references to the form's own fields stay.
    const CFormula &f = *target.list.FindField(999)->pFormula;
    int zeros = 0, fields = 0;
    for (const FormulaNode &n : f.m_arrNodes) {
        // Each node has a left and a right operand. Counting them by kind keeps the check
        // independent of how the parser arranges the nodes.
        for (auto [kind, ref, number] : {std::tuple{n.nLeftKind, n.nLeftRef, n.dLeft},
                                         std::tuple{n.nRightKind, n.nRightRef, n.dRight}}) {
            zeros += kind == FOPND_NUMBER && number == 0;
            if (kind == FOPND_FIELD) {
                ++fields;
                EXPECT_EQ(ref, 9);
            }
        }
    }
    EXPECT_EQ(zeros, 2);
    EXPECT_EQ(fields, 1);

    // A full form takes nothing.
    boxes.clear();
    EXPECT_EQ(Paste(target), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(target.tmpl.nFieldCount, 999);
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(FieldClipboardTest, OutOfMemoryDuringPasteKeepsWhatWasPastedWhole) {
    AddRow(source, 2);
    SetFormula(source, 1, "<2>+1");
    source.SetValue(0, 1, "kept value");
    Copy({1, 2});

    TestFormWindow target;
    target.store.AppendRecord();
    // Set only after the copy, so that it counts the paste alone: the first field succeeds and the
    // second fails.
    SetFieldClipboardAllocFailsAfterForTest(1);
    EXPECT_EQ(Paste(target), 0);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8("メモリが不足しているためにペーストできません")});
    EXPECT_EQ(out, std::vector<int32_t>{1});
    EXPECT_EQ(target.tmpl.nFieldCount, 1);
    EXPECT_EQ(target.list.GetCount(), 1);
    // Its value and formula were taken before the clipboard was emptied.
    EXPECT_EQ(target.store.GetCell(0, 1), std::string("kept value"));
    // The reference to field 2, which never arrived, is replaced by the number 0.
    EXPECT_EQ(FormulaOf(target.list, 1), "0+1");
    EXPECT_EQ(clip.m_fields.GetCount(), 0);
    EXPECT_EQ(clip.m_tmpl.nFieldCount, 0);

    SetFieldClipboardAllocFailsAfterForTest(-1);
    // With memory available again, the emptied clipboard behaves like one never filled: success
    // and no fields.
    EXPECT_EQ(Paste(target), 1);
    EXPECT_TRUE(out.empty());
}

TEST_F(FieldClipboardTest, OutOfMemoryDuringCopyEmptiesTheClipboard) {
    AddRow(source, 2);
    // The failure comes at the second field, so the checks show that the first one is not left
    // behind as half a copy.
    SetFieldClipboardAllocFailsAfterForTest(1);
    EXPECT_EQ(clip.CopyFields({1, 2}, source.tmpl, source.list, source.store, 0), 0);
    EXPECT_EQ(boxes.last(), QString::fromUtf8("メモリが不足しているためにコピーできません"));
    EXPECT_EQ(clip.m_fields.GetCount(), 0);
    EXPECT_EQ(clip.m_tmpl.nFieldCount, 0);
    EXPECT_EQ(clip.m_tmpl.pFields, nullptr);
}

TEST_F(FieldClipboardTest, DeletedFormFieldsAreFollowedByHeldFormulas) {
    AddRow(source, 5);
    SetFormula(source, 3, "<2>+<5>");
    SetFormula(source, 4, "<1>*<3>");
    Copy({2, 3});
    // Deleting form field 4 moves <5> down to <4>. The temporary 1001 is also greater than 4 but
    // must not be lowered, as it names a held field.
    clip.RenumberFormulas(4);
    EXPECT_EQ(FormulaOf(clip.m_fields, 1002), "<1001>+<4>");

    CFieldClipboard other;
    ASSERT_EQ(other.CopyFields({4}, source.tmpl, source.list, source.store, 0), 1);
    other.RenumberFormulas(1);
    // A reference to the deleted field itself becomes 0, and <3> moves down to <2>.
    EXPECT_EQ(FormulaOf(other.m_fields, 1001), "0*<2>");
}

TEST_F(FieldClipboardTest, NothingIsPastedWithoutACopy) {
    AddRow(source, 2);
    EXPECT_EQ(Paste(source), 1);
    EXPECT_TRUE(out.empty());

    Copy({1});
    clip.Reset();
    // A leftover number shows that the paste clears the output even when it has nothing to add.
    out = {7};
    EXPECT_EQ(Paste(source), 1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(source.tmpl.nFieldCount, 2);
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace

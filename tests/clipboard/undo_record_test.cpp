// The undo record: what each kind of step keeps, the messages it sends its
// window, and the modified flags it puts back.
#include "model/attr/formula.h"
#include "model/clipboard/undo_record.h"
#include "platform/messages.h"
#include "platform/temp_files.h"
#include "support/test_form_window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Compares the four edges exactly. Used through EXPECT_TRUE, a failure reports only false, not
// which edge differed.
bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Stands in for the form view: holds a little form state, restores it from
// the record on the restore messages as the view does, and logs every
// message with the modified flags as they were when it arrived.
class UndoWindow : public platform::MessageTarget {
public:
    // One message as it arrived. modifiedThen is a copy of the flag, not a pointer to it, so it
    // still shows the value at arrival after the record has put the flag back.
    struct Sent {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        BOOL modifiedThen;
    };

    // The record is needed later, in OnMessage: the text and rectangle messages carry no data, so
    // the window has to fetch from the record what it restores.
    explicit UndoWindow(CUndoRecord &record) : m_record(record) {}

    // Logs before the switch, so refused and unknown messages are in the log too, and modifiedThen
    // is read before any restoring starts.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        log.push_back({msg, wParam, lParam, modified});
        switch (msg) {
        case UM_SAVESNAPSHOT:
            // The copy is made while the recording call is still running, so a test may change
            // names straight after it. A refusal leaves the earlier snapshot as it was.
            if (snapshotAnswer)
                snapshot = names;
            return snapshotAnswer;
        case UM_UNDOSNAPSHOT:
            // An answer of 0 leaves names untouched. Replay hands this answer back to its caller
            // and leaves the modified flags alone when it is 0.
            if (restoreAnswer)
                names = snapshot;
            return restoreAnswer;
        case UM_UNDOIMAGE:
            // Swapping instead of copying keeps the replaced image, so the same message sent a
            // second time works as a redo.
            std::swap(image, previousImage);
            return 1;
        case UM_UNDOTEXT: {
            int32_t record = 0, field = 0;
            std::string text;
            // Fills the window's own selection as well, which lets a test check the fields that
            // were selected when the step was recorded.
            m_record.GetTextAction(record, field, text, selection);
            // A step recorded with std::nullopt reads back as empty text, which stands for a cell
            // that did not exist. Erasing it, rather than storing an empty string, leaves the map
            // as it was before the change.
            if (text.empty())
                cells.erase({record, field});
            else
                cells[{record, field}] = text;
            return 1;
        }
        case UM_UNDORECTS: {
            // The array runs parallel to selection: saved[i] belongs to field selection[i]. It is
            // null when the record holds no rectangles, and the loop condition checks that before
            // anything is read.
            const RECT *saved = m_record.GetRects(selection);
            for (size_t i = 0; saved && i < selection.size(); ++i)
                rects[selection[i]] = saved[i];
            return 1;
        }
        default:
            return 0;
        }
    }

    std::vector<Sent> log;
    LRESULT snapshotAnswer = 1;
    LRESULT restoreAnswer = 1; // the snapshot restore's answer: 0 damaged
    BOOL modified = FALSE;
    BOOL imageModified = FALSE;
    // Holds the addresses of this window's own two flags, so a record bound to them can use them
    // only while the window lives.
    ModifiedFlags flags{&modified, &imageModified};

    // The state just after an erase: the changed image is showing and the one before it is held
    // back for the swap.
    std::string image = "erased", previousImage = "original";
    std::map<std::pair<int32_t, int32_t>, std::string> cells;
    std::map<int32_t, RECT> rects;
    std::vector<std::string> names, snapshot;
    std::vector<int32_t> selection;

private:
    CUndoRecord &m_record;
};

// The record and the window refer to each other. undo is declared first so that it is already
// constructed when window's initializer binds a reference to it; SetUp then adds the way back,
// from record to window.
class UndoRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a view there is no one to send to, and a snapshot step already sends while it is
        // being recorded, so both bindings are made before any test body runs.
        undo.m_pView = &window;
        undo.SetModifiedFlags(window.flags);
    }
    // The message numbers alone, in order of arrival, for tests that do not care about the
    // parameters.
    std::vector<UINT> messages() const {
        std::vector<UINT> out;
        for (const auto &s : window.log)
            out.push_back(s.msg);
        return out;
    }

    CUndoRecord undo;
    UndoWindow window{undo};
};

TEST_F(UndoRecordTest, EachTypeSendsItsRestoreMessageOnce) {
    struct Case {
        int32_t type;
        UINT msg;
        WPARAM wParam;
    };
    const Case cases[] = {{UNDO_IMAGE_ERASE, UM_UNDOIMAGE, 1},
                          {UNDO_IMAGE_NOISE, UM_UNDOIMAGE, 1},
                          {UNDO_TEXT, UM_UNDOTEXT, 0},
                          {UNDO_RECTS, UM_UNDORECTS, 0},
                          {UNDO_SNAPSHOT, UM_UNDOSNAPSHOT, 0}};
    // One record serves all five cases, so this also shows that a new step takes the place of the
    // one replayed before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Text and rectangle steps go through their own setters because the window reads their
        // data back from the record. The other types need no more than the type itself.
        if (c.type == UNDO_TEXT)
            undo.SetTextAction(c.type, 0, 1, std::nullopt, {1});
        else if (c.type == UNDO_RECTS)
            undo.SetRectsAction(c.type, {1}, {RECT{1, 2, 3, 4}});
        else
            undo.SetAction(c.type);
        // Recording the snapshot step has already sent UM_SAVESNAPSHOT. Without clearing, that
        // case would count two messages instead of one.
        window.log.clear();
        undo.Replay();
        ASSERT_EQ(window.log.size(), 1u);
        EXPECT_EQ(window.log[0].msg, c.msg);
        EXPECT_EQ(window.log[0].wParam, c.wParam);
        EXPECT_EQ(window.log[0].lParam, 0);
    }
}

TEST_F(UndoRecordTest, AWholeSessionSendsTheMessagesInOrder) {
    undo.SetAction(UNDO_IMAGE_ERASE);
    undo.Replay();
    undo.SetFieldsAction(UNDO_SNAPSHOT, {1});
    undo.Replay();
    undo.SetTextAction(UNDO_TEXT, 0, 1, std::nullopt, {1});
    undo.Replay();
    undo.Reset();
    // Replays an emptied record in mid-session; it must add nothing between the text and the
    // rectangle messages.
    undo.Replay();
    undo.SetRectsAction(UNDO_RECTS, {1}, {RECT{0, 0, 5, 5}});
    undo.Replay();

    std::vector<std::pair<UINT, WPARAM>> sent;
    for (const auto &s : window.log) {
        EXPECT_EQ(s.lParam, 0);
        sent.emplace_back(s.msg, s.wParam);
    }
    // Five messages for five replays, but not one each: the snapshot step sends a save when
    // recorded and a restore when replayed, and the replay after Reset sends none.
    const std::vector<std::pair<UINT, WPARAM>> expected{{UM_UNDOIMAGE, 1},    {UM_SAVESNAPSHOT, 0},
                                                        {UM_UNDOSNAPSHOT, 0}, {UM_UNDOTEXT, 0},
                                                        {UM_UNDORECTS, 0}};
    EXPECT_EQ(sent, expected);
}

TEST_F(UndoRecordTest, SnapshotIsSavedWhenRecordedAndRestoredOnReplay) {
    window.names = {"f1", "f2"};
    undo.SetFieldsAction(UNDO_SNAPSHOT, {2});
    window.names = {"merged"};
    // The flag was FALSE when the step was recorded. The test sets it by hand, as an edit would,
    // so that the last check can see it return to FALSE.
    window.modified = TRUE;
    undo.Replay();

    EXPECT_EQ(messages(), (std::vector<UINT>{UM_SAVESNAPSHOT, UM_UNDOSNAPSHOT}));
    EXPECT_EQ(window.names, (std::vector<std::string>{"f1", "f2"}));
    std::vector<int32_t> fields;
    // The field list is still there after the replay, so the caller can select the same fields
    // again.
    undo.GetFields(fields);
    EXPECT_EQ(fields, std::vector<int32_t>{2});
    EXPECT_FALSE(window.modified);
}

TEST_F(UndoRecordTest, RefusedSnapshotLeavesNothingToUndo) {
    window.snapshotAnswer = 0;
    undo.SetAction(UNDO_SNAPSHOT);
    // The refusal shows at once in the type, so a caller can find out right after recording that
    // there is no step.
    EXPECT_EQ(undo.GetType(), UNDO_NONE);

    // The change goes ahead without an undo entry; replaying the empty
    // record must neither send anything nor clear the modified flag.
    window.modified = TRUE;
    // The refused UM_SAVESNAPSHOT is in the log by now; it has to go before the log can prove that
    // Replay sends nothing.
    window.log.clear();
    EXPECT_EQ(undo.Replay(), 0);
    EXPECT_TRUE(window.log.empty());
    EXPECT_TRUE(window.modified);
}

TEST_F(UndoRecordTest, ReplayAfterResetKeepsLaterModifiedFlags) {
    undo.SetTextAction(UNDO_TEXT, 0, 1, std::string("old"), {1});
    undo.Reset();
    // Both flags were FALSE when the text step was recorded. If Replay still put them back after
    // Reset, these later changes would pass as unmodified.
    window.modified = TRUE;
    window.imageModified = TRUE;
    undo.Replay();
    EXPECT_TRUE(window.log.empty());
    EXPECT_TRUE(window.modified);
    EXPECT_TRUE(window.imageModified);
}

TEST_F(UndoRecordTest, ReplayPutsFlagsBackAfterTheViewRestored) {
    window.cells[{0, 3}] = "100";
    // The old text is handed over before the cell changes. The record has to keep its own copy,
    // since the next line overwrites the string it was given.
    undo.SetTextAction(UNDO_TEXT, 0, 3, window.cells[{0, 3}], {3});
    window.cells[{0, 3}] = "250";
    window.modified = TRUE;
    window.imageModified = TRUE;

    undo.Replay();
    ASSERT_EQ(window.log.size(), 1u);
    EXPECT_TRUE(window.log[0].modifiedThen); // the view restores first
    // std::make_pair instead of braces: the preprocessor would take the comma in {0, 3} for the
    // end of a macro argument.
    EXPECT_EQ(window.cells[std::make_pair(0, 3)], "100");
    EXPECT_FALSE(window.modified); // undoing the only change leaves the form unmodified
    EXPECT_FALSE(window.imageModified);
}

TEST_F(UndoRecordTest, ARestoreTheViewRefusesLeavesTheFlagsAsTheyAre) {
    window.names = {"f1"};
    undo.SetFieldsAction(UNDO_SNAPSHOT, {1});
    window.names = {"changed"};
    window.modified = TRUE;
    // The save was accepted, so there is a step to replay; only reading it back fails.
    window.restoreAnswer = 0; // the snapshot could not be read back
    EXPECT_EQ(undo.Replay(), 0);
    EXPECT_EQ(window.names, std::vector<std::string>{"changed"});
    EXPECT_TRUE(window.modified); // still changed: closing must still ask
    EXPECT_FALSE(window.imageModified);
}

TEST_F(UndoRecordTest, TextOfAnEmptyCellIsUndoneByRemovingTheCell) {
    undo.SetTextAction(UNDO_TEXT, 2, 5, std::nullopt, {5, 6});
    window.cells[{2, 5}] = "typed";
    undo.Replay();
    // Counts instead of reading the cell with [], which would create the missing entry in the map.
    EXPECT_EQ(window.cells.count(std::make_pair(2, 5)), 0u);
    // The selection may be wider than the one field whose text changed; both fields come back.
    EXPECT_EQ(window.selection, (std::vector<int32_t>{5, 6}));
}

TEST_F(UndoRecordTest, RectanglesComeBackAndTheInverseRedoes) {
    window.rects = {{1, {10, 10, 50, 30}}, {2, {60, 10, 90, 30}}};
    // A copy of the whole map, because window.rects is changed below and the loop compares against
    // both states.
    const auto original = window.rects;
    undo.SetRectsAction(UNDO_RECTS, {1, 2}, {window.rects[1], window.rects[2]});
    window.rects[1] = {11, 10, 51, 30};
    window.rects[2] = {61, 10, 91, 30};
    const auto moved = window.rects;

    // The undo command: keep the present state as the inverse, replay, and
    // make the inverse the entry, so that a second undo redoes.
    for (int round = 0; round < 2; ++round) {
        // Round 0 stores the moved rectangles here and replays the original ones; round 1 does the
        // reverse. Field 1's left edge goes 11, 10, 11.
        CUndoRecord inverse;
        inverse.m_pView = &window;
        inverse.SetModifiedFlags(window.flags);
        std::vector<int32_t> fields;
        undo.GetFields(fields);
        // The present rectangles must be gathered before Replay overwrites them, and in the order
        // of fields, because the record pairs the two arrays by position.
        std::vector<RECT> now;
        for (int32_t f : fields)
            now.push_back(window.rects[f]);
        inverse.SetRectsAction(UNDO_RECTS, fields, now);
        undo.Replay();
        // inverse is destroyed at the end of the round, so undo needs a full copy of the step for
        // the next one.
        undo.CopyFrom(inverse);
        const auto &expected = round == 0 ? original : moved;
        EXPECT_TRUE(SameRect(window.rects[1], expected.at(1)));
        EXPECT_TRUE(SameRect(window.rects[2], expected.at(2)));
    }
}

TEST_F(UndoRecordTest, ImageUndoSwapsAndASecondUndoSwapsBack) {
    undo.SetAction(UNDO_IMAGE_ERASE);
    undo.Replay();
    EXPECT_EQ(window.image, "original");
    // Replaying does not use the step up: the same record sends its message again without a new
    // SetAction.
    undo.Replay();
    EXPECT_EQ(window.image, "erased");
}

TEST_F(UndoRecordTest, ImageActionAfterRectanglesDropsThemButKeepsFields) {
    undo.SetRectsAction(UNDO_RECTS, {4, 7}, {RECT{0, 0, 1, 1}, RECT{2, 2, 3, 3}});
    undo.SetAction(UNDO_IMAGE_ERASE);
    std::vector<int32_t> fields;
    // SetAction gives no field list, so {4, 7} stays, but the rectangles belonged to the replaced
    // step and must not be offered for an image step.
    EXPECT_EQ(undo.GetRects(fields), nullptr);
    EXPECT_EQ(fields, (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(undo.GetType(), UNDO_IMAGE_ERASE);
}

TEST_F(UndoRecordTest, RectangleArrayOfTheWrongLengthIsNotKept) {
    // Three fields but one rectangle. A reader walks the array by the number of fields, so keeping
    // it would let him read two elements past its end; the fields themselves are kept.
    undo.SetRectsAction(UNDO_RECTS, {1, 2, 3}, {RECT{0, 0, 1, 1}});
    std::vector<int32_t> fields;
    EXPECT_EQ(undo.GetRects(fields), nullptr);
    EXPECT_EQ(fields.size(), 3u);
}

TEST_F(UndoRecordTest, CopyFromGivesAnIndependentStep) {
    // Set before recording, so that the saved flag is TRUE and the copy below can be told from a
    // record with a fresh, FALSE flag.
    window.modified = TRUE;
    undo.SetRectsAction(UNDO_RECTS, {1, 2, 3}, {RECT{1, 1, 2, 2}, RECT{3, 3, 4, 4}, RECT{5, 5, 6, 6}});
    CUndoRecord copy;
    copy.CopyFrom(undo);
    undo.Reset();
    // Gives the source another list and another array after the copy was made. Had the copy shared
    // them, it would now show field 9.
    undo.SetRectsAction(UNDO_RECTS, {9}, {RECT{0, 0, 0, 0}});

    std::vector<int32_t> fields;
    const RECT *rects = copy.GetRects(fields);
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(copy.GetType(), UNDO_RECTS);
    EXPECT_EQ(fields, (std::vector<int32_t>{1, 2, 3}));
    // The last of the three elements, to show that the whole array was copied.
    EXPECT_TRUE(SameRect(rects[2], RECT{5, 5, 6, 6}));
    EXPECT_TRUE(copy.m_bSavedModified);

    undo.SetTextAction(UNDO_TEXT, 4, 8, std::string("abc"), {8});
    CUndoRecord text;
    text.CopyFrom(undo);
    int32_t record = 0, field = 0;
    std::string value;
    text.GetTextAction(record, field, value, fields);
    EXPECT_EQ(record, 4);
    EXPECT_EQ(field, 8);
    EXPECT_EQ(value, "abc");
    // The source held a rectangle for field 9 just before its text step; neither it nor the copy
    // may carry that over.
    EXPECT_EQ(text.GetRects(fields), nullptr);
}

TEST_F(UndoRecordTest, ResetKeepsTheFieldsAndText) {
    undo.SetTextAction(UNDO_TEXT, 1, 2, std::string("x"), {2});
    undo.Reset();
    // Reset empties the record through its type alone, and that is enough to make a later Replay
    // do nothing.
    EXPECT_EQ(undo.GetType(), UNDO_NONE);
    std::vector<int32_t> fields;
    undo.GetFields(fields);
    EXPECT_EQ(fields, std::vector<int32_t>{2});
    EXPECT_EQ(undo.m_strText, "x");
}

TEST_F(UndoRecordTest, RecordWithoutFlagBindingStillReplays) {
    CUndoRecord loose;
    // Only the view is set. With no flags to read, the saved one stays FALSE, and Replay still
    // returns the view's answer.
    loose.m_pView = &window;
    loose.SetAction(UNDO_IMAGE_NOISE);
    EXPECT_EQ(loose.Replay(), 1);
    EXPECT_FALSE(loose.m_bSavedModified);
}

// A full snapshot the way the form view keeps one: the attribute list and
// the records go to new "vlf" files in the temporary folder when the step is
// recorded, and the form is read back from them on Replay.
class SnapshotFormWindow : public TestFormWindow {
public:
    ~SnapshotFormWindow() override { dropFiles(); }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case UM_SAVESNAPSHOT:
            // Only one snapshot is kept at a time, so the files of the step before are removed
            // before new names overwrite theirs.
            dropFiles();
            attrFile = platform::CreateTempFile(platform::TempFolder(), "vlf");
            dataFile = platform::CreateTempFile(platform::TempFolder(), "vlf");
            // Evaluated from left to right, so nothing is written unless both files exist. On any
            // failure both are removed and the answer 0 makes the record drop the step.
            if (attrFile.empty() || dataFile.empty() || list.WriteFile(attrFile) != 1 || !store.SaveAs(dataFile)) {
                dropFiles();
                return 0;
            }
            return 1;
        case UM_UNDOSNAPSHOT:
            // The two calls report success differently: ReadFile with 1, Open with 0. If the list
            // cannot be read, the store is not opened.
            restored = list.ReadFile(attrFile) == 1 && store.Open(dataFile) == 0;
            return restored ? 1 : 0;
        default:
            return TestFormWindow::OnMessage(msg, wParam, lParam);
        }
    }

    // Goes through pointers so that clear() empties the members themselves. An empty name means no
    // file, which makes a second call, as from the destructor, harmless.
    void dropFiles() {
        for (std::string *file : {&attrFile, &dataFile}) {
            if (!file->empty())
                platform::RemoveFile(*file);
            file->clear();
        }
    }

    std::string attrFile, dataFile;
    bool restored = false;
};

TEST(UndoSnapshotFiles, FieldsFormulasAndValuesComeBackFromTheFiles) {
    SnapshotFormWindow form;
    // Three fields in a row, each 150 wide with a gap of 50: the left edges are 100, 300 and 500.
    for (int i = 0; i < 3; ++i)
        form.AddField(RECT{100 + 200 * i, 100, 250 + 200 * i, 150});
    FieldAttrRec *total = form.list.FindField(3);
    total->pFormula = new CFormula;
    total->pFormula->Parse(3, "<1>+<2>");
    // Deliberately not in numerical order, so the order found after the restore must have come
    // from the file.
    form.list.m_arrOrder = {2, 1, 3};
    form.SetValue(0, 1, "100");
    form.SetValue(0, 2, "250");

    BOOL modified = FALSE, imageModified = FALSE;
    CUndoRecord undo;
    undo.m_pView = &form;
    undo.SetModifiedFlags({&modified, &imageModified});
    undo.SetFieldsAction(UNDO_SNAPSHOT, {2});
    // Had either file failed to be written, the type would be UNDO_NONE and the rest of the test
    // would have nothing to restore.
    ASSERT_EQ(undo.GetType(), UNDO_SNAPSHOT);
    for (const std::string &file : {form.attrFile, form.dataFile}) {
        EXPECT_EQ(platform::FolderOf(file), platform::TempFolder());
        // rfind with position 0 can match only at the very start, so this tests the prefix.
        EXPECT_EQ(platform::FileNameOf(file).rfind("vlf", 0), 0u);
    }

    // Field 2 deleted with its value, field 1 retyped.
    form.list.RemoveField(2);
    form.store.DeleteCell(0, 2);
    form.store.SetCell(0, 1, "999");
    modified = TRUE;

    undo.Replay();
    ASSERT_TRUE(form.restored);
    ASSERT_EQ(form.list.GetCount(), 3);
    EXPECT_EQ(form.list.m_arrOrder, (std::vector<int32_t>{2, 1, 3}));
    std::string text;
    // Looked up afresh instead of through total, which was taken before the list was read back
    // from its file.
    ASSERT_NE(form.list.FindField(3)->pFormula, nullptr);
    form.list.FindField(3)->pFormula->Format(text);
    EXPECT_EQ(text, "<1>+<2>");
    EXPECT_EQ(form.store.GetCell(0, 1), std::string("100"));
    EXPECT_EQ(form.store.GetCell(0, 2), std::string("250"));
    EXPECT_FALSE(modified);
}

} // namespace

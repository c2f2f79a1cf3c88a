// Find and replace: the engine over a record store, runs on the real form
// view (wrap, end notices, replace all after a wrapped find) and the two
// dialogs with their histories.
#include "records_view_fixture.h"

#include "model/clipboard/undo_record.h"
#include "shell/dialogs/find_dlg.h"
#include "shell/dialogs/replace_dlg.h"
#include "view/canvas/field_editor_codes.h"
#include "view/form_view/search_records.h"
#include "view/form_view/view_modes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// ---------------------------------------------------------------- engine

class SearchEngineTest : public ::testing::Test {
protected:
    // The scope holds pointers into the fixture, so the store and the order must live as long as
    // the runs do. Both the search position and the start that bounds a run are put on field 1.
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // store that did not open.
        ASSERT_EQ(store.Open(), 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(store.AppendRecord(), 0);
        scope.store = &store;
        scope.order = &order;
        scope.recordCount = 3;
        // Counts the engine's announcements of a write. The tests use the count to tell a changed
        // cell from one that was merely searched.
        scope.beforeWrite = [this] { ++writes; };
        state.nFindField = 1;
        state.nFindStartField = 1;
    }
    // Builds a fresh request for each call, while the state stays in the fixture, so a second Run
    // continues from the hit the first one left. A null replacement means that none is given,
    // which differs from "", a replacement that deletes the hit.
    int Run(int kind, const std::string &find, const char *replacement = nullptr, int matchCase = 0) {
        FindRequest r;
        r.bMatchCase = matchCase;
        r.pszFind = find.c_str();
        r.pszReplace = replacement;
        return SearchRecords(kind, r, state, scope);
    }
    CRecordStore store;
    std::vector<int32_t> order{1, 2, 3};
    SearchScope scope;
    FindState state;
    int writes = 0;
};

// In Shift-JIS the second byte of a two-byte character can have the value of an ASCII letter. A
// byte-wise search would hit the middle of a character, and a byte-wise case fold would turn one
// character into another. The table covers both.
TEST_F(SearchEngineTest, CaseIsIgnoredOnlyForSingleByteLetters) {
    const std::string a = "\x83\x41";  // ア: trail byte 'A'
    const std::string c = "\x83\x61";  // another character: trail byte 'a'
    struct Case {
        std::string text, find;
        int matchCase;
        int hit; // byte of the hit, -1 for none
    };
    // Positions are bytes, not characters. "z" + a + "A" is z at 0, the two-byte character at 1
    // and 2, and the letter at 3, so the hit is 3. In c + "a" the character takes bytes 0 and 1,
    // which gives 2.
    const Case cases[] = {
        {"xxabc", "ABC", 0, 2},
        {"xxabc", "ABC", 1, -1},
        {"xxABC", "abc", 0, 2},
        {a, "A", 0, -1},           // never on a trail byte
        {a, "a", 0, -1},
        {c, a, 0, -1},             // a trail byte is not folded: no false kanji match
        {"z" + a + "A", "A", 1, 3},
        {c + "a", "A", 0, 2},
    };
    for (const Case &t : cases) {
        // The cell texts are Shift-JIS bytes, so they are converted to UTF-8 to be readable in a
        // failure message.
        SCOPED_TRACE(platform::SjisToUtf8(t.text) + " / " + platform::SjisToUtf8(t.find));
        ASSERT_EQ(store.SetCell(0, 1, t.text), 0);
        // Without a new state the hit of the previous case would move the start of this search.
        // The reset also clears the field, which must then be set again.
        state = FindState{};
        state.nFindField = 1;
        const int found = Run(SEARCH_FIND_NEXT, t.find, nullptr, t.matchCase);
        EXPECT_EQ(found, t.hit >= 0 ? 1 : 0);
        // The hit members are compared for a success alone, since a miss has no position to check.
        if (found) {
            EXPECT_EQ(state.nHitStart, t.hit);
            EXPECT_EQ(state.nHitLength, int(t.find.size()));
        }
    }
}

// An empty text would match at every position without moving forward, so the engine has to answer
// 0 before it searches or announces a write.
TEST_F(SearchEngineTest, EmptyFindTextFindsAndChangesNothing) {
    ASSERT_EQ(store.SetCell(0, 1, "abc"), 0);
    EXPECT_EQ(Run(SEARCH_FIND_NEXT, ""), 0);
    EXPECT_EQ(Run(SEARCH_REPLACE_ALL, "", ""), 0);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(store.GetCell(0, 1), "abc");
}

// The result of a replace tells whether another hit follows, not whether the replacement was made.
// Here the hit at byte 0 becomes "aa", the search resumes at byte 2, which is the end of the cell,
// and the answer is 0 although the cell has changed.
TEST_F(SearchEngineTest, ReplacementIsNotFoundAgain) {
    ASSERT_EQ(store.SetCell(0, 1, "a"), 0);
    ASSERT_EQ(Run(SEARCH_FIND_NEXT, "a"), 1);
    EXPECT_EQ(Run(SEARCH_REPLACE, "a", "aa"), 0); // goes on after the inserted aa
    EXPECT_EQ(store.GetCell(0, 1), "aa");
    EXPECT_EQ(writes, 1);
}

// Unlike a single replace, replace all answers 1 when it has changed something. The cells lie in
// different records and fields, and "aaa" has adjacent hits, so a search that skipped a byte after
// each replacement would miss one.
TEST_F(SearchEngineTest, ReplaceAllReplacesEveryOccurrence) {
    ASSERT_EQ(store.SetCell(0, 1, "a-a"), 0);
    ASSERT_EQ(store.SetCell(2, 3, "aaa"), 0);
    EXPECT_EQ(Run(SEARCH_REPLACE_ALL, "a", "xyz"), 1);
    EXPECT_EQ(store.GetCell(0, 1), "xyz-xyz");
    EXPECT_EQ(store.GetCell(2, 3), "xyzxyzxyz");
    EXPECT_EQ(writes, 2); // one write per changed cell
    EXPECT_EQ(Run(SEARCH_REPLACE_ALL, "a", "xyz"), 0); // nothing left to replace
    EXPECT_EQ(store.GetCell(0, 1), "xyz-xyz");
}

// Replacing one byte by three shifts the rest of the cell by two: the bound goes from 4 to 6 and
// the next a from 2 to 4. With a bound left at 4, the hit at 4 would no longer lie before the
// start and the run would end too early.
TEST_F(SearchEngineTest, AReplacementBeforeTheRunsStartMovesTheBound) {
    // The run began at byte 4 of "a_a_a" and has wrapped; its first hit
    // after the wrap is at byte 0.
    ASSERT_EQ(store.SetCell(0, 1, "a_a_a"), 0);
    // The state is filled in by hand to stand in the middle of a wrapped run, so the test does not
    // depend on the finds that would lead there.
    state.bFindWrapped = 1;
    state.nFindStartRecord = 0;
    state.nFindStartField = 1;
    state.nFindStartPos = 4;
    state.nHitStart = 0;
    state.nHitLength = 1;
    ASSERT_EQ(Run(SEARCH_REPLACE, "a", "xyz"), 1);
    EXPECT_EQ(state.nHitStart, 4); // the old byte 2, still before the start
    EXPECT_EQ(state.nFindStartPos, 6);
    // This replacement moves the bound by two again, to 8. The last a now also stands at 8, which
    // is not before the bound, so the run ends and leaves it alone.
    EXPECT_EQ(Run(SEARCH_REPLACE, "a", "xyz"), 0); // the start's own a was searched before the wrap
    EXPECT_EQ(store.GetCell(0, 1), "xyz_xyz_a");
}

// ---------------------------------------------------------------- runs on the view

struct EditorRecorder : platform::MessageTarget {
    // Pairs of request code and lParam, in the order they arrived. For an opening request the
    // lParam is the field number.
    std::vector<std::pair<int, LPARAM>> calls;
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == UM_FIELDEDITOR)
            calls.emplace_back(int(w), l);
        return 0;
    }
};

// Works on five records with four fields, one below the other. The fields get the numbers 1 to 4
// in the order they are added, and some tests below rely on that by writing the numbers instead of
// A to D.
class FindRunTest : public RecordsViewTest {
protected:
    void SetUp() override {
        RecordsViewTest::SetUp();
        // Sends the editor requests to the recorder, so the tests can see them without a real
        // editor on the canvas.
        view->SetEditorTarget(&editor);
        A = AddField({0, 0, 10, 10});
        B = AddField({0, 20, 10, 30});
        C = AddField({0, 40, 10, 50});
        D = AddField({0, 60, 10, 70});
        AddRecords(5);
    }
    // Record and selection must be set before the mode, because entering find mode takes the start
    // of the run from them.
    void StartRun(int record, int field) {
        view->m_nCurRecord = record;
        view->m_dwaSelection = {DWORD(field)};
        view->SetMode(MODE_FIND, 0);
    }
    // Presses find next until the run ends; the hits as (record, field).
    std::vector<std::pair<int, int>> FindAll(const char *text, int curFieldOnly = 0) {
        // The end of a run shows as a new end notice during a press, so the count is taken before
        // the send and compared after it. The press that ends the run adds no hit: six hits take
        // seven presses.
        std::vector<std::pair<int, int>> hits;
        // The request keeps just a pointer to this text, so the string has to outlive the whole
        // loop.
        const std::string find = platform::Sjis(text);
        FindRequest r;
        r.bCurFieldOnly = curFieldOnly;
        r.pszFind = find.c_str();
        // The limit keeps a run that never ends from hanging the test; the list of hits then comes
        // out too long and the comparison fails.
        for (int i = 0; i < 20; ++i) {
            const size_t ends = EndNotices();
            Send(UM_FINDNEXT, 0, platform::ToLParam(&r));
            if (EndNotices() > ends)
                break;
            hits.emplace_back(view->m_nCurRecord, view->m_nFindField);
        }
        return hits;
    }
    // Counts instead of looking at the last message, because the frame also receives others, such
    // as the hit notices, between the presses.
    size_t EndNotices() const {
        return size_t(std::count_if(frame->messages.begin(), frame->messages.end(),
                                    [](UINT m) { return m == UM_ENDFIND || m == UM_ENDREPLACE; }));
    }
    EditorRecorder editor;
    int A = 0, B = 0, C = 0, D = 0;
};

// The run goes through the fields of a record and then to the next record: B and C of record 3, A
// of record 4, then from record 0 on. In the start record it still visits A, which lies before the
// start, and stops at B without reporting it twice.
TEST_F(FindRunTest, WrapsFromRecordThreeAtFieldBAndEndsAtTheStart) {
    for (auto [r, f] : {std::pair{3, 1}, {3, 2}, {3, 3}, {4, 1}, {1, 4}, {0, 2}})
        Set(r, f, "xx");
    StartRun(3, B);
    const std::vector<std::pair<int, int>> expected{{3, B}, {3, C}, {4, A}, {0, B}, {1, D}, {3, A}};
    EXPECT_EQ(FindAll("xx"), expected);
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8("検索が終了しました    "));
    EXPECT_EQ(view->m_nCurRecord, 3);
    // The end of the run brings back the starting selection as well as the starting record,
    // although the last hit was in field A.
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(B)});
    EXPECT_EQ(frame->messages.back(), UM_ENDFIND);
    // Each hit opened the editor read-only on it with the hit preset.
    ASSERT_FALSE(editor.calls.empty());
    // The last request is the cancel, so no editor stays open on the final hit.
    EXPECT_EQ(editor.calls.back().first, FE_CANCEL);
    EXPECT_NE(std::find(editor.calls.begin(), editor.calls.end(), std::pair<int, LPARAM>{FE_OPEN_READONLY, A}),
              editor.calls.end());
    EXPECT_NE(std::find(frame->messages.begin(), frame->messages.end(), UM_FINDHIT), frame->messages.end());
}

// The texts in (3, C) and (2, A) match too and must not turn up, neither before the wrap nor after
// it.
TEST_F(FindRunTest, CurrentFieldOnlyKeepsTheFieldThroughTheWrap) {
    for (auto [r, f] : {std::pair{3, 2}, {3, 3}, {4, 2}, {0, 2}, {2, 1}})
        Set(r, f, "k");
    StartRun(3, B);
    const std::vector<std::pair<int, int>> expected{{3, B}, {4, B}, {0, B}};
    EXPECT_EQ(FindAll("k", 1), expected);
}

// The requests go straight to the view, so the refusal cannot depend on a dialog having checked
// the text. The view stays silent: an end notice would make a dialog close.
TEST_F(FindRunTest, EmptyFindTextIsRefused) {
    Set(0, A, "abc");
    StartRun(0, A);
    FindRequest r;
    r.pszFind = "";
    r.pszReplace = "";
    Send(UM_FINDNEXT, 0, platform::ToLParam(&r));
    Send(UM_REPLACEALL, 0, platform::ToLParam(&r));
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(EndNotices(), 0u);
    EXPECT_EQ(Cell(0, A), "abc");
}

// The run starts in record 1, so the presses hit records 1, 4 and 0. A replace all that kept the
// wrapped state would stop at the start of the run and leave out records 1 and 4, which the finds
// had already passed.
TEST_F(FindRunTest, ReplaceAllAfterAWrappedFindCoversEveryRecord) {
    Set(1, A, "a");
    Set(0, A, "a-a");
    Set(4, A, "a");
    StartRun(1, A);
    FindRequest r;
    r.pszFind = "a";
    Send(UM_FINDNEXT, 1, platform::ToLParam(&r));
    Send(UM_FINDNEXT, 1, platform::ToLParam(&r));
    Send(UM_FINDNEXT, 1, platform::ToLParam(&r)); // wraps to record 0
    ASSERT_EQ(view->m_bFindWrapped, 1);
    ASSERT_EQ(view->m_nCurRecord, 0);
    r.pszReplace = "xyz";
    Send(UM_REPLACEALL, 0, platform::ToLParam(&r));
    EXPECT_EQ(Cell(0, A), "xyz-xyz");
    EXPECT_EQ(Cell(1, A), "xyz");
    EXPECT_EQ(Cell(4, A), "xyz");
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8("置換が終了しました    "));
    EXPECT_EQ(frame->messages.back(), UM_ENDREPLACE);
    // Replace all also returns to the record where the run began, not to the one with the last
    // hit.
    EXPECT_EQ(view->m_nCurRecord, 1);
    EXPECT_EQ(view->m_undo.GetType(), UNDO_SNAPSHOT); // one step undoes them all
    EXPECT_TRUE(app->m_bModified);
}

// Drives the same "a" to "aa" case through the view. The replacement leaves no further hit, so
// this one message both changes the cell and ends the run.
TEST_F(FindRunTest, ReplaceGoesOnAfterTheInsertedText) {
    Set(0, A, "a");
    StartRun(0, A);
    FindRequest r;
    r.pszFind = "a";
    Send(UM_FINDNEXT, 1, platform::ToLParam(&r));
    r.pszReplace = "aa";
    Send(UM_REPLACE, 0, platform::ToLParam(&r));
    EXPECT_EQ(Cell(0, A), "aa");
    EXPECT_EQ(boxes.texts().back(), QString::fromUtf8("置換が終了しました    "));
    EXPECT_EQ(frame->messages.back(), UM_ENDREPLACE);
}

// ---------------------------------------------------------------- dialogs

struct Recorder : platform::MessageTarget {
    struct Call {
        UINT msg;
        WPARAM w;
        std::string find;
        // Empty when the request carried a null pointer, which keeps a find apart from a
        // replacement by empty text.
        std::optional<std::string> replace;
        int matchCase, curField;
    };
    std::vector<Call> calls;
    std::function<void(UINT)> onMessage;
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override {
        // The flags start at -1, so a message without a request cannot be mistaken for one with
        // both options off.
        Call c{msg, w, {}, {}, -1, -1};
        // The lParam is read as a request for these three messages alone; for others it can be
        // something else. The texts are copied because the pointers belong to the sender and the
        // tests look at them after the send has returned.
        if (auto *r = platform::FromLParam<FindRequest>(l); r && (msg == UM_FINDNEXT || msg == UM_REPLACE ||
                                                                   msg == UM_REPLACEALL)) {
            c.find = r->pszFind;
            if (r->pszReplace)
                c.replace = r->pszReplace;
            c.matchCase = r->bMatchCase;
            c.curField = r->bCurFieldOnly;
        }
        calls.push_back(c);
        // Runs after the call has been recorded, so a callback that sends further messages or
        // destroys a dialog finds the list complete.
        if (onMessage)
            onMessage(msg);
        return 0;
    }
};

class FindDialogTest : public ::testing::Test {
protected:
    // The buttons are looked up by object name, a number as text: "1" finds, "1173" replaces and
    // "1174" replaces all. The assertion leaves this helper and not the calling test.
    void Press(QDialog *dlg, const char *id) {
        auto *button = dlg->findChild<QPushButton *>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    testsupport::MessageBoxRecorder boxes;
    Recorder view, frame;
    // Shared by the dialogs of a test through pointers, with the newest text first.
    std::vector<std::string> findHistory, replaceHistory;
};

// The constructor's 1 is the initial match case setting, which is why the request carries it
// although the test never touches that box. The second press with the same text sends again but
// adds nothing to the history or the list.
TEST_F(FindDialogTest, FindSendsOneRequestPerPressAndNothingWhenEmpty) {
    auto *dlg = new CFindDlg(&view, &frame, &findHistory, 1, 0);
    Press(dlg, "1");
    EXPECT_TRUE(view.calls.empty());
    dlg->m_cbFind->setEditText(QString::fromUtf8("山田"));
    dlg->m_chkCurField->setChecked(true);
    Press(dlg, "1");
    Press(dlg, "1");
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[0].msg, UM_FINDNEXT);
    EXPECT_EQ(view.calls[0].w, 0u);
    EXPECT_EQ(view.calls[0].find, platform::Sjis("山田"));
    EXPECT_FALSE(view.calls[0].replace);
    EXPECT_EQ(view.calls[0].matchCase, 1);
    EXPECT_EQ(view.calls[0].curField, 1);
    EXPECT_EQ(findHistory, std::vector<std::string>{platform::Sjis("山田")}); // once
    EXPECT_EQ(dlg->m_cbFind->count(), 1);
    delete dlg;
}

// The default completer of an editable Qt combo box ignores case, so typing ABC beside the entry
// abc could end up as abc. Both dialogs are tried, as they share the history.
TEST_F(FindDialogTest, TypedTextKeepsItsCaseBesideAHistoryEntry) {
    findHistory = {"abc"};
    auto *find = new CFindDlg(&view, &frame, &findHistory, 1, 0);
    auto *replace = new CReplaceDlg(&view, &frame, &findHistory, &replaceHistory, 1, 0);
    for (QDialog *dlg : {static_cast<QDialog *>(find), static_cast<QDialog *>(replace)}) {
        QComboBox *combo = dlg == find ? find->m_cbFind : replace->m_cbFind;
        dlg->show();
        // Key events reach the line edit as in real use once its window is active and it has the
        // focus.
        QApplication::setActiveWindow(dlg);
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("ABC"));
        EXPECT_EQ(combo->currentText(), QStringLiteral("ABC"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return); // Enter runs the default button
        EXPECT_EQ(combo->currentText(), QStringLiteral("ABC"));
    }
    ASSERT_GE(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[0].find, "ABC");
    EXPECT_EQ(view.calls[1].find, "ABC");
    // The two spellings count as different texts, while the ABC sent by both dialogs is stored
    // once.
    EXPECT_EQ(findHistory, (std::vector<std::string>{"ABC", "abc"}));
    delete find;
    delete replace;
}

// The texts run from f99 down to f75. After 25 presses the history holds f75 to f94, and f95 to
// f99, the five oldest, are gone from the combo box too.
TEST_F(FindDialogTest, HistoriesKeepTwentyAndDropTheOldestByItsText) {
    auto *dlg = new CReplaceDlg(&view, &frame, &findHistory, &replaceHistory, 0, 0);
    for (int i = 0; i < 25; ++i) {
        // Names that sort against their age, so the list order is not the history's.
        dlg->m_cbFind->setEditText(QStringLiteral("f%1").arg(99 - i));
        dlg->m_cbReplace->setEditText(QString());
        Press(dlg, "1174");
    }
    EXPECT_EQ(findHistory.size(), 20u);
    EXPECT_EQ(findHistory.front(), "f75");
    EXPECT_EQ(findHistory.back(), "f94");
    EXPECT_EQ(dlg->m_cbFind->count(), 20);
    EXPECT_EQ(dlg->m_cbFind->findText(QStringLiteral("f95")), -1);
    EXPECT_NE(dlg->m_cbFind->findText(QStringLiteral("f94")), -1);
    EXPECT_EQ(dlg->m_cbFind->itemText(0), QStringLiteral("f75")); // sorted list
    // The empty replacement is remembered once.
    EXPECT_EQ(replaceHistory, std::vector<std::string>{""});
    ASSERT_EQ(view.calls.size(), 25u);
    EXPECT_EQ(view.calls[0].msg, UM_REPLACEALL);
    EXPECT_EQ(view.calls[0].replace, "");
    delete dlg;

    // The find dialog trims the shared history alike.
    auto *find = new CFindDlg(&view, &frame, &findHistory, 0, 0);
    // The history is full at this point, so the new text pushes out f94, and the list of the
    // dialog has to shrink along with it.
    find->m_cbFind->setEditText(QStringLiteral("new"));
    Press(find, "1");
    EXPECT_EQ(findHistory.size(), 20u);
    EXPECT_EQ(findHistory.front(), "new");
    EXPECT_EQ(find->m_cbFind->count(), 20);
    delete find;
}

// The find button here sends 1 as wParam where the find dialog sends 0, which lets the view tell
// the two senders apart. Its request carries no replacement even though one has been typed.
TEST_F(FindDialogTest, ReplaceButtonsSendTheirRequests) {
    auto *dlg = new CReplaceDlg(&view, &frame, &findHistory, &replaceHistory, 0, 0);
    dlg->m_cbFind->setEditText(QStringLiteral("a"));
    dlg->m_cbReplace->setEditText(QStringLiteral("b"));
    Press(dlg, "1");
    Press(dlg, "1173");
    Press(dlg, "1174");
    ASSERT_EQ(view.calls.size(), 3u);
    EXPECT_EQ(view.calls[0].msg, UM_FINDNEXT);
    EXPECT_EQ(view.calls[0].w, 1u);
    EXPECT_FALSE(view.calls[0].replace);
    EXPECT_EQ(view.calls[1].msg, UM_REPLACE);
    EXPECT_EQ(view.calls[1].replace, "b");
    EXPECT_EQ(view.calls[2].msg, UM_REPLACEALL);
    delete dlg;
}

// The frame answers an end notice by destroying the dialog, and that can happen while the dialog's
// own button handler is still on the stack. Deleting at once would let the handler return into a
// dead object, so Destroy has to postpone it. The QPointers turn null when the dialogs are really
// gone.
TEST_F(FindDialogTest, ClosingSendsTheEndNoticeAndTheFrameDestroysLater) {
    QPointer<CFindDlg> find = new CFindDlg(&view, &frame, &findHistory, 0, 0);
    QPointer<CReplaceDlg> replace = new CReplaceDlg(&view, &frame, &findHistory, &replaceHistory, 0, 0);
    frame.onMessage = [&](UINT msg) {
        if (msg == UM_ENDFIND && find)
            find->Destroy();
        if (msg == UM_ENDREPLACE && replace)
            replace->Destroy();
    };
    // The view's end notice arrives while the dialog is still sending.
    view.onMessage = [&](UINT) { platform::SendMessage(&frame, UM_ENDFIND); };
    find->m_cbFind->setEditText(QStringLiteral("z"));
    Press(find, "1");
    ASSERT_TRUE(find); // still there until its handler has returned
    // Runs the postponed deletions now, since the test has no event loop that would get to them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(find);

    // From here on no notice comes from the view, so the one checked below must come from the
    // dialog's own closing.
    view.onMessage = nullptr;
    replace->show();
    QTest::keyClick(replace, Qt::Key_Escape);
    ASSERT_FALSE(frame.calls.empty());
    EXPECT_EQ(frame.calls.back().msg, UM_ENDREPLACE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(replace);
}

} // namespace

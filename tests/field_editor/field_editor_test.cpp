// The in-place editor on the real form view and canvas: what a commit
// records, the close codes, the move keys, typing through the input method
// and the vertical editor drawing as the printer does.
#include "records_view_fixture.h"

#include "model/records/data_file_format.h"
#include "model/clipboard/undo_record.h"
#include "platform/window_layer/context_menu.h"
#include "view/canvas/field_editor_codes.h"
#include "view/canvas/field_rich_edit.h"
#include "view/canvas/pict_view.h"
#include "view/canvas/vertical_field_edit.h"
#include "view/commands/command_ids.h"
#include "view/form_view/view_modes.h"
#include "view/draw/vertical_text.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPainter>
#include <QTest>

#include <functional>

namespace {

// Shared setup for the editor tests. Each test drives the canvas by sending it UM_FIELDEDITOR
// codes through Editor(), types into the widget that Open() and OpenWidget() hand back, and then
// reads the outcome from the cell, the undo record, the modified flag or the recorded message
// boxes.
class FieldEditorTest : public RecordsViewTest {
protected:
    void SetUp() override {
        RecordsViewTest::SetUp();
        ShowImage();
        // The four fields are added in the order the move keys are expected to follow. Adding,
        // removing or reordering fields here changes the results in
        // EnterTabAndShiftMoveByInputOrder.
        one = AddField({40, 40, 240, 80});
        two = AddField({40, 100, 240, 140});
        image = AddField({40, 160, 240, 200}, 0, true);
        multi = AddField({300, 40, 500, 200}, ATTR_LAYOUT_MULTILINE);
        // Editors live in text input; nothing is selected yet, so none opens.
        view->SetMode(MODE_INPUT, 1);
        // Cleared last, so that a set flag in a test can only come from what that test did and not
        // from building the form.
        app->m_bModified = FALSE;
        frame->show();
    }

    CPictView *Canvas() { return view->m_wndPictFrame.Canvas(); }
    // The field stays -1 for codes that act on the open editor, such as FE_COMMIT and FE_CANCEL.
    // Tests check the result straight after this call; only effects that were posted need
    // Settle().
    void Editor(int code, int field = -1) { platform::SendMessage(Canvas(), UM_FIELDEDITOR, WPARAM(code), field); }
    // Null while no editor is open. Fetch it again after every code that may close or reopen the
    // editor instead of keeping the pointer.
    IFieldEditor *Open() { return Canvas()->Editor(); }
    QWidget *OpenWidget() { return Open() ? Open()->Widget() : nullptr; }
    // Posted moves run, and closed editors are deleted.
    void Settle() {
        // The posted messages go first, because running them can close an editor and so queue its
        // deletion. The deferred deletes must be asked for by type, since Qt holds them back until
        // control returns to an event loop and a test has none running.
        platform::DeliverPostedMessages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Sends the keys straight to the editor widget, so the window needs no focus, but an editor
    // must be open.
    void Type(const QString &text) { QTest::keyClicks(OpenWidget(), text); }

    int one = 0, two = 0, image = 0, multi = 0;
};

TEST_F(FieldEditorTest, OpensOverTheFieldAsChildWithTheCellText) {
    Set(0, one, "請求書");
    Editor(FE_OPEN_FIELD, one);
    ASSERT_NE(Open(), nullptr);
    QWidget *w = OpenWidget();
    EXPECT_EQ(w->objectName(), QStringLiteral("9996"));
    EXPECT_EQ(w->parentWidget(), Canvas());
    EXPECT_EQ(Open()->EditText(), QString::fromUtf8("請求書"));
    const QPoint tl = Canvas()->ImageToCanvas(40, 40), br = Canvas()->ImageToCanvas(240, 80);
    // The editor leaves the field's frame visible. A QRect built from two points includes both
    // corners, so a field from (10,10) to (110,30) on the canvas gives an editor from (11,11) to
    // (109,29), 99 by 19 pixels.
    EXPECT_EQ(w->geometry(), QRect(tl + QPoint(1, 1), br - QPoint(1, 1)));
    EXPECT_NE(dynamic_cast<CFieldRichEdit *>(w), nullptr);
}

TEST_F(FieldEditorTest, UntouchedEmptyFieldRecordsNothing) {
    Editor(FE_OPEN_FIELD, one);
    Editor(FE_COMMIT);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE);
    EXPECT_FALSE(app->m_bModified);
    // The commit must not create an empty cell either: a field that was never filled stays without
    // one.
    EXPECT_FALSE(Cell(0, one));
}

TEST_F(FieldEditorTest, ClearingATextRecordsItsUndoAndMarksModified) {
    Set(0, one, "abc");
    Editor(FE_OPEN_FIELD, one); // opens with everything selected
    // One Delete empties the field only because the opening selected the whole text.
    QTest::keyClick(OpenWidget(), Qt::Key_Delete);
    Editor(FE_COMMIT);
    // Emptying the text removes the cell, so Cell() yields nothing here, not an empty string.
    EXPECT_FALSE(Cell(0, one));
    EXPECT_EQ(view->m_undo.GetType(), UNDO_TEXT);
    EXPECT_EQ(view->m_undo.m_strText, "abc");
    EXPECT_TRUE(app->m_bModified);
}

TEST_F(FieldEditorTest, TypedTextIsStoredAndTheSameTextRecordsNothing) {
    Editor(FE_OPEN_FIELD, one);
    Type(QStringLiteral("A-12"));
    Editor(FE_COMMIT);
    EXPECT_EQ(Cell(0, one), "A-12");
    EXPECT_EQ(view->m_undo.GetType(), UNDO_TEXT);
    EXPECT_TRUE(app->m_bModified);

    // The first commit left its undo record and flag behind. Both are cleared so that the second,
    // unchanged commit is judged alone.
    view->m_undo.Reset();
    view->m_undo.m_nType = UNDO_NONE;
    app->m_bModified = FALSE;
    Editor(FE_OPEN_FIELD, one);
    Editor(FE_COMMIT);
    EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE);
    EXPECT_FALSE(app->m_bModified);
}

TEST_F(FieldEditorTest, CancelAndReadOnlyDiscardTheText) {
    Set(0, one, "old");
    Editor(FE_OPEN_FIELD, one);
    // The opening selected "old", so typing replaces it. A commit at this point would store "new",
    // which is what makes the cancel visible.
    Type(QStringLiteral("new"));
    Editor(FE_CANCEL);
    EXPECT_EQ(Cell(0, one), "old");

    Editor(FE_OPEN_FIELD, one);
    Type(QStringLiteral("new"));
    Editor(FE_OPEN_READONLY, two); // discards, then opens the hit read-only
    EXPECT_EQ(Cell(0, one), "old");
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(Open()->IsReadOnly());
    // Keys sent to a read-only editor must leave the text empty; otherwise the commit below would
    // create a cell in the second field.
    Type(QStringLiteral("xyz"));
    Editor(FE_COMMIT);
    EXPECT_FALSE(Cell(0, two));
    EXPECT_FALSE(app->m_bModified);
}

TEST_F(FieldEditorTest, OpenIfClosedAndReopenLeaveAnOpenEditorAlone) {
    for (int code : {FE_OPEN_IF_CLOSED, FE_REOPEN}) {
        SCOPED_TRACE(code);
        Editor(FE_OPEN_FIELD, one);
        Type(QStringLiteral("kept"));
        QWidget *before = OpenWidget();
        // Names the other field on purpose: if the code were not ignored, both the widget and
        // EditField() would change.
        Editor(code, two);
        EXPECT_EQ(OpenWidget(), before);
        EXPECT_EQ(Canvas()->EditField(), one);
        EXPECT_EQ(Open()->EditText(), QStringLiteral("kept"));
        // Closes the editor without storing "kept", so the next round, and the check after the
        // loop, start with no editor open.
        Editor(FE_CANCEL);
        Settle();
    }
    Editor(FE_OPEN_IF_CLOSED, two);
    EXPECT_EQ(Canvas()->EditField(), two);
}

TEST_F(FieldEditorTest, EnterTabAndShiftMoveByInputOrder) {
    struct Case {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected; // field open afterwards
        const char *what;
    };
    // Order: one, two, image (skipped: not an input field), multi.
    const Case cases[] = {
        {one, Qt::Key_Return, Qt::NoModifier, two, "Enter moves on in a one-line field"},
        {two, Qt::Key_Return, Qt::NoModifier, multi, "the image field is skipped"},
        {two, Qt::Key_Return, Qt::ShiftModifier, one, "Shift+Enter moves back"},
        {one, Qt::Key_Tab, Qt::ShiftModifier, multi, "Shift+Tab wraps to the last"},
        {multi, Qt::Key_Tab, Qt::NoModifier, one, "Tab wraps to the first"},
        {multi, Qt::Key_Return, Qt::NoModifier, multi, "Enter breaks the line in a multi-line field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Editor(FE_OPEN_FIELD, c.from);
        // Gives the move something to commit. Later rounds type "x" over the selected "x", so the
        // stored text stays the same however often a field is visited.
        Type(QStringLiteral("x"));
        QTest::keyClick(OpenWidget(), c.key, c.mods);
        Settle();
        EXPECT_EQ(Canvas()->EditField(), c.expected);
        // Cancels whichever editor the key led to. In the last case this also drops the line
        // break, so the multi-line field still holds the "x" committed by the Tab case before it.
        Editor(FE_CANCEL);
        Settle();
    }
    // The moved-from field was committed; the line break stayed in the editor.
    EXPECT_EQ(Cell(0, one), "x");
    Editor(FE_OPEN_FIELD, multi);
    // The reopened text is fully selected. End drops the selection and puts the caret behind "x";
    // without it, Return would replace the "x".
    QTest::keyClick(OpenWidget(), Qt::Key_End);
    QTest::keyClick(OpenWidget(), Qt::Key_Return);
    Type(QStringLiteral("y"));
    Editor(FE_COMMIT);
    // The line break is stored as CR LF, whatever form the widget uses while editing.
    EXPECT_EQ(Cell(0, multi), "x\r\ny");
}

TEST_F(FieldEditorTest, EscapeIsSwallowed) {
    Editor(FE_OPEN_FIELD, one);
    Type(QStringLiteral("ab"));
    QTest::keyClick(OpenWidget(), Qt::Key_Escape);
    // Lets any posted close or move run first, so that an Escape acting late would be caught as
    // well.
    Settle();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Open()->EditText(), QStringLiteral("ab"));
}

TEST_F(FieldEditorTest, InputMethodTextIsStoredAsExactShiftJisBytes) {
    Editor(FE_OPEN_FIELD, one);
    QWidget *w = OpenWidget();
    // Text still being composed. It must not reach the cell; the commit event that follows ends
    // the composition and brings the final text.
    QInputMethodEvent preedit(QString::fromUtf8("にほんご"), {});
    QApplication::sendEvent(w, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本語①￥"));
    QApplication::sendEvent(w, &commit);
    Editor(FE_COMMIT);
    // 日 本 語 ① ￥ in code page 932.
    EXPECT_EQ(Cell(0, one), std::string("\x93\xfa\x96\x7b\x8c\xea\x87\x40\x81\x8f"));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(FieldEditorTest, TextShiftJisCannotHoldIsRefusedAndKept) {
    Editor(FE_OPEN_FIELD, one);
    QInputMethodEvent commit;
    // The "a" could be stored but the emoji has no Shift JIS code. The text is refused as a whole,
    // not stored without the emoji.
    commit.setCommitString(QString::fromUtf8("a😀"));
    QApplication::sendEvent(OpenWidget(), &commit);
    EXPECT_EQ(boxes.texts().size(), 1u); // told at once
    Editor(FE_NEXT);
    Settle();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Canvas()->EditField(), one); // no move: the text stays for correction
    EXPECT_EQ(Open()->EditText(), QString::fromUtf8("a😀"));
    EXPECT_FALSE(Cell(0, one));
    EXPECT_FALSE(app->m_bModified);
    // The second message comes from the refused FE_NEXT, the first from the input itself.
    EXPECT_EQ(boxes.texts().size(), 2u);
    // Cancel has to work even with text that can't be stored, or the user could never leave the
    // field.
    Editor(FE_CANCEL);
    EXPECT_EQ(Open(), nullptr);
}

TEST_F(FieldEditorTest, FailedWriteIsReportedAndTheTextStaysInTheEditor) {
    Set(0, one, "before");
    Editor(FE_OPEN_FIELD, one);
    // One character over the limit. Each "x" is a single byte, so characters and bytes count the
    // same here.
    const QString tooLong(int(kMaxCellText) + 1, QChar(u'x'));
    Open()->SetEditText(tooLong);
    Editor(FE_COMMIT);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Open()->EditText(), tooLong);
    EXPECT_EQ(Cell(0, one), "before");
    EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE); // nothing happened, nothing to undo
    EXPECT_FALSE(app->m_bModified);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], QString::fromUtf8("入力した文字を保存できません"));
}

TEST_F(FieldEditorTest, PresetSelectionIsInBytesAndStaysForAnEmptyField) {
    Set(0, one, "日本abc");
    // Each kanji takes two bytes in Shift JIS, so byte 4 lies behind the second one, and a length
    // of 2 selects "ab". Counted in characters, the start would be 2.
    Canvas()->m_nEditSelStart = 4; // after 日本
    Canvas()->m_nEditSelLength = 2;
    Editor(FE_OPEN_READONLY, two); // empty: the preset stays
    EXPECT_EQ(Canvas()->m_nEditSelLength, 2);
    Editor(FE_OPEN_READONLY, one);
    int start = 0, length = 0;
    Canvas()->GetEditSel(start, length);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 2);
    // Applying the preset uses it up: the length goes back to -1, so the next opening doesn't
    // select the same range again.
    EXPECT_EQ(Canvas()->m_nEditSelLength, -1);
}

TEST_F(FieldEditorTest, FontHeightFollowsTheZoomAndTheScreenRatio) {
    // Zoom 1/4, screen 96 dpi over a 300 dpi image, 12 points:
    // trunc(12 * 20 / 0.32 * 0.25 + 0.5) = 188 twips = 12.53 pixels at 96 dpi.
    Canvas()->SetScreenDpiForTest(96);
    ShowImage();
    Canvas()->SetZoomLevel(4);
    // The expected pixel sizes below hold for this scale only, so the test stops here if the zoom
    // level gives another.
    ASSERT_DOUBLE_EQ(Canvas()->Scale(), 0.25);
    Editor(FE_OPEN_FIELD, one);
    EXPECT_EQ(OpenWidget()->font().pixelSize(), 13);
    FieldAttrRec *rec = view->m_attrList.FindField(one);
    rec->nFontSize = 24;
    rec->lfFont.lfWeight = 700;
    // Changes the font of the editor that is already open, with no commit or reopening in between.
    Canvas()->ApplyEditFont(rec);
    EXPECT_EQ(OpenWidget()->font().pixelSize(), 25); // 376 twips
    EXPECT_TRUE(OpenWidget()->font().bold());
}

// ---------------------------------------------------------------- vertical

class VerticalEditorTest : public FieldEditorTest {
protected:
    void SetUp() override {
        FieldEditorTest::SetUp();
        // One tall column for the drawing and preedit tests. The field below is small and
        // multi-line, so that ten characters have to run over into further columns.
        column = AddField({600, 40, 700, 500}, ATTR_LAYOUT_VERTICAL);
        columns = AddField({520, 220, 590, 330}, ATTR_LAYOUT_VERTICAL | ATTR_LAYOUT_MULTILINE);
    }
    // A key without text, as the window system sends movement keys.
    static void Press(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
    }
    // Null when no editor is open or when the open one is the horizontal kind, so the tests assert
    // on it before use.
    CVerticalFieldEdit *Vertical() { return dynamic_cast<CVerticalFieldEdit *>(OpenWidget()); }
    int column = 0, columns = 0;
};

TEST_F(VerticalEditorTest, ShowsTheCharactersWhereThePrinterPutsThem) {
    // Upright kanji, a turned half-width letter and long-vowel mark, a small
    // kana and a comma moved to the upper right.
    const char *text = "縦Aーゃ、字";
    Set(0, column, text);
    Editor(FE_OPEN_FIELD, column);
    CVerticalFieldEdit *v = Vertical();
    ASSERT_NE(v, nullptr);
    // A selection highlight or a blinking caret would show up in the grab but not in the printer's
    // drawing. An empty selection and no focus keep both out of the comparison.
    v->SetEditSelection(0, 0);
    v->clearFocus();
    const QImage shown = v->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The printer's vertical routine, same font, same column origin.
    QImage expected(shown.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it needs the editor's white background before the
    // text is drawn.
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        p.setFont(v->font());
        p.setPen(Qt::black);
        const QFontMetricsF fm(v->font());
        const QPointF origin = v->ColumnOrigin(0);
        DrawVerticalText(p, fm, CellMetricsOf(v->font(), fm), origin.x(), origin.y(), QString::fromUtf8(text));
    }
    // Counts dark pixels, so that two blank images can't pass as equal.
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ink += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(ink, 50);
    EXPECT_EQ(shown, expected);
}

TEST_F(VerticalEditorTest, FullColumnsGoOnRightToLeftAndTheKeysFollowThem) {
    Editor(FE_OPEN_FIELD, columns);
    CVerticalFieldEdit *v = Vertical();
    ASSERT_NE(v, nullptr);
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("一二三四五六七八九十"));
    QApplication::sendEvent(v, &typed);
    // The tenth character has index 9. Finding it beyond column 0 proves that the text really
    // wrapped, which the Left and Right checks below depend on.
    const auto [lastColumn, lastTop] = v->PositionOf(9);
    EXPECT_GT(lastColumn, 0);
    // Each column continues to the left of the one before.
    EXPECT_LT(v->ColumnOrigin(1).x(), v->ColumnOrigin(0).x());
    Press(v, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->CaretPosition(), 0);
    Press(v, Qt::Key_Down);
    EXPECT_EQ(v->CaretPosition(), 1);
    Press(v, Qt::Key_Left); // the next column, same height
    const auto [c1, t1] = v->PositionOf(v->CaretPosition());
    EXPECT_EQ(c1, 1);
    Press(v, Qt::Key_Right);
    EXPECT_EQ(v->CaretPosition(), 1);
    // From position 1, two steps down with Shift select the characters at 1 and 2, "二三". Cutting
    // them and pasting at the end moves them behind "十", which gives the committed text below.
    Press(v, Qt::Key_Down, Qt::ShiftModifier);
    Press(v, Qt::Key_Down, Qt::ShiftModifier);
    Press(v, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("二三"));
    Press(v, Qt::Key_End, Qt::ControlModifier);
    Press(v, Qt::Key_V, Qt::ControlModifier);
    Editor(FE_COMMIT);
    EXPECT_EQ(Utf8(0, columns), "一四五六七八九十二三");
}

TEST_F(VerticalEditorTest, PreeditShowsInPlaceAndOnlyTheCommitIsStored) {
    Set(0, column, "前後");
    Editor(FE_OPEN_FIELD, column);
    CVerticalFieldEdit *v = Vertical();
    ASSERT_NE(v, nullptr);
    // An empty selection is just a caret, here between the two characters.
    v->SetEditSelection(1, 0);
    QInputMethodEvent preedit(QString::fromUtf8("なか"), {});
    QApplication::sendEvent(v, &preedit);
    EXPECT_EQ(v->Preedit(), QString::fromUtf8("なか"));
    // The preedit stands between the two characters, pushing the second down.
    EXPECT_GT(v->PositionOf(3).second, v->PositionOf(1).second);
    EXPECT_TRUE(v->inputMethodQuery(Qt::ImEnabled).toBool());
    // The input method is told the position in the real text, where the caret is still behind the
    // first character. PositionOf() above counts the preedit too, so there index 3 is the second
    // kanji.
    EXPECT_EQ(v->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("中"));
    QApplication::sendEvent(v, &commit);
    EXPECT_TRUE(v->Preedit().isEmpty());
    Editor(FE_COMMIT);
    EXPECT_EQ(Utf8(0, column), "前中後");
}

} // namespace

namespace {

TEST_F(VerticalEditorTest, BothEditorsAnswerTheEditQueriesAndShowTheDataEntryMenu) {
    std::vector<int> menus;
    platform::SetContextMenuPresenter([&](const platform::ContextMenuRequest &req) {
        menus.push_back(req.menuId);
        return UINT(0);
    });
    // The first field opens the horizontal editor, the second the vertical one; both must give the
    // same answers.
    for (int field : {one, column}) {
        SCOPED_TRACE(field);
        Set(0, field, "abc");
        Editor(FE_OPEN_FIELD, field); // all selected
        auto *target = dynamic_cast<platform::MessageTarget *>(OpenWidget());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(platform::SendMessage(target, UM_EDITCANCUT), 1);
        EXPECT_EQ(platform::SendMessage(target, UM_EDITCANCOPY), 1);
        // With only a caret and nothing selected, there is nothing to copy.
        Open()->SetEditSelection(1, 0);
        EXPECT_EQ(platform::SendMessage(target, UM_EDITCANCOPY), 0);
        QApplication::clipboard()->setText(QStringLiteral("x"));
        EXPECT_EQ(platform::SendMessage(target, UM_EDITCANPASTE), 1);
        QApplication::clipboard()->clear();
        EXPECT_EQ(platform::SendMessage(target, UM_EDITCANPASTE), 0);
        EXPECT_EQ(platform::SendMessage(target, UM_EDITCANUNDO), 0);
        Type(QStringLiteral("z"));
        EXPECT_EQ(platform::SendMessage(target, UM_EDITCANUNDO), 1);
        // A scroll area receives its mouse events on the viewport, so a click sent to the outer
        // widget would miss the text. An editor of the other kind takes the click itself.
        auto *area = dynamic_cast<QAbstractScrollArea *>(OpenWidget());
        QTest::mouseClick(area ? area->viewport() : OpenWidget(), Qt::RightButton, {}, QPoint(3, 3));
        Editor(FE_CANCEL);
        Settle();
    }
    // The presenter refers to the local vector, so it must be taken out before the test returns.
    platform::SetContextMenuPresenter(nullptr);
    EXPECT_EQ(menus, (std::vector<int>{174, 174}));
}

} // namespace

// Text typed into the open editor, neither Tab nor Enter pressed yet, counts
// as a change: every road that asks whether the form may be given up takes
// it in first, asks, and keeps it when the user goes back to the form.
TEST_F(FieldEditorTest, TheQuestionsBeforeGivingUpTheFormTakeInTheOpenEditorsText) {
    // One way of giving up the form: a name for the failure trace and the call that leads to the
    // question.
    struct Road {
        const char *name;
        std::function<void(CVorlanView &)> ask;
    };
    const Road roads[] = {
        {"window close", [](CVorlanView &v) { platform::SendMessage(&v, UM_QUERYCLOSE); }},
        {"exit command", [](CVorlanView &v) { v.OnViewCommand(ID_APP_EXIT); }},
        {"discard question", [](CVorlanView &v) { v.ConfirmDiscard(); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // The road before left the flag set, and that alone would raise the question. Cleared,
        // only the text in the open editor can cause it.
        app->m_bModified = FALSE;
        Set(0, one, "old");
        Editor(FE_OPEN_FIELD, one);
        Type(QStringLiteral("A-12"));
        // Hides the fixture's recorder of the same name, so each road starts with an empty list
        // and its own Cancel answer.
        testsupport::MessageBoxRecorder boxes;
        boxes.answer(IDCANCEL);
        road.ask(*view);
        Settle();
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral(
                                     "現在表示している内容は更新されています\r\nルミナリスファイルに保存しますか？")});
        // Cancel answers only the question of saving the file. The typed text has already gone
        // into the cell and stays there.
        EXPECT_EQ(Cell(0, one), "A-12");
        EXPECT_TRUE(app->m_bModified);
        EXPECT_NE(Open(), nullptr) << "back in the field where the typing was";
        Editor(FE_CANCEL);
    }
}

// Typing never goes nowhere: the in-place editor across the modeless tasks'
// mode changes, zoom steps, clicks beside it, font changes and find, and the
// canvas's handles and wheel, on the real form view, canvas and editor,
// driven with key, mouse and wheel events as the user gives them.
#include "records_view_fixture.h"

#include "platform/window_layer/context_menu.h"
#include "view/canvas/field_editor.h"
#include "view/canvas/field_editor_codes.h"
#include "view/canvas/field_tracker.h"
#include "view/canvas/pict_view.h"
#include "view/commands/command_ids.h"
#include "view/form_view/search_records.h"
#include "view/form_view/view_modes.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

class TypingAcrossChangesTest : public RecordsViewTest {
protected:
    void SetUp() override {
        RecordsViewTest::SetUp();
        // An A4 page at 300 dpi: it fits at 1/6 and zooms in two more steps.
        ShowImage(2480, 3508, 300);
        one = AddField({300, 400, 1100, 480});
        two = AddField({300, 600, 1100, 680});
        formula = AddField({300, 800, 1100, 880}, 0, false, "1+1");
        picture = AddField({300, 1000, 1100, 1080}, 0, true);
        // A context menu that would open is only noted, never shown.
        platform::SetContextMenuPresenter([this](const platform::ContextMenuRequest &req) {
            menus.push_back(req.menuId);
            return UINT(0);
        });
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        app->m_bModified = FALSE;
    }

    void TearDown() override {
        platform::SetContextMenuPresenter(nullptr);
        RecordsViewTest::TearDown();
    }

    CPictView *Canvas() { return view->m_wndPictFrame.Canvas(); }
    IFieldEditor *Open() { return Canvas()->Editor(); }

    // Text input on field, as the menu's 文字入力 leaves it.
    void StartTyping(int field) {
        view->m_dwaSelection = {DWORD(field)};
        view->ExecuteCommand(ID_MODE_INPUT);
        Settle();
        ASSERT_NE(Open(), nullptr);
        ASSERT_EQ(Canvas()->EditField(), field);
    }
    // The keys go wherever the focus is, as a user's would.
    void Type(const char *utf8) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, QString::fromUtf8(utf8));
    }
    // Queued focus hand-overs run, closed editors are deleted.
    void Settle() {
        platform::DeliverPostedMessages();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What the open editor holds once committed.
    std::string Committed() {
        platform::SendMessage(Canvas(), UM_FIELDEDITOR, FE_COMMIT);
        return Utf8(0, one);
    }
    // The editor lies exactly inside its field at the current scale.
    void ExpectEditorOnItsField() {
        ASSERT_NE(Open(), nullptr);
        const CField *f = FindFieldByNumber(Canvas()->EditField(), view->m_tmpl);
        ASSERT_NE(f, nullptr);
        const QPoint tl = Canvas()->ImageToCanvas(f->rcField.left, f->rcField.top) + QPoint(1, 1);
        const QPoint br = Canvas()->ImageToCanvas(f->rcField.right, f->rcField.bottom);
        EXPECT_EQ(Open()->Widget()->geometry(), QRect(tl, br - QPoint(1, 1)));
        EXPECT_TRUE(Canvas()->rect().intersects(Open()->Widget()->geometry()));
    }
    void Wheel(QWidget *target, QPoint at, int notches, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
    QPoint CanvasPointOf(int x, int y) { return Canvas()->ImageToCanvas(x, y); }

    int one = 0, two = 0, formula = 0, picture = 0;
    std::vector<int> menus;
};

// ---------------------------------------------------------------- modeless tasks

TEST_F(TypingAcrossChangesTest, TypingGoesOnAfterEachModelessTaskEnds) {
    // The frame's road: UM_SETMODE into the task's mode, and the saved
    // mode and value back when its dialog ends.
    struct Case {
        int mode;
        const char *expected; // after "QQ", the task, then "ZZ"
    };
    const Case cases[] = {
        {MODE_FIND, "QQZZ"},        // find and replace: the caret comes back where it was
        {MODE_PRINT_SCALE, "ZZ"},   // any other task: the field's text comes back selected
        {MODE_SKEW, "ZZ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        view->m_records.DeleteCell(0, one);
        StartTyping(one);
        Type("QQ");
        const LRESULT saved = Send(UM_SETMODE, WPARAM(c.mode), -1);
        Settle();
        Send(UM_SETMODE, WPARAM(saved & 0xFFFF), LPARAM(int16_t((saved >> 16) & 0xFFFF)));
        Settle();
        ASSERT_EQ(view->m_nMode, MODE_INPUT);
        ASSERT_NE(Open(), nullptr);
        EXPECT_FALSE(Open()->IsReadOnly());
        EXPECT_EQ(QApplication::focusWidget(), Open()->Widget());
        Type("ZZ");
        EXPECT_EQ(Committed(), c.expected);
    }
}

// ---------------------------------------------------------------- zoom

TEST_F(TypingAcrossChangesTest, ZoomStepsMoveTheEditorOntoItsFieldAndTypingGoesOn) {
    StartTyping(one);
    const int fitLevel = Canvas()->ZoomLevel();
    ASSERT_LT(fitLevel, 5);
    Type("A");
    struct Step {
        const char *name;
        std::function<void()> act;
        int level; // relative to the fitted one
    };
    const Step steps[] = {
        {"zoom in", [&] { view->ExecuteCommand(ID_VIEW_ZOOM_IN); }, 1},
        {"Ctrl+wheel on the editor",
         [&] { Wheel(Open()->Widget(), QPoint(5, 5), 1, Qt::ControlModifier); }, 2},
        {"zoom out", [&] { view->ExecuteCommand(ID_VIEW_ZOOM_OUT); }, 1},
        {"Ctrl+wheel down on the canvas",
         [&] { Wheel(Canvas(), QPoint(20, 20), -1, Qt::ControlModifier); }, 0},
    };
    std::string typed = "A";
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        QWidget *before = Open()->Widget();
        s.act();
        Settle();
        EXPECT_EQ(Canvas()->ZoomLevel(), fitLevel + s.level);
        EXPECT_NE(Open() ? Open()->Widget() : nullptr, before); // made anew at the new scale
        ExpectEditorOnItsField();
        EXPECT_EQ(Canvas()->EditField(), one);
        EXPECT_EQ(QApplication::focusWidget(), Open()->Widget());
        Type("B");
        typed += "B";
    }
    EXPECT_EQ(Committed(), typed);
}

TEST_F(TypingAcrossChangesTest, FitWithTheEditorOpenReopensItOnItsField) {
    StartTyping(one);
    view->ExecuteCommand(ID_VIEW_ZOOM_IN);
    view->ExecuteCommand(ID_VIEW_ZOOM_IN);
    Type("AB");
    // The view's own fit entry, outside the dispatcher, and the command.
    Canvas()->FitToWindow();
    Settle();
    EXPECT_TRUE(Canvas()->IsFitScale());
    ExpectEditorOnItsField();
    Type("C");
    view->ExecuteCommand(ID_VIEW_FIT_WINDOW);
    Settle();
    ExpectEditorOnItsField();
    EXPECT_EQ(Committed(), "ABC");
}

TEST_F(TypingAcrossChangesTest, AZoomDuringFindKeepsTheHitShownReadOnly) {
    Set(0, one, "abc abc");
    StartTyping(one);
    QTest::keyClick(Open()->Widget(), Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Open()->Widget(), Qt::Key_Left, Qt::ShiftModifier);
    Send(UM_SETMODE, MODE_FIND, -1);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Open()->IsReadOnly());
    view->ExecuteCommand(ID_VIEW_ZOOM_IN);
    Settle();
    ExpectEditorOnItsField();
    EXPECT_TRUE(Open()->IsReadOnly());
    int start = 0, length = 0;
    Canvas()->GetEditSel(start, length);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Utf8(0, one), "abc abc");
}

TEST_F(TypingAcrossChangesTest, AZoomToolClickOnTheEditorZooms) {
    StartTyping(one);
    Type("AB");
    view->ExecuteCommand(ID_TOOL_ZOOM);
    Settle();
    const int level = Canvas()->ZoomLevel();
    ASSERT_NE(Open(), nullptr);
    QWidget *w = Open()->Widget();
    QWidget *target = w->childAt(5, 5) ? w->childAt(5, 5) : w;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_EQ(Canvas()->ZoomLevel(), level + 1);
    ExpectEditorOnItsField();
    // The right button zooms out again, also on the editor.
    w = Open()->Widget();
    target = w->childAt(5, 5) ? w->childAt(5, 5) : w;
    QTest::mouseClick(target, Qt::RightButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_EQ(Canvas()->ZoomLevel(), level);
    EXPECT_TRUE(menus.empty()); // the editor's own menu stayed shut
    view->ExecuteCommand(ID_TOOL_ZOOM); // off again
    Settle();
    Type("C");
    EXPECT_EQ(Committed(), "ABC");
}

// ---------------------------------------------------------------- clicks beside the editor

TEST_F(TypingAcrossChangesTest, AClickThatOpensNoFieldGivesTheKeysBackToTheEditor) {
    struct Case {
        const char *name;
        std::function<QPoint()> where;
    };
    const Case cases[] = {
        {"formula field", [&] { return CanvasPointOf(400, 840); }},
        {"image field", [&] { return CanvasPointOf(400, 1040); }},
        {"empty paper", [&] { return CanvasPointOf(1800, 2000); }},
        {"beside the page", [&] { return QPoint(Canvas()->width() - 3, Canvas()->height() - 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->m_records.DeleteCell(0, one);
        StartTyping(one);
        Type("AB");
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, c.where());
        Settle();
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Canvas()->EditField(), one);
        Type("C");
        EXPECT_EQ(Committed(), "ABC");
    }
}

TEST_F(TypingAcrossChangesTest, AKeyFocusOnTheCanvasGoesBackToTheOpenEditor) {
    // The scroll tool takes the focus to the canvas and keeps the editor.
    StartTyping(one);
    Type("AB");
    view->ExecuteCommand(ID_TOOL_SCROLL);
    view->ExecuteCommand(ID_TOOL_SCROLL);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), Open()->Widget());
    Type("C");
    EXPECT_EQ(Committed(), "ABC");
}

// ---------------------------------------------------------------- fonts

TEST_F(TypingAcrossChangesTest, FormatBarChangesReachTheOpenEditorAtOnce) {
    struct Case {
        const char *name;
        std::function<void()> act;
    };
    const std::string face = platform::Sjis("ＭＳ 明朝");
    const Case cases[] = {
        {"face", [&] { Send(UM_SETFONTNAME, 0, platform::ToLParam(face.c_str())); }},
        {"size", [&] { Send(UM_SETFONTSIZE, 30); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartTyping(one);
        Type("AB");
        const QFont before = Open()->Widget()->font();
        c.act();
        ASSERT_NE(Open(), nullptr);
        const QFont live = Open()->Widget()->font();
        EXPECT_NE(live, before);
        // Typing goes on at the caret, in the new font.
        EXPECT_EQ(QApplication::focusWidget(), Open()->Widget());
        Type("C");
        // The live font is the one a fresh opening gives the changed field.
        EXPECT_EQ(Committed(), "ABC");
        platform::SendMessage(Canvas(), UM_FIELDEDITOR, FE_OPEN_FIELD, one);
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Open()->Widget()->font(), live);
        EXPECT_EQ(QApplication::focusWidget(), Open()->Widget());
        platform::SendMessage(Canvas(), UM_FIELDEDITOR, FE_CANCEL);
        view->m_records.DeleteCell(0, one);
    }
}

// ---------------------------------------------------------------- find from the editor

TEST_F(TypingAcrossChangesTest, FindAndReplaceStartFromTheEditorsSelection) {
    Set(0, one, "abc abc");
    const std::string find = platform::Sjis("abc"), replacement = platform::Sjis("X");
    FindRequest r;
    r.pszFind = find.c_str();

    // Find: the selected first "abc" is the current hit; the next one is found.
    StartTyping(one);
    QTest::keyClick(Open()->Widget(), Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Open()->Widget(), Qt::Key_Right, Qt::ShiftModifier);
    Send(UM_SETMODE, MODE_FIND, -1);
    EXPECT_EQ(view->m_nHitStart, 0);
    EXPECT_EQ(view->m_nHitLength, 3);
    EXPECT_EQ(view->m_nFindStartPos, 3);
    Send(UM_FINDNEXT, 0, platform::ToLParam(&r));
    EXPECT_EQ(view->m_nHitStart, 4);
    EXPECT_EQ(view->m_nFindField, one);
    Send(UM_SETMODE, MODE_INPUT, 0);
    Settle();

    // Replace: the selected text is replaced first.
    Set(0, one, "abc abc");
    view->ExecuteCommand(ID_MODE_INPUT);
    QTest::keyClick(Open()->Widget(), Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Open()->Widget(), Qt::Key_Left, Qt::ShiftModifier);
    Send(UM_SETMODE, MODE_FIND, -1);
    EXPECT_EQ(view->m_nHitStart, 4);
    EXPECT_EQ(view->m_nHitLength, 3);
    r.pszReplace = replacement.c_str();
    Send(UM_REPLACE, 0, platform::ToLParam(&r));
    EXPECT_EQ(Utf8(0, one), "abc X");
}

// ---------------------------------------------------------------- field mode

TEST_F(TypingAcrossChangesTest, NextAndPreviousFieldRefreshTheNameBoxAndFormatBar) {
    FieldAttrRec *first = view->m_attrList.FindField(one), *second = view->m_attrList.FindField(two);
    std::strcpy(first->szName, "date");
    std::strcpy(second->szName, "amount");
    first->wNameFlags |= ATTR_NAME_SET;
    second->wNameFlags |= ATTR_NAME_SET;
    const std::string mincho = platform::Sjis("ＭＳ 明朝");
    std::strcpy(second->lfFont.lfFaceName, mincho.c_str());
    view->ExecuteCommand(ID_MODE_FIELD);
    Send(UM_SELECTFIELD, 0, one);
    EXPECT_EQ(frame->fieldName, "date");

    Send(UM_NEXTFIELD);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(two)});
    EXPECT_EQ(frame->fieldName, "amount");
    EXPECT_EQ(frame->fontName, mincho);
    EXPECT_EQ(Canvas()->SelectionRects().size(), 1u);

    Send(UM_PREVFIELD);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(one)});
    EXPECT_EQ(frame->fieldName, "date");
    EXPECT_EQ(frame->fontName, platform::Sjis("ＭＳ ゴシック"));
}

// ---------------------------------------------------------------- handles and wheel

TEST_F(TypingAcrossChangesTest, HandlesAreDrawnOnlyWhileTheCanvasHasTheFocus) {
    view->ExecuteCommand(ID_MODE_FIELD);
    Send(UM_SELECTFIELD, 0, one);
    // Dark pixels just outside the field's top-left corner, where a handle sits.
    auto handleInk = [&] {
        const QImage shot = Canvas()->grab().toImage();
        const QPoint c = CanvasPointOf(300, 400);
        int dark = 0;
        for (int y = c.y() - CFieldTracker::kHandleSize; y < c.y(); ++y)
            for (int x = c.x() - CFieldTracker::kHandleSize; x < c.x(); ++x)
                if (shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    Canvas()->setFocus();
    Settle();
    ASSERT_TRUE(Canvas()->hasFocus());
    EXPECT_GT(handleInk(), 0);
    frame->setFocus();
    Settle();
    ASSERT_FALSE(Canvas()->hasFocus());
    EXPECT_EQ(handleInk(), 0);
}

TEST_F(TypingAcrossChangesTest, TheWheelScrollsAndCtrlWheelZoomsAtThePointer) {
    view->ExecuteCommand(ID_VIEW_ZOOM_IN);
    view->ExecuteCommand(ID_VIEW_ZOOM_IN); // 1/2: larger than the canvas both ways
    ASSERT_LT(Canvas()->width(), Canvas()->m_sizeExtent.cx);
    Canvas()->ScrollBy(10000, 10000); // at the top left corner
    const int line = CPictView::kScrollLineStep * QApplication::wheelScrollLines();
    struct Case {
        const char *name;
        int notches;
        Qt::KeyboardModifiers mods;
        QPoint moved; // of the scroll origin
    };
    const Case cases[] = {
        {"down", -1, {}, {0, -line}},
        {"up again", 1, {}, {0, line}},
        {"up at the top", 1, {}, {0, 0}},
        {"Shift: right", -2, Qt::ShiftModifier, {-2 * line, 0}},
        {"Shift: left", 1, Qt::ShiftModifier, {line, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint before = Canvas()->GetScrollOrigin();
        Wheel(Canvas(), QPoint(50, 50), c.notches, c.mods);
        EXPECT_EQ(Canvas()->GetScrollOrigin() - before, c.moved);
    }

    // Ctrl: one step about the pointer, which comes to the canvas's centre.
    Canvas()->ScrollBy(-400, -400);
    const QPoint pointer(100, 120);
    const QPoint image = Canvas()->CanvasToImage(pointer.x(), pointer.y());
    const int level = Canvas()->ZoomLevel();
    Wheel(Canvas(), pointer, 1, Qt::ControlModifier);
    EXPECT_EQ(Canvas()->ZoomLevel(), level + 1);
    const QPoint centre = Canvas()->ImageToCanvas(image.x(), image.y());
    EXPECT_NEAR(centre.x(), Canvas()->width() / 2, 2);
    EXPECT_NEAR(centre.y(), Canvas()->height() / 2, 2);
}

} // namespace

// Editing fields with the mouse and keys on the real view: hit testing, the
// rubber band, the tracker's drags and their cancelling, dividers, the skew
// line, the arrow keys and the context menu.
#include "field_edit_fixture.h"

#include "platform/window_layer/context_menu.h"
#include "view/canvas/canvas_modes.h"
#include "view/commands/command_ids.h"

#include <QKeyEvent>

namespace {

TEST_F(FieldEditTest, ClicksOutsideTheImageAndOnOverlapsHitWhatTheyShould) {
    const int first = AddField({100, 100, 200, 150});
    const int second = AddField({150, 120, 300, 200});
    // Right of the image (the canvas is wider than the 800-pixel image).
    ASSERT_GT(canvas()->width(), At(800, 0).x() + 20);
    // Ten image pixels beyond the right edge, but still on the canvas. A press and release there
    // must neither select nor create anything.
    Press(At(810, 130));
    Release(At(810, 130));
    EXPECT_TRUE(view->m_dwaSelection.empty());
    EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
    // In the overlap the field made first wins; right and bottom edges are outside.
    Press(At(160, 130));
    Release(At(160, 130));
    // The point (160, 130) lies in both {100,100,200,150} and {150,120,300,200}, so only the order
    // of creation decides.
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(first)});
    int number = 0;
    // x = 200 is the right edge of the first field and so no longer part of it, which leaves only
    // the second. In the next check y = 199 is still inside the second field, so x = 300 alone
    // rules it out.
    EXPECT_EQ(canvas()->FieldAtPoint(POINT{200, 140}, &number), FindFieldByNumber(second, view->m_tmpl));
    EXPECT_EQ(canvas()->FieldAtPoint(POINT{300, 199}, &number), nullptr);
}

TEST_F(FieldEditTest, ABandCreatesAFieldOnlyFromTwoMillimetres) {
    // 300 dpi: 2 mm is 23.6 pixels.
    struct Case {
        int size;
        // 2 / 25.4 * 300 = 23.6, so 24 lies just above the limit and 22 below it. A size of 0 is a
        // plain click.
        bool creates;
    } cases[] = {{24, true}, {22, false}, {0, false}};
    int x = 50;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const int before = view->m_tmpl.nFieldCount;
        Drag(At(x, 300), At(x + c.size, 300 + c.size));
        EXPECT_EQ(view->m_tmpl.nFieldCount, before + (c.creates ? 1 : 0));
        EXPECT_TRUE(boxes.shown().empty());
        // Moves the next band clear of the field just made: that one covers 50..74, and the next
        // bands start at 150 and 250. A press on an existing field would drag it instead of
        // drawing a band.
        x += 100;
    }
    ASSERT_EQ(view->m_tmpl.nFieldCount, 1);
    EXPECT_TRUE(SameRect(RectOf(1), RECT{50, 300, 74, 324}));
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{1});
    EXPECT_EQ(view->m_attrList.GetCount(), 1);
}

// With the fitted-size rule a drawn field's font fits its box: a taller box
// gets a larger size, each within 6..72 and never the stored default.
TEST_F(FieldEditTest, ADrawnFieldGetsAFontFittedToItsBox) {
    // A size of 0 selects the fitted-size rule. The 40 set next is the stored default, which must
    // then play no part.
    app->m_env.nNewFieldFontSize = 0;
    app->m_defFieldAttr.nFontSize = 40;
    Drag(At(50, 100), At(350, 160));  // 60 px: about 5 mm
    Drag(At(50, 300), At(350, 480));  // 180 px: about 15 mm
    ASSERT_EQ(view->m_attrList.GetCount(), 2);
    const int small = view->m_attrList.FindField(1)->nFontSize;
    const int large = view->m_attrList.FindField(2)->nFontSize;
    EXPECT_GE(small, 6);
    EXPECT_LE(large, 72);
    EXPECT_LT(small, large);
    // A 40-point font at 300 dpi is about 167 pixels high, far more than the 60-pixel box, so a 40
    // here could only be the stored default.
    EXPECT_NE(small, 40);
}

TEST_F(FieldEditTest, ShiftBandStaysAndCtrlClickKeepsTheSoleSelection) {
    const int f = AddField({100, 100, 150, 150});
    // The band encloses the field completely, yet with Shift it neither selects that field nor
    // creates a new one; it stays on the canvas as a rectangle.
    Drag(At(90, 90), At(200, 200), Qt::ShiftModifier);
    EXPECT_TRUE(canvas()->m_bBandShown);
    EXPECT_TRUE(SameRect(canvas()->m_rcBand, RECT{90, 90, 200, 200}));
    EXPECT_TRUE(view->m_dwaSelection.empty());
    EXPECT_EQ(view->m_tmpl.nFieldCount, 1);

    Press(At(120, 120));
    Release(At(120, 120));
    ASSERT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(f)});
    // With one field selected, a Ctrl+click on it must not switch it off and leave nothing
    // selected.
    Press(At(120, 120), Qt::ControlModifier);
    Release(At(120, 120), Qt::ControlModifier);
    EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(f)});
}

TEST_F(FieldEditTest, CancelledDragsAndStillClicksChangeNothing) {
    const int f = AddField({100, 100, 150, 150});
    Select({DWORD(f)});
    enum How { Escape, RightClick, LostGrab, Deactivated, StillRelease };
    for (How how : {Escape, RightClick, LostGrab, Deactivated, StillRelease}) {
        SCOPED_TRACE(how);
        // The view is shared by all five cases, so the undo entry is cleared each time; UNDO_NONE
        // at the end then speaks for this case alone.
        view->m_undo.Reset();
        Press(At(120, 120));
        // The drag starts with the press, before any movement. This is why a release without a
        // move has to be handled as a case of its own.
        ASSERT_TRUE(canvas()->IsDragging());
        if (how != StillRelease)
            MoveTo(At(180, 170));
        QWidget other;
        switch (how) {
        case Escape: {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(canvas(), &key);
            break;
        }
        case RightClick: Press(At(180, 170), Qt::NoModifier, Qt::RightButton); break;
        case LostGrab: {
            // Another window takes the mouse: the next move ends the drag.
            canvas()->releaseMouse();
            MoveTo(At(190, 180));
            break;
        }
        case Deactivated: {
            QEvent ev(QEvent::WindowDeactivate);
            QApplication::sendEvent(canvas(), &ev);
            break;
        }
        case StillRelease: break;
        }
        // The button still comes up after the drag was cancelled. This late release must not apply
        // the movement of 60 right and 50 down, which would put the field at {160,150,210,200}.
        Release(how == StillRelease ? At(120, 120) : At(180, 170));
        EXPECT_FALSE(canvas()->IsDragging());
        EXPECT_TRUE(SameRect(RectOf(f), RECT{100, 100, 150, 150}));
        // A cancelled drag must not leave an undo entry either, or the next undo would spend
        // itself on a step that changed nothing.
        EXPECT_EQ(view->m_undo.GetType(), UNDO_NONE);
    }
}

TEST_F(FieldEditTest, AMovedGroupStopsAtTheImageEdgeAndCanBeUndone) {
    const int a = AddField({100, 100, 150, 150});
    const int b = AddField({600, 100, 700, 150});
    Select({DWORD(a), DWORD(b)});
    // Asks for 380 to the right and 10 down. Field b has only 800 - 700 = 100 pixels left, so the
    // whole group moves by 100 and keeps its spacing. The two axes are limited separately, so the
    // 10 down go through in full.
    Drag(At(120, 120), At(500, 130));
    // The group's right edge meets the image's, 100 pixels on.
    EXPECT_TRUE(SameRect(RectOf(b), RECT{700, 110, 800, 160}));
    EXPECT_TRUE(SameRect(RectOf(a), RECT{200, 110, 250, 160}));
    // Moving changes rectangles only, so the entry is of the rectangle kind and not a snapshot of
    // the form.
    EXPECT_EQ(view->m_undo.GetType(), UNDO_RECTS);
    EXPECT_TRUE(app->m_bModified);
    view->OnEditUndo();
    EXPECT_TRUE(SameRect(RectOf(a), RECT{100, 100, 150, 150}));
    EXPECT_TRUE(SameRect(RectOf(b), RECT{600, 100, 700, 150}));
}

TEST_F(FieldEditTest, AtTheFittedZoomDragsMoveByTheNetMovementOnly) {
    ShowImage(2480, 3508, 300); // an A4 page, shown at about a fifth
    canvas()->FitToWindow();
    ASSERT_LT(canvas()->GetZoomPercent(), 5000);
    // At this zoom one screen pixel covers about five image pixels. If the edges were converted to
    // screen pixels and back they would be rounded and drift; with these values that would show.
    const RECT start{1001, 1503, 1407, 1709}; // edges between the screen pixels
    const int f = AddField(start);
    Select({DWORD(f)});
    const QPoint middle = At(1200, 1600);

    // Down and back up, two screen pixels to the right: the field goes only
    // those two pixels' worth to the right, no pixel up or down.
    Press(middle);
    // A detour of 40 screen pixels down that the next move takes back. Steps rounded one by one
    // and added up would leave the field a little off vertically.
    MoveTo(middle + QPoint(0, 40));
    MoveTo(middle + QPoint(2, 0));
    Release(middle + QPoint(2, 0));
    RECT r = RectOf(f);
    EXPECT_EQ(r.top, start.top);
    EXPECT_EQ(r.bottom, start.bottom);
    EXPECT_GT(r.left, start.left);
    // Two screen pixels are worth about ten image pixels here; 15 leaves room for rounding but not
    // for a third screen pixel.
    EXPECT_LT(r.left, start.left + 15);
    EXPECT_EQ(r.right - r.left, start.right - start.left);
    // And back those two pixels: exactly where it started.
    const QPoint moved = At((r.left + r.right) / 2, 1600);
    Drag(moved, moved - QPoint(2, 0));
    EXPECT_TRUE(SameRect(RectOf(f), start));

    // The right edge dragged: the other three stay exactly.
    const RECT before = RectOf(f);
    // The handle lies outside the edge, so the press goes half a handle plus one pixel to the
    // right of it. On the edge itself it might miss the handle.
    const QPoint handle = At(before.right, 1600) + QPoint(CFieldTracker::kHandleSize / 2 + 1, 0);
    Drag(handle, handle + QPoint(10, 0));
    r = RectOf(f);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.top, before.top);
    EXPECT_EQ(r.bottom, before.bottom);
    // Ten screen pixels at this reduced zoom are worth more than ten image pixels, so the edge
    // must move further than 10.
    EXPECT_GT(r.right, before.right + 10);
}

TEST_F(FieldEditTest, AResizeThroughTheOppositeEdgeLeavesANormalOnePixelField) {
    const int f = AddField({100, 100, 150, 150});
    Select({DWORD(f)});
    // The right edge's handle, dragged onto and past the left edge.
    const QPoint handle = At(150, 125) + QPoint(CFieldTracker::kHandleSize / 2 + 1, 0);
    // Puts the right edge exactly on the left one, at 100. The width would be 0, so the edge is
    // held at 101.
    Drag(handle, At(100, 125) + QPoint(CFieldTracker::kHandleSize / 2 + 1, 0));
    EXPECT_EQ(RectOf(f).right - RectOf(f).left, 1);
    // The handle now belongs to the edge at 101, hence the new starting point. This time the drag
    // goes 40 pixels beyond the left edge, where an unchecked resize would give left > right.
    Drag(At(101, 125) + QPoint(CFieldTracker::kHandleSize / 2 + 1, 0), At(60, 125));
    const RECT r = RectOf(f);
    EXPECT_LT(r.left, r.right);
    EXPECT_GE(r.right - r.left, 1);
    EXPECT_GE(r.bottom - r.top, 1);
}

TEST_F(FieldEditTest, HoldingTheMouseOutsideKeepsScrolling) {
    // The window is made small so that the image does not fit and there is something to scroll.
    frame->resize(300, 250);
    QApplication::processEvents();
    const int f = AddField({100, 100, 150, 150});
    Select({DWORD(f)});
    const QPoint start = canvas()->GetScrollOrigin();
    Press(At(120, 120));
    // Twenty pixels beyond the right edge of the canvas. Only the height is taken from the image
    // position, since the horizontal part changes as the view scrolls.
    MoveTo(QPoint(canvas()->width() + 20, At(0, 120).y()));
    const int afterFirst = canvas()->GetScrollOrigin().x();
    // Waits five timer intervals with no mouse event at all, so any scrolling in this time comes
    // from the timer. The origin's x falls as the view moves right, hence the LT checks.
    QTest::qWait(5 * CFieldTracker::kScrollIntervalMs);
    const int later = canvas()->GetScrollOrigin().x();
    EXPECT_LT(later, start.x());
    EXPECT_LT(later, afterFirst); // still scrolling without any further move
    Release(QPoint(canvas()->width() + 20, At(0, 120).y()));
    EXPECT_GT(RectOf(f).left, 100);
}

TEST_F(FieldEditTest, DividersAreAddedOnceCutCellsRowByRowAndTheirMoveHoldsTheMouse) {
    const int f = AddField({100, 100, 300, 200});
    Select({DWORD(f)});
    // The second argument chooses the tool: here 0 places vertical dividers, 1 horizontal ones,
    // and 4 moves a divider already placed.
    canvas()->SetDividerMode(TRUE, 0);
    Press(At(150, 150));
    Release(At(150, 150));
    // A second click at the same place must add nothing, as a doubled divider would enclose a cell
    // of no width.
    Press(At(150, 150));
    Release(At(150, 150));
    EXPECT_EQ(canvas()->m_arrVDividers, std::vector<int>{150});
    canvas()->SetDividerMode(TRUE, 1);
    Press(At(200, 170));
    Release(At(200, 170));
    std::vector<RECT> cells;
    int cols = 0, rows = 0;
    ASSERT_EQ(canvas()->GetDividerCells(&cells, &cols, &rows), 4);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(rows, 2);
    // The dividers at x = 150 and y = 170 cut {100,100,300,200} into four cells. Index 1 is the
    // top right one and index 2 starts the second row, so index = row * cols + column.
    EXPECT_TRUE(SameRect(cells[1], RECT{150, 100, 300, 170}));
    EXPECT_TRUE(SameRect(cells[2], RECT{100, 170, 150, 200}));

    canvas()->SetDividerMode(TRUE, 4);
    Press(At(150, 120));
    // The canvas takes the mouse for the length of the move, so moves and the release still reach
    // it when the pointer leaves it.
    EXPECT_EQ(QWidget::mouseGrabber(), canvas());
    MoveTo(At(250, 120));
    Release(At(250, 120));
    EXPECT_EQ(canvas()->m_arrVDividers, std::vector<int>{250});
    canvas()->SetDividerMode(FALSE, 0);
    EXPECT_EQ(canvas()->GetMode(), CANVAS_FIELD_EDIT);
    // Leaving the divider mode throws the dividers away, so cells that are still needed have to be
    // read before this call.
    EXPECT_TRUE(canvas()->m_arrVDividers.empty());
}

TEST_F(FieldEditTest, TheSkewLineEndStaysOnTheImage) {
    view->m_wndPictFrame.SetCanvasMode(CANVAS_SKEW_LINE);
    Press(At(100, 100));
    // The end is dragged 50 screen pixels beyond the top left corner and is held at the corner
    // itself, (0, 0).
    MoveTo(At(0, 0) - QPoint(50, 50));
    Release(At(0, 0) - QPoint(50, 50));
    EXPECT_TRUE(canvas()->m_bBandShown);
    // The band keeps start and end as drawn: right and bottom are smaller than left and top.
    // Normalising it would lose which end came first.
    EXPECT_TRUE(SameRect(canvas()->m_rcBand, RECT{100, 100, 0, 0}));
}

TEST_F(FieldEditTest, ArrowKeysNudgeTheSelectionByOnePixel) {
    const int f = AddField({100, 100, 150, 150});
    QKeyEvent none(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &none);
    EXPECT_FALSE(none.isAccepted()); // nothing selected: the key goes on
    Select({DWORD(f)});
    struct Case {
        Qt::Key key;
        RECT expected;
    } cases[] = {{Qt::Key_Right, {101, 100, 151, 150}}, {Qt::Key_Down, {101, 101, 151, 151}},
                 {Qt::Key_Left, {100, 101, 150, 151}}, {Qt::Key_Up, {100, 100, 150, 150}}};
    for (const Case &c : cases) {
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &key);
        EXPECT_TRUE(key.isAccepted());
        EXPECT_TRUE(SameRect(RectOf(f), c.expected));
        EXPECT_EQ(view->m_undo.GetType(), UNDO_RECTS);
    }
}

TEST_F(FieldEditTest, TheContextMenuIsBuiltAsDataAndItsChoiceRunsTheCommand) {
    // The menu is built by a static function from its number alone, so its contents can be checked
    // without opening a menu.
    const platform::ContextMenuRequest menu = CPictView::BuildContextMenu(173);
    EXPECT_EQ(menu.title, QStringLiteral("フィールド作成"));
    ASSERT_EQ(menu.items.size(), 18u);
    EXPECT_EQ(menu.items[2].id, ID_EDIT_UNDO);
    EXPECT_TRUE(menu.items[1].IsSeparator());
    EXPECT_EQ(menu.items.back().text, QStringLiteral("整列"));
    EXPECT_EQ(menu.items.back().submenu.size(), 6u);
    EXPECT_EQ(CPictView::BuildContextMenu(174).items.back().id, ID_FONT_AUTOFIT);

    std::vector<QString> shown;
    // Stands in for the real menu: it notes the title and returns a command as if the user had
    // chosen it, so the test does not wait for input.
    platform::SetContextMenuPresenter([&](const platform::ContextMenuRequest &req) {
        shown.push_back(req.title);
        return UINT(ID_FIELD_ENLARGE);
    });
    const int f = AddField({100, 100, 150, 150});
    Select({DWORD(f)});
    Press(At(400, 400), Qt::NoModifier, Qt::RightButton);
    // Removed at once because the lambda holds a reference to the local list shown, which ends
    // with this test.
    platform::SetContextMenuPresenter({});
    // One entry means that the right click, on an empty part of the image, opened a single menu.
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("フィールド作成")});
    // The choice takes the main window's command path.
    EXPECT_NE(std::find(frame->messages.begin(), frame->messages.end(), WM_COMMAND), frame->messages.end());
}

} // namespace

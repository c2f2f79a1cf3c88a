// The main window with the real form view: the format bar's bold and italic
// buttons, the order-number display and the position correction, as the
// user reaches them through the window's own actions.
#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "shell/dialogs/replace_dlg.h"
#include "shell/frame/main_frame.h"
#include "support/main_window_with_view.h"
#include "support/dialog_script.h"
#include "support/form_image_files.h"
#include "support/test_support.h"
#include "view/canvas/field_editor.h"
#include "view/canvas/pict_view.h"
#include "view/commands/command_ids.h"
#include "view/commands/view_flags.h"
#include "view/form_view/vorlan_view.h"
#include "view/print_dialogs/paper_offset_dlg.h"
#include "widgets/controls/control_owner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testsupport::DialogScript;

// Each test gets its own application, window and temporary folder, but the image dpi and the order
// display flag are globals that outlive them, so SetUp and TearDown save, set and restore them
// around every test.
class FrameViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedDpi = g_wImageDpi;
        app = std::make_unique<CVorlanApp>();
        app->SetDefaultSettings();
        frame = testsupport::MakeMainWindowWithView(*app, view);
        frame->resize(1000, 800);
        frame->show();
        QApplication::processEvents();
        // Set only once the window is up. 300 matches the resolution ShowImage writes into its
        // file, and the millimetre arithmetic in the position test depends on it.
        g_wImageDpi = 300;
        view->m_records.Open();
        view->m_records.AppendRecord();
        // The count is kept by hand beside the record store, so a test that appends another record
        // must raise it too.
        view->m_nRecordCount = 1;
    }
    void TearDown() override {
        // The window goes while the application it was built on still exists. From here on view
        // points at nothing usable, as the fixture does not own it.
        frame.reset();
        g_wImageDpi = savedDpi;
        // The order display is switched by a global, so a test that stops between its two clicks
        // would otherwise leave the numbers on for the next one.
        g_bShowFieldOrder = 0;
    }
    void ShowImage(int width, int height) {
        const std::string path = dir.file("form.tif");
        testsupport::WriteBlankFormImage(path, width, height, 300);
        ASSERT_EQ(view->LoadDisplayImage(path, 1), 1);
        // The highest level shows the image at full size, so one image pixel is one canvas pixel
        // and the tests can compare extents in pixels.
        Canvas()->SetZoomLevel(CPictView::kZoomLevels - 1);
    }
    int AddField(const RECT &rc) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        // The count is raised before it is used, so the first field gets number 1 and the second
        // 2. That number is what Select and Rec take.
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, FW_NORMAL, 0, 12, 0, 0, 0, 0);
        return field->attr.nFieldNo;
    }
    // Selecting from code has to do by hand what a click on the canvas would: the view and the
    // picture frame must hold the same selection before the font toolbar is synchronised with it.
    void Select(std::vector<DWORD> fields) {
        view->m_dwaSelection = fields;
        view->m_wndPictFrame.SetSelection(fields);
        view->SyncFontToolbar();
    }
    CPictView *Canvas() { return view->m_wndPictFrame.Canvas(); }
    // The lookup result is dereferenced unchecked, so n must be a number AddField has returned.
    FieldAttrRec &Rec(int n) { return *view->m_attrList.FindField(n); }
    // The user's click on a toolbar button or menu item, then the window's
    // idle update of every action.
    void Click(UINT id) {
        frame->Action(id)->trigger();
        frame->UpdateCommandStates();
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<CMainFrame> frame;
    CVorlanView *view = nullptr;
    WORD savedDpi = 0;
};

TEST_F(FrameViewTest, BoldAndItalicToggleAndShowTheSelectionsState) {
    ShowImage(800, 600);
    const int plain = AddField({100, 100, 300, 160});
    const int bold = AddField({100, 200, 300, 260});
    Rec(bold).lfFont.lfWeight = FW_BOLD;
    view->SetMode(MODE_FIELD_CREATE, 1);
    Select({DWORD(plain)});
    frame->UpdateCommandStates();
    // Weight and italic are the state expected after the click, and the steps build on each other:
    // bold goes on, off and on again, then italic goes on and off while the weight stays FW_BOLD.
    struct Step {
        UINT id;
        LONG weight;
        BYTE italic;
    } steps[] = {
        {ID_FORMAT_BOLD, FW_BOLD, 0},   {ID_FORMAT_BOLD, FW_NORMAL, 0},   {ID_FORMAT_BOLD, FW_BOLD, 0},
        {ID_FORMAT_ITALIC, FW_BOLD, 1}, {ID_FORMAT_ITALIC, FW_BOLD, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.id == ID_FORMAT_BOLD ? "bold" : "italic");
        ASSERT_TRUE(frame->Action(s.id)->isEnabled());
        Click(s.id);
        EXPECT_EQ(Rec(plain).lfFont.lfWeight, s.weight);
        EXPECT_EQ(Rec(plain).lfFont.lfItalic, s.italic);
        EXPECT_EQ(frame->Action(ID_FORMAT_BOLD)->isChecked(), s.weight == FW_BOLD);
        EXPECT_EQ(frame->Action(ID_FORMAT_ITALIC)->isChecked(), s.italic != 0);
    }
    // Choosing fields shows their state: pressed for a bold one, not for a
    // mixed pair.
    Rec(plain).lfFont.lfWeight = FW_NORMAL;
    Select({DWORD(bold)});
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(ID_FORMAT_BOLD)->isChecked());
    // The loop left the plain field bold and only the reset above makes this pair mixed; without
    // it both would be bold.
    Select({DWORD(plain), DWORD(bold)});
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(ID_FORMAT_BOLD)->isChecked());
}

TEST_F(FrameViewTest, TheOrderDisplayDrawsTheNumbersAboveTheFields) {
    ShowImage(800, 600);
    AddField({100, 100, 300, 160});
    AddField({100, 300, 300, 360});
    view->SetMode(MODE_FIELD_CREATE, 1);
    // The strip above the first field, where its number goes.
    const QRect strip(Canvas()->ImageToCanvas(100, 100) - QPoint(0, 18), QSize(30, 16));
    // Counts the pixels darker than mid grey in the strip. At full size the strip covers the rows
    // from 18 to 3 pixels above the field's top edge, so the field's own frame stays out of the
    // count.
    auto darkPixels = [&] {
        // grab() renders the widget afresh, so there is no need to wait for a paint event after a
        // click.
        const QImage shot = Canvas()->grab(strip).toImage();
        int dark = 0;
        // The loops use the size of the grabbed image, which exceeds 30 by 16 on a screen with a
        // higher pixel ratio.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        return dark;
    };
    // The blank form gives a count of zero, so dark pixels found later can only come from the
    // order display.
    EXPECT_EQ(darkPixels(), 0);
    Click(ID_VIEW_FIELD_ORDER);
    EXPECT_TRUE(frame->Action(ID_VIEW_FIELD_ORDER)->isChecked());
    EXPECT_GT(darkPixels(), 0);
    Click(ID_VIEW_FIELD_ORDER);
    EXPECT_FALSE(frame->Action(ID_VIEW_FIELD_ORDER)->isChecked());
    EXPECT_EQ(darkPixels(), 0);
}

TEST_F(FrameViewTest, ThePositionCorrectionsOkMovesTheFormOnTheCanvasAtOnce) {
    ShowImage(3000, 600); // wider than the paper: the image sets the extent
    const LONG before = Canvas()->m_sizeExtent.cx;
    // The answers are queued before the command runs, because the checks directly after it expect
    // the dialog to have opened and closed already.
    DialogScript script;
    script.then([](QDialog &dlg) {
        // A cast to a reference throws if some other dialog appears, so the wrong one cannot be
        // filled in unnoticed.
        auto &offset = dynamic_cast<CPaperOffsetDlg &>(dlg);
        offset.m_radioRight->setChecked(true);
        offset.findChild<QLineEdit *>(controls::ControlName(IDC_OFFSET_X))->setText(QStringLiteral("10.0"));
        dlg.accept();
    });
    frame->OnCommand(ID_PAPER_OFFSET);
    ASSERT_EQ(script.shown().size(), 1u);
    // The offset is held in tenths of a millimetre, so 10.0 becomes 100. On the canvas that is 10
    // / 25.4 * 300 = 118.1, hence the 118 pixels below.
    EXPECT_EQ(view->m_nPaperOffsetX, 100);
    // 10 mm at 300 dpi, at full size.
    EXPECT_EQ(Canvas()->m_sizeExtent.cx, before + 118);
}

TEST_F(FrameViewTest, UndoOfAReplaceRunKeepsWhatWasTypedBeforeReplaceOpened) {
    // Typed without Tab, then 置換 over the open editor: the run's undo puts
    // back the replaced text and nothing the user typed before it.
    ShowImage(800, 600);
    const int typed = AddField({100, 100, 300, 160});
    const int other = AddField({100, 200, 300, 260});
    view->m_records.AppendRecord();
    view->m_nRecordCount = 2;
    struct Case {
        const char *name;
        bool byKey;                        // Ctrl+H into the editor, or the menu item
        std::vector<const char *> presses; // 置換 (finds, then replaces), すべて置換; then 閉じる
        int record, field;                 // where "abc" is replaced
    };
    // The editor is always open on the first field of record 0, and "abc" always lies in a
    // different cell, so the typed text and the replaced text can be told apart.
    const Case cases[] = {
        {"replace in another field", false, {"1173", "1173"}, 0, other},
        {"replace all in another field", true, {"1174"}, 0, other},
        {"replace in another record", true, {"1173", "1173"}, 1, typed},
        {"replace all in another record", false, {"1174"}, 1, other},
    };
    // A missing cell and an empty one both read as an empty string.
    auto cell = [&](int record, int field) { return view->m_records.GetCell(record, field).value_or(std::string()); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves "QQ" and "abc" behind, and a leftover "abc" would give the
        // search a second match.
        for (int record : {0, 1})
            for (int field : {typed, other})
                view->m_records.DeleteCell(record, field);
        view->m_records.SetCell(c.record, c.field, "abc");
        view->m_nCurRecord = 0;
        Select({DWORD(typed)});
        frame->UpdateCommandStates();
        Click(ID_MODE_INPUT);
        platform::DeliverPostedMessages();
        ASSERT_NE(Canvas()->Editor(), nullptr);
        // The keys go to whatever has the focus, so this also relies on the editor having taken
        // it. The text is still uncommitted when the replace dialog opens.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("QQ"));

        frame->UpdateCommandStates();
        if (c.byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
        else
            Click(ID_EDIT_REPLACE);
        // The cast gives null both when no dialog is open and when it is of another type, so one
        // check covers both.
        auto *dlg = dynamic_cast<CReplaceDlg *>(frame->m_pReplaceDlg.data());
        ASSERT_NE(dlg, nullptr);
        dlg->m_cbFind->setEditText(QStringLiteral("abc"));
        dlg->m_cbReplace->setEditText(QStringLiteral("X"));
        std::vector<const char *> presses = c.presses;
        presses.push_back("2");
        for (const char *button : presses) {
            // The buttons are found by object name, which is their command number written as text.
            auto *b = dlg->findChild<QPushButton *>(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Deferred deletions normally wait for control to return to an event loop, which does not
        // happen here, so they are carried out explicitly before the undo.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::DeliverPostedMessages();
        // Both edits must be in the records before the undo, or the checks after it would prove
        // nothing.
        ASSERT_EQ(cell(c.record, c.field), "X");
        ASSERT_EQ(cell(0, typed), "QQ");

        frame->UpdateCommandStates();
        ASSERT_TRUE(frame->Action(ID_EDIT_UNDO)->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        platform::DeliverPostedMessages();
        EXPECT_EQ(cell(c.record, c.field), "abc");
        EXPECT_EQ(cell(0, typed), "QQ");
        EXPECT_EQ(view->m_nMode, MODE_INPUT);
        // Leaves input mode so that the next case enters it anew and gets a fresh editor.
        view->SetMode(MODE_FIELD_CREATE, 1);
    }
}

TEST_F(FrameViewTest, TheZoomKeysGoOnZoomingAfterTheDisplayModeChangesWhileTyping) {
    ShowImage(2480, 3508);
    const int field = AddField({300, 400, 1100, 480});
    Select({DWORD(field)});
    frame->UpdateCommandStates();
    Click(ID_MODE_INPUT);
    platform::DeliverPostedMessages();
    ASSERT_NE(Canvas()->Editor(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("QQ"));
    // その他 → 環境設定: 白黒表示, OK.
    DialogScript script;
    script.then([](QDialog &dlg) {
        for (QRadioButton *radio : dlg.findChildren<QRadioButton *>())
            if (radio->text().startsWith(QStringLiteral("白黒表示")))
                radio->click();
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
    });
    Click(ID_SETTINGS);
    ASSERT_EQ(script.shown().size(), 1u);
    ASSERT_EQ(app->m_env.nDisplayMode, 1);
    frame->activateWindow(); // as the desktop gives it back when the dialog ends
    // Without an active window there is no focus widget, and the key clicks below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    platform::DeliverPostedMessages();
    frame->UpdateCommandStates();
    // Read after the settings dialog, so the check measures the key's single step whatever level
    // the display change left.
    const int level = Canvas()->ZoomLevel();
    ASSERT_NE(Canvas()->Editor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::AltModifier);
    platform::DeliverPostedMessages();
    EXPECT_EQ(Canvas()->ZoomLevel(), level - 1);
    ASSERT_NE(Canvas()->Editor(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ZZ"));
    platform::SendMessage(Canvas(), UM_FIELDEDITOR, 0); // commit
    // "QQ" was typed before the display mode changed and "ZZ" after the zoom, so both together
    // show that the uncommitted text survived the two changes and that typing went on at its end.
    EXPECT_EQ(view->m_records.GetCell(0, field).value_or(std::string()), "QQZZ");
}

} // namespace

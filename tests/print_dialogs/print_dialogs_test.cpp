// The position-correction and print-scale dialogs, run modeless against
// stand-in owners, with scripted message boxes.
#include "platform/messages.h"
#include "shell/app/vorlan_app.h"
#include "support/recording_target.h"
#include "support/test_support.h"
#include "view/commands/command_ids.h"
#include "view/print_dialogs/paper_offset_dlg.h"
#include "view/print_dialogs/paper_offset_preview.h"
#include "view/print_dialogs/print_dlg.h"
#include "view/print_dialogs/print_scale_dlg.h"
#include "view/print_dialogs/printer_setup_dlg.h"
#include "view/print_dialogs/test_print_state.h"
#include "widgets/controls/notify_edit.h"
#include "widgets/controls/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Looking at a dialog: LUMINARIS_SCREENSHOT_DIR=/tmp saves what grab() shows.
void SaveScreenshot(QWidget &w, const char *name) {
    // grab() renders the widget itself, so the picture does not depend on what covers the window
    // on screen.
    const QImage image = w.grab().toImage();
    // A fatal assertion leaves only this helper: the calling test is marked failed but runs on.
    ASSERT_FALSE(image.isNull());
    if (const char *dir = std::getenv("LUMINARIS_SCREENSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QChar('/') + QString::fromLatin1(name));
}

// Replaces the whole text by key events but sends no Return and leaves the focus in the edit, so
// the dialog has not been told of the amount yet. The tests of OK and of the test print rely on
// that state.
void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The complete way to enter an amount: Return makes the edit report it, and delivering the posted
// messages lets the dialog finish its reaction before the caller's expectations run.
void Enter(QLineEdit *edit, const QString &text) {
    Type(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    platform::DeliverPostedMessages();
}

class PaperOffsetDlgTest : public testing::Test {
  protected:
    // A dialog opened with the given offsets, shown and active.
    CPaperOffsetDlg &open(int x, int y) {
        // Opening again replaces the dialog: the new one is constructed first, then the assignment
        // destroys the old one. A reference returned by an earlier call is invalid from then on.
        dlg = std::make_unique<CPaperOffsetDlg>(&frame);
        // The offsets go in before show(), because the amounts and directions seen on opening are
        // taken from them.
        dlg->m_nOffsetX = x;
        dlg->m_nOffsetY = y;
        dlg->show();
        // An EXPECT, because an ASSERT returns void and cannot stand in a function that returns a
        // reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        return *dlg;
    }
    // The dialog goes first, then the queue is emptied, so that a message posted on the way out
    // still finds frame alive.
    void TearDown() override {
        dlg.reset();
        platform::DeliverPostedMessages();
    }

    // Declared before dlg, which keeps a pointer to it: members are destroyed in reverse order, so
    // the owner outlives the dialog.
    RecordingTarget frame;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CPaperOffsetDlg> dlg;
};

TEST_F(PaperOffsetDlgTest, OpeningShowsTheValuesAsMillimetresWithTheirDirections) {
    // Offsets are signed tenths of a millimetre, negative to the left and up. So -15 shows as 1.5
    // with the left button checked, and 300 as 30.0 with the down button checked; the edits never
    // show a sign.
    CPaperOffsetDlg &d = open(-15, 300);
    EXPECT_EQ(g_bPaperOffsetDlgOpen, 1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("用紙全体の位置補正"));
    EXPECT_EQ(d.m_editX->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(d.m_radioLeft->isChecked());
    EXPECT_EQ(d.m_editY->text(), QStringLiteral("30.0"));
    EXPECT_TRUE(d.m_radioDown->isChecked());
    // Controls carry their decimal control number as object name, which is how a test can find
    // them without a member.
    EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("1131")), d.m_editX);
    EXPECT_FALSE(d.m_btnUp->icon().isNull());
    SaveScreenshot(d, "paper_offset_dlg.png");
    // The open flag falls when the dialog is destroyed, not merely when it is hidden.
    dlg.reset();
    EXPECT_EQ(g_bPaperOffsetDlgOpen, 0);
}

TEST_F(PaperOffsetDlgTest, TypedAmountsAreReadAsTenthsAndHeldWithinThirtyMillimetres) {
    // Further digits are cut, not rounded: 1.27 gives 12 tenths, not 13. The sign comes from the
    // direction button, so 1.5 typed while left is shown gives -15. A number too long for an int
    // ends at the limit of 300 instead of wrapping, and letters count as 0.
    struct Case {
        int startX; // sets the direction shown before typing
        const char *typed;
        const char *shown;
        int value;
        bool right;
    } cases[] = {
        {5, "45", "30.0", 300, true},   {5, "1.27", "1.2", 12, true},
        {5, "abc", "0.0", 0, true},     {5, "0", "0.0", 0, true}, // a typed 0 keeps 右へ
        {-5, "1.5", "1.5", -15, false}, {5, "99999999999999999999", "30.0", 300, true},
    };
    for (const Case &c : cases) {
        // Return also accepts the dialog, as a test below checks, so each case needs a fresh one.
        CPaperOffsetDlg &d = open(c.startX, 0);
        Enter(d.m_editX, QString::fromUtf8(c.typed));
        EXPECT_EQ(d.m_editX->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(d.m_nOffsetX, c.value) << c.typed;
        EXPECT_EQ(d.m_radioRight->isChecked(), c.right) << c.typed;
        EXPECT_EQ(d.m_radioLeft->isChecked(), !c.right) << c.typed;
    }
}

TEST_F(PaperOffsetDlgTest, ArrowButtonsStepAndStopAtThirtyMillimetres) {
    CPaperOffsetDlg &d = open(0, 0);
    d.m_radioRight->click(); // 0 with 右へ
    // One step is a tenth of a millimetre on the signed value: 0 becomes -1, and crossing zero
    // moves the direction button from right to left while the edit shows 0.1.
    QTest::mouseClick(d.m_btnLeft, Qt::LeftButton);
    EXPECT_EQ(d.m_nOffsetX, -1);
    EXPECT_EQ(d.m_editX->text(), QStringLiteral("0.1"));
    EXPECT_TRUE(d.m_radioLeft->isChecked());

    // Set straight into the members, one step short of both limits. The first click of each button
    // reaches 300 and -300, and the other two must change nothing.
    d.m_nOffsetX = 299;
    d.m_nOffsetY = -299;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(d.m_btnRight, Qt::LeftButton);
        QTest::mouseClick(d.m_btnUp, Qt::LeftButton);
    }
    EXPECT_EQ(d.m_nOffsetX, 300);
    EXPECT_EQ(d.m_nOffsetY, -300);
    EXPECT_EQ(d.m_editY->text(), QStringLiteral("30.0"));
    EXPECT_TRUE(d.m_radioUp->isChecked());
    // At full shift the moved paper reaches the edge of the preview.
    const QRect paper = d.m_preview->PaperRect();
    // Both axes are measured against the same distance, the gap above the unshifted paper, so one
    // scale serves both directions of the preview.
    const QRect moved = d.m_preview->ShiftedPaperRect();
    EXPECT_EQ(moved.left() - paper.left(), paper.top());
    EXPECT_EQ(paper.top() - moved.top(), paper.top());
    SaveScreenshot(d, "paper_offset_dlg_shifted.png");

    d.m_nOffsetX = -300;
    QTest::mouseClick(d.m_btnLeft, Qt::LeftButton);
    EXPECT_EQ(d.m_nOffsetX, -300);
}

TEST_F(PaperOffsetDlgTest, ArrowKeysMoveTheCorrectionOnlyFromAButton) {
    CPaperOffsetDlg &d = open(0, 0);
    // With the focus on a push button the arrows step the offsets, and the focus stays put instead
    // of wandering to a neighbouring button.
    d.m_btnOK->setFocus();
    QTest::keyClick(d.m_btnOK, Qt::Key_Left);
    QTest::keyClick(d.m_btnOK, Qt::Key_Down);
    EXPECT_EQ(d.m_nOffsetX, -1);
    EXPECT_EQ(d.m_nOffsetY, 1);
    EXPECT_EQ(d.focusWidget(), d.m_btnOK);

    d.m_editX->setFocus();
    // The edit shows 0.1, so 3 is the end of the text. Left must move the cursor to 2 and leave
    // the offset at -1.
    d.m_editX->setCursorPosition(3);
    QTest::keyClick(d.m_editX, Qt::Key_Left);
    EXPECT_EQ(d.m_editX->cursorPosition(), 2);
    QTest::keyClick(d.m_editX, Qt::Key_Up);
    d.m_radioDown->setFocus();
    QTest::keyClick(d.m_radioDown, Qt::Key_Right);
    EXPECT_EQ(d.m_nOffsetX, -1);
    EXPECT_EQ(d.m_nOffsetY, 1);
}

TEST_F(PaperOffsetDlgTest, OkTakesAnAmountTheEditHasNotReportedYet) {
    CPaperOffsetDlg &d = open(0, 5);
    // The dialog opened with 5, which is downwards, so 2.5 becomes +25. OK has to read the edit
    // itself, since no Return was sent.
    Type(d.m_editY, QStringLiteral("2.5"));
    QTest::mouseClick(d.m_btnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_nOffsetY, 25);
    EXPECT_EQ(d.m_nDirY, 1);
}

TEST_F(PaperOffsetDlgTest, EnterInAnAmountAcceptsWithItAndEscapeCancels) {
    for (bool vertical : {false, true}) {
        CPaperOffsetDlg &d = open(0, 0);
        ASSERT_TRUE(d.m_btnOK->isDefault());
        Enter(vertical ? d.m_editY : d.m_editX, QStringLiteral("3.5"));
        EXPECT_EQ(d.result(), QDialog::Accepted) << vertical;
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(vertical ? d.m_nOffsetY : d.m_nOffsetX, -35) << vertical; // 0 showed 左へ / 上へ
    }
    CPaperOffsetDlg &d = open(0, 0);
    // No Return here, as that would accept the dialog before Escape could cancel it.
    Type(d.m_editX, QStringLiteral("1"));
    QTest::keyClick(d.m_editX, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
}

// A label with a mnemonic shows it underlined only with a buddy; without
// one the user reads a raw "&".
TEST(PrintDialogs, EveryMnemonicLabelHasItsControl) {
    PrintDlgChoices start;
    start.printer.pdf = true;
    CPrintDlg print(start);
    CPrinterSetupDlg setup(start.printer);
    RecordingTarget owner;
    CPaperOffsetDlg offset(&owner);
    CPrintScaleDlg scale;
    // Counting the labels keeps the loop from passing merely because it found none to check.
    int mnemonics = 0;
    for (QDialog *dlg : std::initializer_list<QDialog *>{&print, &setup, &offset, &scale}) {
        for (QLabel *label : dlg->findChildren<QLabel *>()) {
            if (!label->text().contains(QLatin1Char('&')))
                continue;
            ++mnemonics;
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }
    EXPECT_GE(mnemonics, 4); // プリンタ名, 件目から, 件目まで, 部数
    EXPECT_EQ(print.findChild<QLabel *>(QStringLiteral("1093"))->buddy(), print.m_comboPrinter);
    EXPECT_EQ(print.findChild<QLabel *>(QStringLiteral("1092"))->buddy(), print.m_editCopies);
}

TEST_F(PaperOffsetDlgTest, TestPrintAsksThenPrintsWithTheShownValuesAndStaysOpen) {
    CPaperOffsetDlg &d = open(10, 0);
    // The answer is set before the click, because the box is asked for and answered inside it.
    // Cancel must send no command.
    boxes.answer(IDCANCEL);
    QTest::mouseClick(d.m_btnTestPrint, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(),
              QStringLiteral("表示されているレコードを1件テスト印刷します\r\nよろしいですか？"));
    EXPECT_EQ(frame.count(WM_COMMAND), 0);

    Type(d.m_editY, QStringLiteral("3")); // not yet reported
    boxes.answer(IDOK);
    QTest::mouseClick(d.m_btnTestPrint, Qt::LeftButton);
    ASSERT_EQ(frame.count(WM_COMMAND), 1);
    // No posted messages are delivered between the click and this check, so the command has to be
    // sent directly.
    EXPECT_EQ(frame.received.back(), (ReceivedMessage{WM_COMMAND, ID_FILE_PRINT_TEST, 0}));
    EXPECT_EQ(g_ptTestPrintOffset, (POINT{10, -30})); // 0 opened as 上へ
    EXPECT_EQ(g_pTestPrintDlg, &d);
    EXPECT_TRUE(d.isVisible());
    dlg.reset();
    // The global pointer must be cleared with the dialog, or later code would follow it to a
    // destroyed object.
    EXPECT_EQ(g_pTestPrintDlg, nullptr);
}

class PrintScaleDlgTest : public testing::Test {
  protected:
    // The scales are set before the dialog is made, as they are both what it shows on opening and
    // what Cancel returns to. The dialog is not handed app, yet its edits change app's values.
    void SetUp() override {
        app.m_nPrintScaleX = 100;
        app.m_nPrintScaleY = 105;
        dlg = std::make_unique<CPrintScaleDlg>(&frame);
        // Two separate receivers: redraw requests go to view and the end of the dialog to frame,
        // so the tests can count them apart.
        dlg->SetNotifyWnd(&view);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    void TearDown() override {
        dlg.reset();
        platform::DeliverPostedMessages();
    }

    CVorlanApp app;
    RecordingTarget frame;
    RecordingTarget view;
    std::unique_ptr<CPrintScaleDlg> dlg;
};

TEST_F(PrintScaleDlgTest, EnteredValueIsAppliedAndRedrawnOnce) {
    EXPECT_EQ(dlg->m_editScaleX->text(), QStringLiteral("100"));
    EXPECT_EQ(dlg->m_editScaleY->text(), QStringLiteral("105"));
    SaveScreenshot(*dlg, "print_scale_dlg.png");
    Enter(dlg->m_editScaleX, QStringLiteral("110"));
    EXPECT_EQ(app.m_nPrintScaleX, 110);
    EXPECT_EQ(app.m_nPrintScaleY, 105);
    EXPECT_EQ(view.count(UM_REDRAW), 1);
    EXPECT_EQ(frame.count(UM_ENDPRINTSCALE), 0);

    // The arrows stop at 120 and apply at once too.
    dlg->m_editScaleX->setText(QStringLiteral("120"));
    // The edit holds 120 while 110 is still applied. Stepping up cannot pass 120, but the shown
    // value is applied all the same, which accounts for the second redraw.
    platform::SendMessage(dlg->m_editScaleX, UM_SPINUP);
    platform::DeliverPostedMessages();
    EXPECT_EQ(app.m_nPrintScaleX, 120);
    EXPECT_EQ(view.count(UM_REDRAW), 2);
}

TEST_F(PrintScaleDlgTest, AnythingOutsideTheRangeKeepsAndShowsTheOldValue) {
    // The range is 80 to 120, with 79 and 121 just outside it. Trailing letters spoil the whole
    // entry: 110x is not read as 110.
    for (const char *typed : {"abc", "0", "5000", "79", "121", "", "110x"}) {
        Enter(dlg->m_editScaleY, QString::fromUtf8(typed));
        EXPECT_EQ(app.m_nPrintScaleY, 105) << typed;
        EXPECT_EQ(dlg->m_editScaleY->text(), QStringLiteral("105")) << typed;
    }
    EXPECT_EQ(app.m_nPrintScaleX, 100);
    EXPECT_EQ(view.count(UM_REDRAW), 0);
}

TEST_F(PrintScaleDlgTest, CancelRestoresTheOpeningValuesAndEndsTheDialog) {
    Enter(dlg->m_editScaleX, QStringLiteral("90"));
    Enter(dlg->m_editScaleY, QStringLiteral("115"));
    // Makes sure that the edit had taken effect, since otherwise the restored 100 below would
    // prove nothing.
    ASSERT_EQ(app.m_nPrintScaleX, 90);
    QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
    EXPECT_EQ(app.m_nPrintScaleX, 100);
    EXPECT_EQ(app.m_nPrintScaleY, 105);
    EXPECT_EQ(frame.count(UM_ENDPRINTSCALE), 0); // posted
    platform::DeliverPostedMessages();
    EXPECT_EQ(frame.count(UM_ENDPRINTSCALE), 1);
    EXPECT_TRUE(dlg->isVisible()); // the frame ends it

    // Escape takes the same way as the Cancel button. The dialog is still there to receive it, so
    // a second end message follows.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    platform::DeliverPostedMessages();
    EXPECT_EQ(frame.count(UM_ENDPRINTSCALE), 2);
}

TEST_F(PrintScaleDlgTest, OkKeepsTheValuesEvenOneNotYetReported) {
    Type(dlg->m_editScaleY, QStringLiteral("95"));
    dlg->m_checkSample->click(); // read by nobody
    QTest::mouseClick(dlg->m_btnOK, Qt::LeftButton);
    // Checked before the posted messages are delivered: the click itself applies the unreported
    // 95. The check after delivery shows that ending the dialog does not undo it.
    EXPECT_EQ(app.m_nPrintScaleY, 95);
    platform::DeliverPostedMessages();
    EXPECT_EQ(frame.count(UM_ENDPRINTSCALE), 1);
    EXPECT_EQ(app.m_nPrintScaleY, 95);
}

} // namespace

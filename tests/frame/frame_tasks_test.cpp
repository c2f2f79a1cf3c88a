// The frame's modeless dialogs and the modes they hold, scanned pages on
// their way to the view, the scanner set-up, help and the update command,
// around a stand-in view.
#include "platform/desktop/desktop_open.h"
#include "platform/messages.h"
#include "platform/window_layer/popup_menu.h"
#include "shell/frame/main_frame.h"
#include "shell/app/vorlan_app.h"
#include "support/dialog_script.h"
#include "support/test_command_view.h"
#include "support/test_support.h"
#include "view/commands/command_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

constexpr LRESULT Packed(int mode, int value) {
    return LRESULT(uint32_t(mode & 0xFFFF) | (uint32_t(value & 0xFFFF) << 16));
}

class FrameTasksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The scanner choice and the update server live in the user's
        // settings: keep them in a folder of the tests' own, and scan with
        // SANE's test device only.
        static testsupport::TempDir config;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // dll.conf before SANE can read it.
        std::ofstream(config.file("dll.conf")) << "test\n";
        setenv("SANE_CONFIG_DIR", config.path().c_str(), 1);
    }
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        app->SetDefaultSettings();
        app->m_szAppDir = dir.path() + "/";
        // The page test writes Work/Temp0001.bmp itself, and an ofstream does not create missing
        // folders.
        std::system(("mkdir -p '" + dir.path() + "/Work'").c_str());
        // The factory runs inside CreateMainFrame and fills the three parts with one object, so
        // view is set by the time the call returns.
        frame.reset(static_cast<CMainFrame *>(CreateMainFrame(*app, [this](QWidget *parent) {
            view = new TestCommandView(parent);
            return FormViewParts{view, view, view};
        })));
        // Without this the start-up request would stand first in ModeRequests() and break the
        // exact lists compared below.
        view->messages.clear(); // the splitter's first mode
    }
    // The help test's opener refers to a local of that test, so it must not stay installed once
    // the test is over.
    void TearDown() override {
        frame.reset();
        platform::SetUrlOpener({});
    }

    // The UM_SETMODE requests the view got, as (mode, value) pairs.
    std::vector<std::pair<int, int>> ModeRequests() const {
        std::vector<std::pair<int, int>> out;
        for (const StubMessage &m : view->Received(UM_SETMODE))
            out.emplace_back(int(m.wParam), int(m.lParam));
        return out;
    }
    // Lets queued events run before a test looks again at dialog pointers, modality or the active
    // window. It waits for no condition; what takes longer is polled with qWait.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    TestCommandView *view = nullptr;
    // Declared last and so destroyed first, while the application and the folder it was built from
    // still exist.
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameTasksTest, EachModelessDialogBringsBackTheModeItReplaced) {
    // Find opens over field creation with the pane shown (1, 1), the skew
    // prompt over the mode find left (5, 0).
    view->SetAnswer(UM_SETMODE, Packed(1, 1));
    frame->OnCommand(ID_EDIT_FIND);
    ASSERT_TRUE(frame->m_pFindDlg);
    // Changed between the two commands, so that each dialog has a different mode to keep: (1, 1)
    // for find, (5, 0) for the skew prompt.
    view->SetAnswer(UM_SETMODE, Packed(5, 0));
    frame->OnCommand(ID_IMAGE_DESKEW_MANUAL);
    ASSERT_TRUE(frame->m_pSkewDlg);
    // A second skew command only brings the open prompt forward.
    QWidget *skew = frame->m_pSkewDlg;
    frame->OnCommand(ID_IMAGE_DESKEW_MANUAL);
    EXPECT_EQ(frame->m_pSkewDlg, skew);

    // Ended in the order they were opened, not the reverse: find puts back (1, 1) although the
    // skew prompt is still up, and the prompt then puts back its own (5, 0).
    platform::SendMessage(frame.get(), UM_ENDFIND);
    platform::SendMessage(frame.get(), UM_ENDSKEW);
    Settle();
    EXPECT_FALSE(frame->m_pFindDlg);
    EXPECT_FALSE(frame->m_pSkewDlg);
    // One (6, -1) for two skew commands: bringing the open prompt forward must not ask for the
    // mode again, or the saved (5, 0) would be replaced.
    EXPECT_EQ(ModeRequests(), (std::vector<std::pair<int, int>>{{5, -1}, {6, -1}, {1, 1}, {5, 0}}));
    // An end message with no dialog open changes nothing.
    platform::SendMessage(frame.get(), UM_ENDSKEW);
    EXPECT_EQ(ModeRequests().size(), 4u);
}

TEST_F(FrameTasksTest, TheMainWindowIsActiveAgainWhenATaskDialogEnds) {
    // Without it the accelerators (the zoom keys while typing) would wait
    // for a click on the form.
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    for (UINT command : {ID_EDIT_FIND, ID_EDIT_REPLACE}) {
        SCOPED_TRACE(command);
        frame->OnCommand(command);
        QWidget *dlg = command == ID_EDIT_FIND ? frame->m_pFindDlg.data() : frame->m_pReplaceDlg.data();
        ASSERT_TRUE(dlg);
        // The dialog has to take the activation first; otherwise the check after its end could
        // pass without the frame ever having lost it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        platform::SendMessage(frame.get(), command == ID_EDIT_FIND ? UM_ENDFIND : UM_ENDREPLACE);
        Settle();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        EXPECT_EQ(QApplication::activeWindow(), frame.get());
    }
}

TEST_F(FrameTasksTest, ReplaceTakesASnapshotFirstAndASavedValueOfMinusOneComesBack) {
    // The high word holds 0xFFFF and has to be read back as a signed 16-bit number; unsigned, the
    // request at the end would carry 65535 instead of -1.
    view->SetAnswer(UM_SETMODE, Packed(1, -1));
    frame->OnCommand(ID_EDIT_REPLACE);
    ASSERT_TRUE(frame->m_pReplaceDlg);
    ASSERT_GE(view->messages.size(), 2u);
    // Other messages may lie between the two; their relative order is what counts, since a
    // snapshot taken after the mode change would come too late.
    std::vector<UINT> order;
    for (const StubMessage &m : view->messages)
        if (m.msg == UM_RECORDUNDO || m.msg == UM_SETMODE)
            order.push_back(m.msg);
    EXPECT_EQ(order, (std::vector<UINT>{UM_RECORDUNDO, UM_SETMODE}));
    EXPECT_EQ(view->Received(UM_RECORDUNDO).front().wParam, 5u);
    platform::SendMessage(frame.get(), UM_ENDREPLACE);
    Settle();
    EXPECT_EQ(ModeRequests().back(), (std::pair<int, int>{1, -1}));
}

TEST_F(FrameTasksTest, APageArrivingUnderADialogWaitsAndWithoutAViewIsDeleted) {
    const std::string page = dir.file("Work/Temp0001.bmp");
    std::ofstream(page) << "page";
    QDialog modal(frame.get());
    modal.setModal(true);
    // Shown with show() rather than exec(), so the test goes on running while the dialog is modal.
    modal.show();
    Settle();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    platform::SendMessage(frame.get(), UM_SCANNEDIMAGE, 300, platform::ToLParam(page.c_str()));
    EXPECT_TRUE(view->Received(UM_SCANNEDIMAGE).empty());
    modal.hide();
    QElapsedTimer t;
    t.start();
    // The page comes some time after the dialog has gone, so the test polls for up to three
    // seconds. The 300 in wParam has to survive the wait.
    while (view->Received(UM_SCANNEDIMAGE).empty() && t.elapsed() < 3000)
        QTest::qWait(20);
    ASSERT_EQ(view->Received(UM_SCANNEDIMAGE).size(), 1u);
    EXPECT_EQ(view->Received(UM_SCANNEDIMAGE).front().wParam, 300u);

    // A frame without a view removes the page at once.
    std::unique_ptr<CMainFrame> bare(static_cast<CMainFrame *>(CreateMainFrame(*app, {})));
    platform::SendMessage(bare.get(), UM_SCANNEDIMAGE, 300, platform::ToLParam(page.c_str()));
    EXPECT_FALSE(std::ifstream(page).good());
}

TEST_F(FrameTasksTest, AScanAsksAboutTheFormAndBringsThePageAtTheChosenResolution) {
    testsupport::DialogScript script;
    script.then([](QDialog &dlg) {
        auto *res = testsupport::Child<QComboBox>(dlg, "ScannerResolution");
        ASSERT_NE(res, nullptr);
        // Looked up by the stored value, so the test does not depend on where 200 stands in the
        // list.
        res->setCurrentIndex(res->findData(200));
        dlg.accept();
    });
    frame->OnCommand(ID_SCANNER_SETUP);
    ASSERT_EQ(script.shown(), (std::vector<QString>{QStringLiteral("ScannerSetup")}));

    // A refusal must stop the command after one question: no message box and no progress window.
    view->confirmDiscardAnswer = FALSE;
    frame->OnCommand(ID_FILE_SCAN);
    EXPECT_EQ(view->confirmDiscardCalls, 1);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_FALSE(frame->findChild<QWidget *>(QStringLiteral("ScanProgress")));

    view->confirmDiscardAnswer = TRUE;
    frame->OnCommand(ID_FILE_SCAN);
    QElapsedTimer t;
    t.start();
    while (view->Received(UM_SCANNEDIMAGE).empty() && t.elapsed() < 30000)
        QTest::qWait(20);
    ASSERT_EQ(view->Received(UM_SCANNEDIMAGE).size(), 1u) << boxes.last().toStdString();
    EXPECT_EQ(view->Received(UM_SCANNEDIMAGE).front().wParam, 200u);
}

TEST_F(FrameTasksTest, TheRotateDropDownRunsTheChosenTurn) {
    QStringList items;
    platform::SetPopupMenuPresenter([&](QMenu &menu, const QPoint &) -> QAction * {
        for (QAction *a : menu.actions())
            items << a->text();
        return menu.actions().at(1); // 右90度
    });
    frame->OnCommand(ID_IMAGE_ROTATE_MENU);
    // Cleared here because the presenter refers to the local items and TearDown resets just the
    // URL opener.
    platform::SetPopupMenuPresenter({});
    EXPECT_EQ(items, (QStringList{QStringLiteral("左90度"), QStringLiteral("右90度"), QStringLiteral("180度"),
                                  QStringLiteral("自動補正"), QStringLiteral("手動補正...")}));
    ASSERT_FALSE(view->executed.empty());
    EXPECT_EQ(view->executed.back(), ID_IMAGE_ROTATE_RIGHT);
}

TEST_F(FrameTasksTest, HelpOpensTheGuideAndUpdateWithoutAServerSaysSoWithoutConnecting) {
    QUrl opened;
    platform::SetUrlOpener([&](const QUrl &url) {
        opened = url;
        return true;
    });
    frame->OnCommand(ID_HELP_TOPICS);
    EXPECT_TRUE(opened.toLocalFile().endsWith(QStringLiteral("index.html"))) << opened.toString().toStdString();

    boxes.answer(IDOK); // yes, look for an update
    frame->OnCommand(ID_AUTO_UPDATE);
    // The question answered with IDOK and then the report. No server is set because the settings
    // folder is the suite's own.
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.last(), QStringLiteral("アップデートサーバーが設定されていません"));
}

} // namespace

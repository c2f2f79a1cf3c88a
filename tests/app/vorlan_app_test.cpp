// The application object in this process: its settings, the splash wait, the
// version box, the key pre-translation and the profile.
#include "model/attr/default_field_attr.h"
#include "platform/temp_files.h"
#include "shell/app/about_dlg.h"
#include "shell/app/settings_file.h"
#include "shell/app/splash_wnd.h"
#include "shell/app/vorlan_app.h"
#include "support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// AfxGetApp() must answer with this object as soon as the constructor is done, before any settings
// are loaded.
TEST(VorlanApp, ConstructionGivesTheStartValues) {
    CVorlanApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.m_nPrintScaleX, 100);
    EXPECT_EQ(app.m_nPrintScaleY, 100);
    EXPECT_EQ(app.m_bModified, 0);
    EXPECT_EQ(app.m_bImageModified, 0);
    EXPECT_EQ(app.m_bPrevInstance, 0);
    EXPECT_EQ(app.m_bStartFailed, 0);
    EXPECT_EQ(app.m_pSplash, nullptr);
}

// GetDefaultFieldAttr() is a free function that follows the living application object: a write to
// m_defFieldAttr shows through it with no call in between.
TEST(VorlanApp, FieldsDrawnByHandStartFromTheSettingsRecord) {
    {
        CVorlanApp app;
        app.SetDefaultSettings();
        app.m_defFieldAttr.nAlignH = 2;
        app.m_defFieldAttr.crText = 0x0000FF;
        EXPECT_EQ(GetDefaultFieldAttr().nAlignH, 2);
        EXPECT_EQ(GetDefaultFieldAttr().crText, 0x0000FFu);
    }
    // Gone with the application object: the factory record again.
    EXPECT_EQ(GetDefaultFieldAttr().nAlignH, 0);
}

// The two application objects live one after the other, so the second can know the values only
// through the file the first one saved.
TEST(VorlanApp, SettingsGoToAndComeFromTheProgramFolder) {
    testsupport::TempDir dir;
    {
        CVorlanApp app;
        // The folder is given with its closing slash; the path checked at the end has a single
        // slash between folder and file name.
        app.m_szAppDir = dir.path() + "/";
        app.LoadSettings(); // none there yet: defaults, no message
        app.m_env.nLoadRotation = 2;
        app.m_saReplaceHistory = {"abc"};
        app.SetMainWndRect(RECT{10, 20, 810, 620});
        app.SaveSettings();
    }
    CVorlanApp app;
    app.m_szAppDir = dir.path() + "/";
    // Set up before LoadSettings() so that a complaint about the file would be caught; an empty
    // list means the file was accepted.
    testsupport::MessageBoxRecorder boxes;
    app.LoadSettings();
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(app.m_env.nLoadRotation, 2);
    EXPECT_EQ(app.m_saReplaceHistory, std::vector<std::string>{"abc"});
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(app.GetMainWndRect(), (RECT{10, 20, 810, 620}));
    EXPECT_EQ(app.SettingsFilePath(), dir.path() + "/vlf_bsc_env.vle");
}

TEST(VorlanApp, StartFileIsHeldOnceAndRemovedByItsHolder) {
    testsupport::TempDir dir;
    CVorlanApp first;
    first.m_szAppDir = dir.path() + "/";
    ASSERT_TRUE(first.LockStartFile());
    {
        CVorlanApp second;
        second.m_szAppDir = dir.path() + "/";
        testsupport::MessageBoxRecorder boxes;
        // The hold belongs to the object, not to the process: a second application object in this
        // same process is refused as well.
        EXPECT_FALSE(second.LockStartFile());
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QStringLiteral("ルミナリスは他のユーザによって起動されています")});
        // Unlocking without holding must do nothing; if it deleted the file, the first holder
        // would lose its mark.
        second.UnlockStartFile();
        EXPECT_TRUE(platform::FileExists(first.StartFilePath()));
    }
    first.UnlockStartFile();
    EXPECT_FALSE(platform::FileExists(first.StartFilePath()));
}

// A clock that stands still for a while and then jumps two seconds, so a wait
// that ignored the click would still end, and the test can tell.
struct StillClock {
    int jumpAfter = 200;
    int calls = 0;
    // With jumpAfter at 200, calls 1 to 199 give 1000 and call 200 gives 1002. Tests read the call
    // count to learn how long the wait went on.
    time_t now() {
        ++calls;
        return calls < jumpAfter ? 1000 : 1002;
    }
};

TEST(SplashWait, ClickEndsTheWaitBecauseEventsKeepFlowing) {
    CSplashWnd splash("/nonexistent/SPLVLF10");
    splash.show();
    StillClock clock;
    // Posted, not sent: the click sits in the queue and arrives only if the wait itself processes
    // events. The queue takes ownership of the event, so it has to come from new.
    QCoreApplication::postEvent(&splash, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    WaitForSplash(splash, 1000, kSplashSeconds, [&] { return clock.now(); });
    EXPECT_EQ(splash.m_bClicked, 1);
    // Fewer than 200 calls means the clock never jumped, so it was the click that ended the wait.
    EXPECT_LT(clock.calls, 200);
}

TEST(SplashWait, EndsWhenTheSecondsHaveGoneBy) {
    CSplashWnd splash("/nonexistent/SPLVLF10");
    // Calls 1 to 4 give the start time 1000 and call 5 gives 1002, so the wait must stop exactly
    // at the fifth look at the clock.
    StillClock clock{5};
    WaitForSplash(splash, 1000, kSplashSeconds, [&] { return clock.now(); });
    EXPECT_EQ(splash.m_bClicked, 0);
    EXPECT_EQ(clock.calls, 5);
}

TEST(SplashWait, NoWaitAtAllWhenSwitchedOff) {
    CSplashWnd splash("/nonexistent/SPLVLF10");
    StillClock clock;
    // With zero seconds the wait returns before it asks the clock even once.
    WaitForSplash(splash, 1000, 0, [&] { return clock.now(); });
    EXPECT_EQ(clock.calls, 0);
}

TEST(SplashWnd, PaintsItsPictureOrTheProgramNameWithoutOne) {
    testsupport::TempDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The file name has no suffix from which Qt could tell the format, so BMP is named here.
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("SPLVLF10")), "BMP"));

    CSplashWnd withPicture(dir.file("SPLVLF10"));
    EXPECT_FALSE(withPicture.m_image.isNull());
    QImage shot = withPicture.grab().toImage();
    // The point (10, 10) lies inside the 40 by 30 picture; in the window without a picture the
    // same point must show the white ground.
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));

    CSplashWnd without(dir.file("missing"));
    EXPECT_TRUE(without.m_image.isNull());
    EXPECT_EQ(without.grab().toImage().pixelColor(10, 10), QColor(Qt::white));
}

TEST(AboutDlg, ShowsCaptionProductAndVersion) {
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(ルミナリス)"));
    EXPECT_EQ(dlg.m_productLine->text(), QStringLiteral("ルミナリス v.1.0 (R1a)"));
    EXPECT_FALSE(dlg.m_secondLine->text().isEmpty());
}

TEST(VorlanApp, KeyPressesReachTheMainWindowFirstAndOnce) {
    CVorlanApp app;
    QWidget window;
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    // Without focus on the line edit the key path cannot be tested, so the test is skipped here
    // and does not fail.
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "no keyboard focus on this platform";

    int seen = 0;
    bool useUp = false;
    // The lambda holds references to both locals, so setting useUp later changes the answer of the
    // translator already installed.
    app.SetKeyPreTranslator([&](QObject *, QKeyEvent *key) {
        ++seen;
        return useUp && key->key() == Qt::Key_A;
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("b"));

    // From now on the translator claims the A key: it is still called, so seen goes to 2, but the
    // edit never gets the letter and keeps "b".
    useUp = true;
    QKeyEvent used(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(edit, &used);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(edit->text(), QStringLiteral("b"));
}

TEST(VorlanApp, RecentFileListKeepsFourNewestFirstThroughTheProfile) {
    // Switched on before the first application object exists, so Qt's standard locations already
    // point to test folders when the profile is used.
    QStandardPaths::setTestModeEnabled(true);
    {
        CVorlanApp app;
        app.LoadStdProfileSettings(kRecentFileCount);
        // Five names go into a list of four, so a.vld drops out. Adding c.vld again moves it to
        // the front without a second entry: e, d, c, b becomes c, e, d, b.
        for (const char *name : {"a.vld", "b.vld", "c.vld", "d.vld", "e.vld", "c.vld"})
            app.AddToRecentFileList(QString::fromLatin1(name));
        app.SaveStdProfileSettings();
    }
    CVorlanApp app;
    app.LoadStdProfileSettings(kRecentFileCount);
    EXPECT_EQ(app.GetRecentFileList(),
              (QStringList{QStringLiteral("c.vld"), QStringLiteral("e.vld"), QStringLiteral("d.vld"),
                           QStringLiteral("b.vld")}));
}

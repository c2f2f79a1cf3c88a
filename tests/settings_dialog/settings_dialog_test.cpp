// The environment settings dialog: what OK stores, what the hidden controls
// keep, and that Cancel stores nothing, also after the field defaults were
// edited through 設定....
#include "shell/dialogs/settings_dlg.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using testsupport::Child;

namespace {

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.SetDefaultSettings();
        CEnvSettingsDlg::SetFieldDefaultsEditor([this](QWidget *, FieldAttrRec &attr) {
            ++editorRuns;
            attr.nFontSize = 20;
            return true;
        });
    }
    void TearDown() override { CEnvSettingsDlg::SetFieldDefaultsEditor({}); }

    // Runs the dialog with one scripted step; returns IDOK or IDCANCEL.
    int Run(testsupport::DialogScript::Step step) {
        // The script must exist before DoModal and live until it returns, since it presents
        // dialogs only during its lifetime. A step that leaves the dialog open ends it as
        // cancelled.
        testsupport::DialogScript script;
        script.then(std::move(step));
        CEnvSettingsDlg dlg(settings);
        return dlg.DoModal();
    }

    CVorlanSettings settings;
    int editorRuns = 0;
};

// ClickButton silently does nothing when the name is unknown; the assertion turns a renamed
// control into a failure. It ends only this function, so the step carries on.
void Click(QDialog &dlg, const char *name) {
    ASSERT_NE(Child(dlg, name), nullptr) << name;
    testsupport::ClickButton(dlg, name);
}

TEST_F(SettingsDialogTest, BlackAndWhiteStoresOneAndReopeningShowsIt) {
    ASSERT_EQ(settings.m_env.nDisplayMode, 0);
    EXPECT_EQ(Run([](QDialog &dlg) {
                  Click(dlg, "display1");
                  Click(dlg, "ok");
              }),
              IDOK);
    EXPECT_EQ(settings.m_env.nDisplayMode, 1);

    // The second dialog is built from the stored settings, so its buttons show what OK wrote. The
    // step clicks nothing, and the run ends as cancelled.
    Run([](QDialog &dlg) {
        EXPECT_TRUE(Child<QRadioButton>(dlg, "display1")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(dlg, "display0")->isChecked());
    });
}

TEST_F(SettingsDialogTest, HiddenValuesSurviveOk) {
    settings.m_env.nLoadRotation = 3;
    settings.m_env.nSkewCorrect = 1;
    settings.m_env.bAutoFields = 1;
    settings.m_env.bDottedSeparators = 0;
    // The whole structure is compared afterwards, so a change to any value it compares is caught,
    // not just to the four set here.
    const EnvSettings before = settings.m_env;
    EXPECT_EQ(Run([](QDialog &dlg) {
                  EXPECT_FALSE(Child<QRadioButton>(dlg, "rotation3")->isVisibleTo(&dlg));
                  Click(dlg, "ok");
              }),
              IDOK);
    EXPECT_EQ(settings.m_env, before);
}

TEST_F(SettingsDialogTest, ScaleAndFontRuleAreStored) {
    Run([](QDialog &dlg) {
        Child<QComboBox>(dlg, "scale")->setCurrentIndex(4);
        // The second tab is brought up before its font size button is clicked.
        Child<QTabWidget>(dlg, "tabs")->setCurrentIndex(1);
        Click(dlg, "fontsize0");
        Click(dlg, "ok");
    });
    EXPECT_EQ(settings.m_env.nDisplayScale, 4);
    EXPECT_EQ(settings.m_env.nNewFieldFontSize, 0);
}

// A scale index no list item shows is kept, not written back as "none".
TEST_F(SettingsDialogTest, OutOfRangeScaleIsKept) {
    settings.m_env.nDisplayScale = 12;
    Run([](QDialog &dlg) {
        // Qt's -1 means that nothing is selected; OK must not store it over the 12.
        EXPECT_EQ(Child<QComboBox>(dlg, "scale")->currentIndex(), -1);
        Click(dlg, "ok");
    });
    EXPECT_EQ(settings.m_env.nDisplayScale, 12);
}

TEST_F(SettingsDialogTest, FieldDefaultsChangeOnlyWithOk) {
    // Differs from the editor's 20, so the two checks below can tell a kept value from an edited
    // one.
    settings.m_defFieldAttr.nFontSize = 11;
    EXPECT_EQ(Run([](QDialog &dlg) {
                  Child<QTabWidget>(dlg, "tabs")->setCurrentIndex(1);
                  Click(dlg, "defaults");
                  Click(dlg, "cancel");
              }),
              IDCANCEL);
    // The editor did run and accept, so the 11 that remains is owed to Cancel alone.
    EXPECT_EQ(editorRuns, 1);
    EXPECT_EQ(settings.m_defFieldAttr.nFontSize, 11);

    Run([](QDialog &dlg) {
        Child<QTabWidget>(dlg, "tabs")->setCurrentIndex(1);
        Click(dlg, "defaults");
        Click(dlg, "ok");
    });
    EXPECT_EQ(settings.m_defFieldAttr.nFontSize, 20);
}

TEST_F(SettingsDialogTest, DefaultsButtonIsOffWithoutAnEditor) {
    // Undoes what SetUp installed, before the dialog is built.
    CEnvSettingsDlg::SetFieldDefaultsEditor({});
    CEnvSettingsDlg dlg(settings);
    EXPECT_FALSE(Child<QPushButton>(dlg, "defaults")->isEnabled());
}

// Looking at the dialog: LUMINARIS_GRAB=folder writes both tabs as images.
TEST_F(SettingsDialogTest, Grab) {
    // Skipped in ordinary runs; the pictures are written only when the variable names a folder.
    const char *folder = std::getenv("LUMINARIS_GRAB");
    if (!folder)
        GTEST_SKIP() << "set LUMINARIS_GRAB to a folder to write the pictures";
    Run([folder](QDialog &dlg) {
        dlg.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/settings_image.png"));
        Child<QTabWidget>(dlg, "tabs")->setCurrentIndex(1);
        dlg.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/settings_field.png"));
    });
}

} // namespace

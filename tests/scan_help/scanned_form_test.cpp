// A page scanned through SANE's test device into the real main window and
// form view over an opened form: the page replaces the form, and the
// automatic fields made on it are those that opening the same image gives.
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "shell/app/vorlan_app.h"
#include "shell/frame/main_frame.h"
#include "shell/image_load_env/image_load_env.h"
#include "support/main_window_with_view.h"
#include "support/dialog_script.h"
#include "support/saved_form.h"
#include "support/test_support.h"
#include "view/commands/command_ids.h"
#include "view/form_view/vorlan_view.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

struct FieldShape {
    RECT rc;
    int cells;
    bool operator==(const FieldShape &o) const {
        return rc.left == o.rc.left && rc.top == o.rc.top && rc.right == o.rc.right && rc.bottom == o.rc.bottom &&
               cells == o.cells;
    }
};

std::vector<FieldShape> Shapes(const CTmpl &tmpl) {
    std::vector<FieldShape> out;
    if (tmpl.pFields)
        for (const CField *f = tmpl.pFields->pNext; f != tmpl.pFields; f = f->pNext)
            out.push_back({f->rcField, f->attr.nCells});
    return out;
}

class ScannedFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The scanner choice lives in the user's settings: a folder of the
        // tests' own, and SANE's test device only, drawing its grid so that
        // the page has boxes.
        static testsupport::TempDir config;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        std::ofstream(config.file("dll.conf")) << "test\n";
        std::ofstream(config.file("test.conf")) << "test-picture \"Grid\"\n";
        setenv("SANE_CONFIG_DIR", config.path().c_str(), 1);
    }
    void SetUp() override {
        savedDpi = g_wImageDpi;
        app = std::make_unique<CVorlanApp>();
        app->SetDefaultSettings();
        app->m_szAppDir = dir.path() + "/";
        std::filesystem::create_directories(app->WorkFolderPath());
        app->m_env.bAutoFields = 0;
        app->m_env.nSkewCorrect = 0;
        env = std::make_unique<ScopedImageLoadEnvironment>(app.get());
        frame = testsupport::MakeMainWindowWithView(*app, view);
        frame->show();
    }
    void TearDown() override {
        frame.reset();
        env.reset();
        g_wImageDpi = savedDpi;
    }

    // F5 with the test device at 200 dpi; true when the page reached the view.
    bool ScanAPage() {
        testsupport::DialogScript script;
        script.then([](QDialog &dlg) {
            auto *res = testsupport::Child<QComboBox>(dlg, "ScannerResolution");
            if (res)
                res->setCurrentIndex(res->findData(200));
            dlg.accept();
        });
        frame->OnCommand(ID_SCANNER_SETUP);
        const std::string before = view->m_strImageFile;
        frame->OnCommand(ID_FILE_SCAN);
        QElapsedTimer t;
        t.start();
        while ((view->m_strImageFile == before || view->m_strImageFile.empty()) && t.elapsed() < 60000)
            QTest::qWait(20);
        return view->m_strImageFile != before && !view->m_strImageFile.empty();
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    testsupport::FileDialogRecorder files;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<ScopedImageLoadEnvironment> env;
    std::unique_ptr<CMainFrame> frame;
    CVorlanView *view = nullptr;
    WORD savedDpi = 0;
};

TEST_F(ScannedFormTest, AScanOverAnOpenedFormThenAutomaticFieldsGiveTheFieldsOfTheOpenedPage) {
    testsupport::SavedFormSpec spec;
    spec.width = 1600;
    spec.height = 1200;
    spec.fields = 3;
    spec.ruled = true;
    const std::string form = dir.file("form");
    ASSERT_TRUE(testsupport::WriteSavedForm(form, spec));
    ASSERT_EQ(view->OpenDocument(form + ".vld"), 1) << boxes.last().toStdString();
    ASSERT_GT(count_outline(view->m_pInnerCells), 0);

    ASSERT_TRUE(ScanAPage()) << boxes.last().toStdString();
    EXPECT_EQ(view->m_tmpl.nFieldCount, 0);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ルミナリス -新規"));
    const std::string page = dir.file("page.bmp");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(view->m_strImageFile), QString::fromStdString(page)));
    frame->OnCommand(ID_FIELD_AUTOCREATE);
    const std::vector<FieldShape> scanned = Shapes(view->m_tmpl);
    EXPECT_FALSE(scanned.empty());
    EXPECT_TRUE(boxes.texts().empty()) << boxes.last().toStdString();

    // The same page opened as an image file, then the automatic fields.
    app->m_bModified = 0;
    app->m_bImageModified = 0;
    files.answer(QString::fromStdString(page));
    frame->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(view->m_strDocPath, "");
    frame->OnCommand(ID_FIELD_AUTOCREATE);
    EXPECT_EQ(Shapes(view->m_tmpl), scanned);

    // And the form again: nothing of the page's cells is left to trip on.
    ASSERT_EQ(view->OpenDocument(form + ".vld"), 1);
    EXPECT_EQ(view->m_tmpl.nFieldCount, 3);
}

} // namespace

// Opening a form image in the real form view: the file dialog, the
// resolution question, the load and its failures, the cell lists, the fields
// made on the cells (size and box rules, drawn fields, the 999-field limit,
// digit counts, font sizes) and the fields as the canvas paints them.
#include "image/image_test_support.h"
#include "model/image/image_loading.h"
#include "model/image/work_image.h"
#include "platform/messages.h"
#include "platform/window_layer/modal_dialog.h"
#include "platform/sjis.h"
#include "shell/image_load_env/image_load_env.h"
#include "shell/app/vorlan_app.h"
#include "support/synthetic_form.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/commands/command_ids.h"
#include "view/dialogs/resolution_dlg.h"
#include "view/form_view/vorlan_view.h"

#include <QComboBox>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Writes the form's picture as a 1-bit file: BMP, or G4 TIFF.
void WriteForm(const synthetic::Form &form, const std::string &path, int dpi, bool tiff = false) {
    // The dpi written to the file is passed apart from the dpi the form was drawn at, so a 300 dpi
    // drawing can carry a 72 dpi header and so bring up the resolution question.
    imagetest::Pict pict(form);
    pict.setFile(path);
    pict.pi.nDpi = int16_t(dpi);
    pict.pi.nFormat = tiff ? PICT_FMT_TIFF : PICT_FMT_BMP;
    pict.pi.nCompression = tiff ? PICT_COMP_G4 : 0;
    // SaveImageFileProc reports success as 1. A fatal assertion leaves just this helper, so the
    // calling test goes on to its next statement.
    ASSERT_EQ(SaveImageFileProc(&pict.pi), 1);
}

// Counts the recorded boxes whose whole text equals the given one. A message with anything before
// or after it is not counted, and no match gives 0.
int CountText(const testsupport::MessageBoxRecorder &boxes, const char *utf8) {
    int n = 0;
    for (const QString &t : boxes.texts())
        n += t == QString::fromUtf8(utf8);
    return n;
}

// Fixture that drives the real view inside a stub frame, with message boxes, the file dialog and
// modal dialogs answered by the test. The app points at a temporary folder. Tests change the app's
// settings and the queued answers, call Open, and then read the state of the view and the app.
class ImageOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The image dpi is a global that opening an image changes, so it is saved here and put
        // back in TearDown to keep the tests independent.
        savedDpi = g_wImageDpi;
        app = std::make_unique<CVorlanApp>();
        // The folders are pointed into the temporary directory before WorkFolderPath is asked for,
        // so the work folder is created under it.
        app->m_szAppDir = dir.path() + "/";
        std::filesystem::create_directories(app->WorkFolderPath());
        app->m_szImageOpenDir = dir.path();
        // Automatic fields are off by default here. A test that wants fields made while opening
        // sets bAutoFields itself.
        app->m_env.bAutoFields = 0;
        app->m_env.nSkewCorrect = 0;
        app->m_env.bDottedSeparators = 1;
        app->m_env.nNewFieldFontSize = 0;
        app->m_env.nDisplayScale = 1; // 1:1
        app->m_env.bShowPrintArea = 0;
        // The environment takes a plain pointer to the app, so the app has to exist first and
        // outlive it.
        env = std::make_unique<ScopedImageLoadEnvironment>(app.get());
        // Stands in for showing a modal dialog. Each dialog presented raises the counter, and one
        // that is not the resolution dialog is rejected, as is the resolution dialog itself when
        // answerDpiIndex is negative.
        platform::SetModalDialogPresenter([this](QDialog &dlg) {
            ++questions;
            auto *res = dynamic_cast<CResolutionDlg *>(&dlg);
            if (!res || answerDpiIndex < 0) {
                dlg.reject();
                return int(QDialog::Rejected);
            }
            // The list entry is chosen before accept, so the caller finds the selection in place
            // when it reads the dialog's result.
            res->List()->setCurrentIndex(answerDpiIndex);
            dlg.accept();
            return int(QDialog::Accepted);
        });
        frame = std::make_unique<TestFrameStub>();
        frame->resize(900, 700);
        // Created without a parent and handed to the frame, which then owns it. The tests must not
        // delete it.
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
        // Fixes the screen resolution, so that the canvas scale does not depend on the machine
        // running the tests.
        view->m_wndPictFrame.Canvas()->SetScreenDpiForTest(96);
    }
    void TearDown() override {
        // The frame goes first and takes the view with it while the app and the load environment
        // still exist. The presenter captures this fixture, so it is cleared before the fixture's
        // members are destroyed.
        frame.reset();
        platform::SetModalDialogPresenter({});
        env.reset();
        g_wImageDpi = savedDpi;
    }

    // Opens path through the command with the file dialog answered.
    void Open(const std::string &path) {
        // The answer must be queued before the command runs, because the file dialog is asked for
        // inside it.
        files.answer(QString::fromStdString(path));
        view->ExecuteCommand(ID_FILE_OPEN);
    }

    QString Title() const { return view->window()->windowTitle(); }

    int FieldCount() const { return view->m_tmpl.nFieldCount; }

    // Returns the first field in list order whose rectangle holds the point, edges included, or
    // null when there is none or no list has been created yet. With overlapping fields, the one
    // earlier in the list wins.
    const CField *FieldAt(int x, int y) const {
        if (!view->m_tmpl.pFields)
            return nullptr;
        // The list is a ring whose head node is not a field. The walk starts after the head and
        // stops on coming back to it, or at a null link.
        for (const CField *f = view->m_tmpl.pFields->pNext; f && f != view->m_tmpl.pFields; f = f->pNext)
            if (f->rcField.left <= x && x <= f->rcField.right && f->rcField.top <= y && y <= f->rcField.bottom)
                return f;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the temporary folder declared first outlives the
    // app, the frame and the recorders.
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    testsupport::FileDialogRecorder files;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<ScopedImageLoadEnvironment> env;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr; // owned by the frame
    int questions = 0;
    // Index into the resolution dialog's list. A negative value makes the presenter reject the
    // dialog instead.
    int answerDpiIndex = 1; // 300 dpi
    WORD savedDpi = 0;
};

// A form with a large box, a comb of six cells and a 2.5 mm box.
struct SmallForm {
    // The form is built in the initializer list because the three shapes are drawn on it in the
    // body and take their millimetre sizes from its dpi.
    explicit SmallForm(int dpi) : form(1400, 900, dpi) {
        // At 300 dpi, 40 mm is about 472 pixels, so this box ends near x = 532 and leaves the
        // small box at x = 600 clear of it.
        big = form.box(synthetic::Rect(60, 60, 60 + form.mm(40), 60 + form.mm(9)));
        comb = form.comb(60, 300, form.mm(5), form.mm(7), 6);
        // 2.5 mm is about 30 pixels at 300 dpi. The box is there to fall under the size rule, so
        // the automatic fields must leave it out.
        tiny = form.box(synthetic::Rect(600, 200, 600 + form.mm(2.5), 200 + form.mm(2.5)));
    }
    synthetic::Form form;
    synthetic::Drawn big, comb, tiny;
};

// ---------------------------------------------------------------- opening

TEST_F(ImageOpenTest, A72DpiBmpAsksOnceAndLeavesAnEmptyNewFormInCreationMode) {
    SmallForm f(300);
    const std::string path = dir.file("grid.bmp");
    WriteForm(f.form, path, 72);
    app->m_bModified = app->m_bImageModified = 1;
    view->m_strDocPath = "/somewhere/old.vld";
    boxes.answer(IDOK); // the changed, field-less form may be discarded

    Open(path);

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(g_wImageDpi, 300);
    ASSERT_EQ(boxes.texts().size(), 1u) << boxes.last().toStdString(); // only the discard question
    ASSERT_TRUE(view->m_wndPictFrame.HasImage());
    EXPECT_EQ(FieldCount(), 0);
    EXPECT_EQ(view->m_attrList.GetCount(), 0);
    EXPECT_EQ(view->m_nRecordCount, 1);
    EXPECT_EQ(view->m_nCurRecord, 0);
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(Title(), QStringLiteral("ルミナリス -新規"));
    EXPECT_TRUE(view->m_strDocPath.empty());
    EXPECT_EQ(app->m_bModified, 0);
    EXPECT_EQ(app->m_bImageModified, 0);
    EXPECT_GT(view->m_nImageWidthMM, 0);

    // The dialog started in the image folder, with an empty name box; the
    // type list names each extension once (any case matches).
    ASSERT_EQ(files.shown().size(), 1u);
    EXPECT_EQ(files.shown()[0].startFolder, QString::fromStdString(dir.path()));
    EXPECT_EQ(files.shown()[0].fileName, QString());
    EXPECT_EQ(files.shown()[0].filter, QStringLiteral("画像ﾌｧｲﾙ (*.bmp *.tif *.tiff)"));

    // The work copy lives in the "Work" folder; the cell lists are handed out.
    EXPECT_EQ(std::filesystem::path(view->m_strImageFile).parent_path(),
              std::filesystem::path(app->WorkFolderPath()));
    EXPECT_NE(view->m_pInnerCells, nullptr);
    EXPECT_EQ(platform::SendMessage(view, UM_GETCELLLIST), platform::ToLParam(view->m_pInnerCells));
    OutLine *inner = nullptr, *outer = nullptr;
    EXPECT_EQ(platform::SendMessage(view, UM_GETINNERCELLS, 0, platform::ToLParam(&inner)), 0);
    EXPECT_EQ(platform::SendMessage(view, UM_GETOUTERBORDERS, 0, platform::ToLParam(&outer)), 0);
    EXPECT_EQ(inner, view->m_pInnerCells);
    EXPECT_EQ(outer, view->m_pOuterCells);
}

TEST_F(ImageOpenTest, AFileThatIsGoneNoImageOrWithoutResolutionKeepsTheOldForm) {
    SmallForm f(300);
    const std::string good = dir.file("good.tif");
    WriteForm(f.form, good, 300, true);
    const std::string lowRes = dir.file("low.bmp");
    WriteForm(f.form, lowRes, 72);
    const std::string broken = dir.file("broken.bmp");
    testsupport::WriteBytes(broken, {'B', 'M', 1, 2, 3});
    const std::string text = dir.file("text.tif");
    testsupport::WriteBytes(text, {'a', 'b', 'c', '\n'});

    struct Case {
        const char *name;
        std::string path;
        int dpiIndex;
        const char *message;
        int questions; // resolution questions
    } cases[] = {
        {"cancelled resolution", lowRes, -1, "解像度の指定がないために画像ファイルは開けません", 1},
        // No image at all: said at once, no resolution asked.
        {"text named .tif", text, 1, "指定のファイルフォーマットはサポートしていません", 0},
        {"gone", dir.file("gone.tif"), 1, "指定のファイルが見つかりません", 0},
        {"not an image", broken, 1, "指定のファイルフォーマットはサポートしていません", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app->m_env.bAutoFields = 1;
        app->m_env.nSkewCorrect = 1;
        Open(good);
        ASSERT_TRUE(view->m_wndPictFrame.HasImage());
        ASSERT_GT(FieldCount(), 0);
        const std::string oldWork = view->m_strImageFile;
        app->m_bModified = 1;
        boxes.clear();
        boxes.answer(IDNO); // not saved: the changed form may go
        questions = 0;
        answerDpiIndex = c.dpiIndex;

        Open(c.path);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(CountText(boxes, c.message), 1);
        EXPECT_EQ(boxes.texts().size(), 2u); // the save question, then the failure
        answerDpiIndex = 1;
        // Refused before anything was touched: the old form stays.
        EXPECT_TRUE(view->m_wndPictFrame.HasImage());
        EXPECT_EQ(view->m_strImageFile, oldWork);
    }
}

TEST_F(ImageOpenTest, ReplacingAnImageDeletesOnlyTheProgramsOwnFiles) {
    SmallForm f(300);
    const std::string first = dir.file("first.bmp"), second = dir.file("second.bmp");
    WriteForm(f.form, first, 300);
    WriteForm(f.form, second, 300);
    Open(first);
    const std::string work = view->m_strImageFile;
    ASSERT_TRUE(std::filesystem::exists(work));
    // A previous image that is not one of the program's work files.
    const std::string users = dir.file("Temp_users_own.bmp");
    // The name looks like that of a temporary file, but the file lies outside the work folder.
    // Replacing the image must leave it alone.
    testsupport::WriteBytes(users, {1, 2, 3});
    view->m_strPrevImageFile = users;

    Open(second);
    EXPECT_TRUE(view->m_wndPictFrame.HasImage());
    EXPECT_FALSE(std::filesystem::exists(work));
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_TRUE(std::filesystem::exists(users));

    // Reopening the work copy itself: it is read, not deleted first.
    const std::string again = view->m_strImageFile;
    // Source and current work copy are the same path here, so deleting the old image ahead of
    // reading would lose the data.
    EXPECT_EQ(view->LoadFormImage(again, 0, -1), 1);
    EXPECT_TRUE(std::filesystem::exists(again));
}

// ---------------------------------------------------------------- scanned pages

// A page as the scanner link hands it over: a BMP in the work folder.
std::string ScannedPageOf(const synthetic::Form &form, const std::string &workFolder, const char *name) {
    const std::string page = (std::filesystem::path(workFolder) / name).string();
    WriteForm(form, page, 300);
    return page;
}

// A scanned page is analysed as an opened image is: with automatic fields on,
// a fresh start that scans gets the fields that opening the same image and
// making them automatically gives.
TEST_F(ImageOpenTest, AScannedPageGetsTheFieldsOfTheSameImageOpened) {
    SmallForm f(300);
    app->m_env.bAutoFields = 1;
    const std::string page = ScannedPageOf(f.form, app->WorkFolderPath(), "Temp0001.bmp");
    EXPECT_EQ(platform::SendMessage(view, UM_SCANNEDIMAGE, 300, platform::ToLParam(page.c_str())), 0);
    EXPECT_TRUE(boxes.texts().empty()) << boxes.last().toStdString();
    EXPECT_EQ(Title(), QStringLiteral("ルミナリス -新規"));
    EXPECT_EQ(app->m_bImageModified, 1);
    EXPECT_EQ(view->m_nRecordCount, 1);
    std::vector<std::pair<int, RECT>> scanned;
    for (const CField *fl = view->m_tmpl.pFields->pNext; fl != view->m_tmpl.pFields; fl = fl->pNext)
        scanned.emplace_back(fl->attr.nCells, fl->rcField);
    ASSERT_EQ(scanned.size(), 2u);

    const std::string opened = dir.file("form.bmp");
    WriteForm(f.form, opened, 300);
    boxes.answer(IDOK); // the scanned image may go
    Open(opened);
    ASSERT_EQ(FieldCount(), int(scanned.size()));
    size_t i = 0;
    for (const CField *fl = view->m_tmpl.pFields->pNext; fl != view->m_tmpl.pFields; fl = fl->pNext, ++i) {
        EXPECT_EQ(fl->attr.nCells, scanned[i].first);
        EXPECT_TRUE(fl->rcField.left == scanned[i].second.left && fl->rcField.top == scanned[i].second.top &&
                    fl->rcField.right == scanned[i].second.right && fl->rcField.bottom == scanned[i].second.bottom);
    }
}

// Opened form, scanned page, then the automatic fields: they are made on the
// page's cells, and the next open and the end of the view find no list that
// was freed.
TEST_F(ImageOpenTest, AScanOverAnOpenedFormThenAutomaticFieldsUseThePagesCells) {
    SmallForm f(300);
    const std::string image = dir.file("form.bmp");
    WriteForm(f.form, image, 300);
    Open(image);
    view->ExecuteCommand(ID_FIELD_AUTOCREATE);
    ASSERT_EQ(FieldCount(), 2);
    const std::string doc = dir.file("form.vld");
    view->m_strDocPath = doc;
    ASSERT_EQ(view->SaveDocument(), 1);
    ASSERT_EQ(view->OpenDocument(doc), 1);

    // Another page: the comb alone.
    synthetic::Form other(1400, 900, 300);
    const synthetic::Drawn comb = other.comb(200, 400, other.mm(5), other.mm(7), 4);
    const std::string page = ScannedPageOf(other, app->WorkFolderPath(), "Temp0002.bmp");
    platform::SendMessage(view, UM_SCANNEDIMAGE, 300, platform::ToLParam(page.c_str()));
    EXPECT_EQ(FieldCount(), 0);
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    view->ExecuteCommand(ID_FIELD_AUTOCREATE);
    ASSERT_EQ(FieldCount(), 1);
    const CField *made = FieldAt(comb.inner.left + 2, comb.inner.top + 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->attr.nCells, 4);
    EXPECT_TRUE(boxes.texts().empty()) << boxes.last().toStdString();

    ASSERT_EQ(view->OpenDocument(doc), 1);
    EXPECT_EQ(FieldCount(), 2);
}

// A page that was not saved (no name) or cannot be read is reported, and the
// form on screen stays as it was, its resolution too.
TEST_F(ImageOpenTest, APageThatCannotBeReadIsReportedAndTheFormStays) {
    SmallForm f(300);
    const std::string image = dir.file("form.bmp");
    WriteForm(f.form, image, 300);
    app->m_env.bAutoFields = 1;
    Open(image);
    ASSERT_EQ(FieldCount(), 2);
    const std::string work = view->m_strImageFile;
    const std::string damaged = (std::filesystem::path(app->WorkFolderPath()) / "Temp0003.bmp").string();
    struct Case {
        std::string page;
        const char *message;
    } cases[] = {{std::string(), "スキャンデータを保持する一時ファイルが正しく作成できませんでした"},
                 {damaged, "不当なファイルです"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        if (!c.page.empty())
            testsupport::WriteBytes(c.page, {'B', 'M', 1, 2, 3});
        app->m_bModified = 1;
        boxes.clear();
        platform::SendMessage(view, UM_SCANNEDIMAGE, 200, platform::ToLParam(c.page.c_str()));
        EXPECT_EQ(boxes.texts(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(FieldCount(), 2);
        EXPECT_EQ(view->m_attrList.GetCount(), 2);
        EXPECT_EQ(view->m_nRecordCount, 1);
        EXPECT_EQ(view->m_strImageFile, work);
        EXPECT_TRUE(view->m_wndPictFrame.HasImage());
        EXPECT_NE(view->m_pInnerCells, nullptr);
        EXPECT_EQ(g_wImageDpi, 300);
        EXPECT_EQ(app->m_bModified, 1);
        EXPECT_EQ(Title(), QStringLiteral("ルミナリス -新規"));
        EXPECT_FALSE(std::filesystem::exists(damaged)); // the page's file does not stay
    }
}

// ---------------------------------------------------------------- fields on cells

TEST_F(ImageOpenTest, AutomaticFieldsFollowTheSizeBoxAndDigitRules) {
    SmallForm f(300);
    const std::string path = dir.file("form.bmp");
    WriteForm(f.form, path, 300);
    app->m_env.bAutoFields = 1;
    struct Case {
        int dotted;
        int fontRule;
    } cases[] = {{1, 0}, {0, 0}, {1, 1}};
    // The same file is opened three times in one view. Each opening must leave the form
    // unmodified, or the next one would raise a message box and break the check at the end of the
    // loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dotted " << c.dotted << " font rule " << c.fontRule);
        app->m_env.bDottedSeparators = c.dotted;
        app->m_env.nNewFieldFontSize = c.fontRule;
        // A recognisable default size. Font rule 1 must copy this 11 into the field, while rule 0
        // picks a size that need only lie between 6 and 72.
        app->m_defFieldAttr.nFontSize = 11;
        Open(path);
        EXPECT_EQ(questions, 0);
        // The large box and the comb give one field each in all three cases. Turning dotted
        // separators off changes the comb's digits, not the number of fields.
        ASSERT_EQ(FieldCount(), 2);
        EXPECT_EQ(view->m_attrList.GetCount(), 2);
        EXPECT_EQ(FieldAt(f.tiny.inner.left + 2, f.tiny.inner.top + 2), nullptr); // 2.5 mm: no field
        const CField *comb = FieldAt(f.comb.inner.left + 2, f.comb.inner.top + 2);
        ASSERT_NE(comb, nullptr);
        // The field number links the field on the template with its attribute record, and both
        // sides are checked.
        const FieldAttrRec *rec = view->m_attrList.FindField(comb->attr.nFieldNo);
        ASSERT_NE(rec, nullptr);
        // With separators on, the six cells give nCells 6, the digits flag and nDigits 6. With
        // them off, nCells is 0 and the flag is clear.
        EXPECT_EQ(comb->attr.nCells, c.dotted ? 6 : 0);
        EXPECT_EQ((rec->wLayout & ATTR_LAYOUT_DIGITS) != 0, c.dotted == 1);
        if (c.dotted) {
            EXPECT_EQ(rec->nDigits, 6);
        }
        if (c.fontRule == 1) {
            EXPECT_EQ(rec->nFontSize, 11);
        } else {
            EXPECT_TRUE(rec->nFontSize >= 6 && rec->nFontSize <= 72) << rec->nFontSize;
        }
        EXPECT_EQ(rec->lfFont.lfItalic, view->m_bDefItalic);

        // Names and input order by position: the box above the comb is first.
        const CField *big = FieldAt(f.big.inner.left + 2, f.big.inner.top + 2);
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(view->m_attrList.GetOrderField(0), big->attr.nFieldNo);
        EXPECT_STREQ(view->m_attrList.FindField(big->attr.nFieldNo)->szName, "f1");
        EXPECT_EQ(view->m_nMode, MODE_INPUT);
        // Exactly one field is selected after opening, the first in input order.
        EXPECT_EQ(view->m_dwaSelection, std::vector<DWORD>{DWORD(big->attr.nFieldNo)});
        EXPECT_EQ(Title(), QStringLiteral("ルミナリス -新規"));
        EXPECT_EQ(app->m_bModified, 0);
        EXPECT_TRUE(boxes.texts().empty()) << boxes.last().toStdString();
    }
}

TEST_F(ImageOpenTest, ACellUnderADrawnFieldIsSkipped) {
    SmallForm f(300);
    const std::string path = dir.file("form.bmp");
    WriteForm(f.form, path, 300);
    // Loaded directly while automatic fields are off, so the hand-made field below is the first on
    // the form.
    ASSERT_EQ(view->LoadFormImage(path, 1, -1), 1);
    // A field drawn by hand across the comb.
    CField *drawn = create_fld(&view->m_tmpl.pFields);
    // A 5 mm cell is about 59 pixels at 300 dpi, so a field from 10 to 60 covers most of the first
    // cell and ends about at the first separator.
    drawn->rcField = RECT{f.comb.outer.left + 10, f.comb.outer.top + 5, f.comb.outer.left + 60, f.comb.outer.top + 40};
    drawn->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
    view->m_attrList.AddNewField(drawn, 12);

    // Right and bottom name the last pixel: 1399 and 899 for the 1400 by 900 form.
    const RECT whole{0, 0, f.form.width() - 1, f.form.height() - 1};
    EXPECT_EQ(platform::SendMessage(view, UM_CREATEFIELDSINRECT, 0, platform::ToLParam(&whole)), 0);
    // The cells the drawn field crosses get no field of their own; the rest do.
    int crossed = 0;
    for (const RECT &cell : f.comb.cells) {
        // Horizontal overlap is enough, as the cells share one row. The comparisons are strict, so
        // merely touching edges do not count as crossing.
        const bool underDrawn = cell.left < drawn->rcField.right && drawn->rcField.left < cell.right;
        crossed += underDrawn;
        const CField *at = FieldAt((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        if (underDrawn) {
            // Null is allowed because the middle of the cell may lie outside the drawn field. A 7
            // mm cell is about 83 pixels high, with its middle near 41, while the field stops 40
            // below the comb's top.
            EXPECT_TRUE(at == nullptr || at == drawn);
        } else {
            EXPECT_TRUE(at != nullptr && at != drawn);
        }
    }
    EXPECT_GE(crossed, 1);
    EXPECT_NE(FieldAt(f.big.inner.left + 2, f.big.inner.top + 2), nullptr);
    EXPECT_EQ(drawn->rcField.right, f.comb.outer.left + 60);
    EXPECT_EQ(view->m_attrList.GetCount(), FieldCount());
    // Fields made on request count as a change to the form, unlike those made while opening.
    EXPECT_EQ(app->m_bModified, 1);
}

TEST_F(ImageOpenTest, MoreThan999CellsGive999FieldsAndOneMessage) {
    synthetic::Form form(1700, 2350, 200);
    int drawn = 0;
    // At 200 dpi the step is about 51 pixels and the side about 33. That gives 32 boxes in a row
    // and room for 45 rows, so the cap of 1040 is reached before the page is full.
    const int step = form.mm(6.5), side = form.mm(4.2);
    for (int y = 20; y + side < form.height() - 20 && drawn < 1040; y += step)
        for (int x = 20; x + side < form.width() - 20 && drawn < 1040; x += step, ++drawn)
            form.box(synthetic::Rect(x, y, x + side, y + side));
    // Guards the setup: with 999 cells or fewer the limit would not be tested.
    ASSERT_GT(drawn, 1000);
    const std::string path = dir.file("many.bmp");
    WriteForm(form, path, 200);
    app->m_env.bAutoFields = 1;
    app->m_env.nNewFieldFontSize = 1; // keeps the test quick: no fitting
    Open(path);
    EXPECT_EQ(FieldCount(), 999);
    EXPECT_EQ(view->m_attrList.GetCount(), 999);
    EXPECT_EQ(CountText(boxes, "作成できるフィールドは999個までです"), 1);
    // One message for the whole run, though some forty cells are left without a field.
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(view->m_nMode, MODE_INPUT);
}

// ---------------------------------------------------------------- on screen

TEST_F(ImageOpenTest, TheCanvasPaintsEachFieldOverItsCell) {
    SmallForm f(300);
    const std::string path = dir.file("form.bmp");
    WriteForm(f.form, path, 300);
    app->m_env.bAutoFields = 1;
    app->m_env.bTransparent = 0;
    // COLORREF keeps blue in the high byte and red in the low one, so this is full blue and green
    // with no red. The check for a red part of 0 below relies on that.
    app->m_env.crFieldFill = 0xFFFF00; // cyan
    Open(path);
    ASSERT_EQ(FieldCount(), 2);
    CPictView &canvas = *view->m_wndPictFrame.Canvas();
    // At scale 1 the pixel offsets used below mean the same distance on the canvas as in the
    // image.
    ASSERT_EQ(canvas.Scale(), 1.0);
    const QImage shot = canvas.grab().toImage();

    // Takes image coordinates and reads the grabbed picture. The point must fall inside it, since
    // QImage::pixel gives no valid colour beyond the edges.
    auto at = [&](int x, int y) {
        const QPoint p = canvas.ImageToCanvas(x, y);
        return QColor(shot.pixel(p));
    };
    for (const synthetic::Drawn *d : {&f.big, &f.comb}) {
        const CField *field = FieldAt(d->inner.left + 2, d->inner.top + 2);
        ASSERT_NE(field, nullptr);
        const RECT &r = field->rcField;
        // The in-place editor covers the field it is open on.
        if (canvas.EditField() == field->attr.nFieldNo)
            continue;
        // Filled inside (the field colour, or the selected field's), framed
        // in blue, the page beside it untouched.
        const QColor inside = at(r.left + (r.right - r.left) / 12 + 1, (r.top + r.bottom) / 2);
        EXPECT_NE(inside, QColor(Qt::white));
        EXPECT_EQ(inside.red(), 0) << inside.name().toStdString();
        EXPECT_EQ(at(r.left - 12, (r.top + r.bottom) / 2), QColor(Qt::white));
        // Reads the first selected number, so the selection must not be empty. Opening with
        // automatic fields selects the first field.
        if (view->m_dwaSelection.front() == DWORD(field->attr.nFieldNo))
            continue; // the selection frame covers the edge
        bool blue = false;
        // The frame may land one pixel to either side of the field's left edge, so three
        // neighbouring pixels are tried.
        for (int dx = -1; dx <= 1; ++dx)
            blue = blue || at(r.left + dx, (r.top + r.bottom) / 2) == QColor(0, 0, 255);
        EXPECT_TRUE(blue);
    }
    // The tiny box and the paper around the boxes stay as scanned.
    EXPECT_EQ(at(f.tiny.inner.left + 3, f.tiny.inner.top + 3), QColor(Qt::white));
    EXPECT_EQ(at(700, 600), QColor(Qt::white));
}

} // namespace

// Importing CSV files: the wizard's pages, the on-form preview, the import
// itself with both methods and the record limit, UTF-8 files, and pasting
// tab-separated text records.
#include "model/template/template_access.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "shell/import/grid_list.h"
#include "shell/import/import_wizard.h"
#include "shell/import/start_field_dlg.h"
#include "shell/app/vorlan_app.h"
#include "support/dialog_script.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using platform::Sjis;
using testsupport::Child;
using testsupport::ClickButton;

namespace {

// The fixture builds a real view inside a stub frame, adds fields to its template, writes a small
// CSV into a temporary folder and opens it through the view's import settings. The wizard tests
// run the dialogs against those settings, the running tests call RunImport or go through the
// preview on the form, and the paste tests hand text straight to the view. Results are read back
// as stored cells, record counts, the undo type and the recorded message boxes. Fields are added
// before a wizard or an import starts, because both look them up, and dialog answers are queued
// before the click that opens the dialog.
class ImportTest : public ::testing::Test {
protected:
    // The application object exists before the frame and the view, and the view sits in the frame
    // before its initial update. The record store then starts with one empty record, so a test can
    // preset cells of record 0, and an import that needs one record leaves the count at 1.
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        frame = std::make_unique<TestFrameStub>();
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
        ASSERT_EQ(view->m_records.Open(), 0);
        ASSERT_EQ(view->m_records.AppendRecord(), 0);
        // The view keeps a record count of its own beside the store's, so it has to be set by hand
        // after the append.
        view->m_nRecordCount = 1;
    }

    // An input field (or an image field), named or without a name.
    int AddField(const std::string &name = {}, bool image = false) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = RECT{10, 10, 100, 40};
        // The counter goes up before it is used, so the first field is number 1 and the numbers
        // follow the order of adding. Literal field numbers in the tests rest on this.
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        // The attribute list holds a separate record under the same number. It is looked up again
        // because the name and the image flag are changed on the record itself.
        view->m_attrList.AddField(field, Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
        FieldAttrRec *rec = view->m_attrList.FindField(field->attr.nFieldNo);
        if (image)
            rec->wImageFlags = ATTR_IMAGE_BITMAP;
        // Without a name the field has none at all (not the default "f<n>").
        rec->wNameFlags = name.empty() ? 0 : ATTR_NAME_SET;
        // An empty name is copied as well, so the buffer agrees with the cleared flag. Lists then
        // show a form made from the number, such as f1.
        CopyFixedName(rec->szName, kFieldNameSize, name);
        return field->attr.nFieldNo;
    }

    // Binary mode keeps the line ends and the Shift-JIS or UTF-8 bytes exactly as given. The
    // stream is a temporary, so the file is closed at the end of that statement, before the path
    // is used.
    std::string WriteFile(const std::string &name, const std::string &bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Opens the file in the view's settings with the given method.
    void Open(const std::string &path, int method = -1) {
        // The method is set after opening, so it replaces whatever the settings held by then; -1
        // keeps theirs. Method 0 lets the values run on across records, method 1 gives every line
        // its own record.
        view->m_importSettings.SetPath(path);
        ASSERT_TRUE(view->m_importSettings.OpenFile());
        if (method >= 0)
            view->m_importSettings.m_nMethod = method;
    }

    // A cell with nothing stored reads as "-", which keeps it apart from a cell that holds an
    // empty string.
    std::string Cell(int record, int field) { return view->m_records.GetCell(record, field).value_or("-"); }

    // Members are destroyed from the last to the first: the frame with its view goes before the
    // application, and the message recorder and the temporary folder outlive both.
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr; // owned by the frame
};

// Four values a line against the three fields of the tests below: the surplus value shows how the
// two methods differ.
const std::string kCsv3x4 = "a1,a2,a3,a4\r\nb1,b2,b3,b4\r\nc1,c2,c3,c4\r\n";

// ---------------------------------------------------------------- wizard

TEST_F(ImportTest, WizardOpensWithTheDefaults) {
    AddField(Sjis("品名"));
    AddField();
    // The quoted value contains the delimiter, so a right split gives two columns and not three.
    Open(WriteFile("a.csv", "x,\"y,z\"\r\n"));
    CImportSettings &s = view->m_importSettings;
    CImportWizardDlg wizard(s, view->m_attrList, {});
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("インポート設定 ウィザード 1/3"));
    // The wizard is never shown here, so isVisible would be false for every button. Asking
    // relative to the wizard tells whether the button itself was hidden.
    EXPECT_FALSE(wizard.m_btnBack->isVisibleTo(&wizard));
    EXPECT_EQ(wizard.m_pageMethod->m_grpMethod->checkedId(), 0);
    // Id 1 is the comma and id 0 the tab.
    EXPECT_EQ(wizard.m_pageDelimiter->m_grpDelimiter->checkedId(), 1);
    EXPECT_TRUE(wizard.m_pageDelimiter->m_chkFirstLine->isChecked());
    EXPECT_EQ(wizard.m_pageDelimiter->m_cbQualifier->currentIndex(), 1);
    CGridListCtrl *list = wizard.m_pageDelimiter->m_list;
    ASSERT_EQ(list->rowCount(), 1);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("y,z"));
    EXPECT_EQ(wizard.m_pageStart->m_grpKind->checkedId(), 0);
    EXPECT_EQ(wizard.m_pageStart->m_editField->text(), QStringLiteral("品名"));
    EXPECT_FALSE(Child(wizard, "mouse")->isEnabled()); // no selection
    // The list button stays off while start kind 0 is checked; tests that need it click "chosen"
    // first.
    EXPECT_FALSE(wizard.m_pageStart->m_btnList->isEnabled());
}

TEST_F(ImportTest, MouseChoiceNeedsAnInputFieldSelected) {
    const int image = AddField({}, true);
    const int input = AddField();
    Open(WriteFile("a.csv", "x\r\n"));
    // Kind 1 asks for the field selected with the mouse. Whether the page can honour it depends on
    // the selection given to the constructor.
    view->m_importSettings.m_nStartKind = 1;
    CImportWizardDlg imageOnly(view->m_importSettings, view->m_attrList, {DWORD(image)});
    EXPECT_FALSE(Child(imageOnly, "mouse")->isEnabled());
    // An image field takes no text, so selecting only that one counts as no selection and the page
    // falls back to kind 0 in spite of the stored 1.
    EXPECT_EQ(imageOnly.m_pageStart->m_grpKind->checkedId(), 0);
    // One input field among the selected ones is enough, even when an image field comes first.
    CImportWizardDlg withInput(view->m_importSettings, view->m_attrList, {DWORD(image), DWORD(input)});
    EXPECT_TRUE(Child(withInput, "mouse")->isEnabled());
    EXPECT_EQ(withInput.m_pageStart->m_grpKind->checkedId(), 1);
}

TEST_F(ImportTest, NewDelimiterOrHeaderChoiceRefillsThePreview) {
    AddField();
    // Split at commas the lines have 1, 2 and 1 values, split at tabs 2, 2 and 3. The widest line
    // sets the column count, so it goes from 2 to 3.
    Open(WriteFile("a.csv", "h1\th2\r\na\tb,c\r\nd\te\tf\r\n"));
    CImportWizardDlg wizard(view->m_importSettings, view->m_attrList, {});
    wizard.show();
    // Pages are counted from zero here, so 1 is the delimiter page, titled 2/3.
    wizard.ShowPage(1);
    CGridListCtrl *list = wizard.m_pageDelimiter->m_list;
    EXPECT_EQ(list->columnCount(), 2); // comma: "a\tb" and "c"
    ClickButton(wizard, "tab");
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->columnCount(), 3); // the longer last line adds a column
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("b,c"));
    // The box starts checked, meaning the first line is data. This click unchecks it, and the
    // header row leaves the preview: three rows become two.
    ClickButton(wizard, "firstLine");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("a"));
    // Choices made on page 2 stay when going back and forth.
    ClickButton(wizard, "back");
    ClickButton(wizard, "next");
    EXPECT_EQ(wizard.m_pageDelimiter->m_grpDelimiter->checkedId(), 0);
}

TEST_F(ImportTest, CancelKeepsTheSettingsAndFinishStoresThem) {
    AddField();
    const int named = AddField(Sjis("金額"));
    Open(WriteFile("a.csv", "1,2\r\n"));
    CImportSettings &s = view->m_importSettings;
    // Changes one choice on each page and stops on page 3 without closing, so that cancelling and
    // finishing are tried with exactly the same changes.
    auto choose = [&](QDialog &dlg) {
        ClickButton(dlg, "method1");
        ClickButton(dlg, "next");
        ClickButton(dlg, "tab");
        ClickButton(dlg, "next");
        ClickButton(dlg, "chosen");
        // The answer for the inner list is queued before "fromList" is clicked, because that click
        // opens the list and returns only once it is closed.
        testsupport::DialogScript list; // the start-field list, picked by its name
        list.then([](QDialog &fields) {
            auto *box = Child<QListWidget>(fields, "fields");
            ASSERT_EQ(box->count(), 2);
            EXPECT_EQ(box->item(0)->text(), QStringLiteral("[1]\tf1"));
            box->setCurrentRow(1);
            ClickButton(fields, "select");
        });
        ClickButton(dlg, "fromList");
    };
    {
        testsupport::DialogScript script;
        script.then([&](QDialog &dlg) {
            choose(dlg);
            ClickButton(dlg, "cancel");
        });
        EXPECT_EQ(view->RunImportWizard(0), IDCANCEL);
    }
    // Method, delimiter and start kind were all changed in the dialog, yet the settings still hold
    // the values from before it opened.
    EXPECT_EQ(s.m_nMethod, 0);
    EXPECT_EQ(s.m_nDelimiter, 1);
    EXPECT_EQ(s.m_nStartKind, 0);
    {
        testsupport::DialogScript script;
        script.then([&](QDialog &dlg) {
            choose(dlg);
            ClickButton(dlg, "next"); // 完了
        });
        EXPECT_EQ(view->RunImportWizard(0), IDOK);
    }
    EXPECT_EQ(s.m_nMethod, 1);
    EXPECT_EQ(s.m_nDelimiter, 0);
    EXPECT_EQ(s.m_nStartKind, 2);
    // The start field is kept twice, as a number and as a name.
    EXPECT_EQ(s.m_nStartField, named);
    EXPECT_EQ(std::string(s.m_szStartField), Sjis("金額"));
}

// A field picked from the list by its number form, and a name longer than
// the 31 bytes the settings keep, both come back as the field they name.
TEST_F(ImportTest, StartFieldByNumberAndByLongName) {
    AddField();
    const int unnamed = AddField();
    // Nineteen two-byte characters make 38 bytes, so the name cannot be kept whole. As 31 is odd,
    // a plain cut there would also split the sixteenth character.
    const std::string longName = Sjis("とても長いフィールドの名前です・その二");
    ASSERT_GT(longName.size(), 31u);
    const int named = AddField(longName);
    Open(WriteFile("a.csv", "1\r\n"));
    CImportSettings &s = view->m_importSettings;
    // Row 1 is the unnamed field and row 2 the long-named one. Row 0 is left out, since a start
    // that wrongly fell back to the first field would look right there. The second round also has
    // to replace what the first one stored.
    for (int row : {1, 2}) {
        testsupport::DialogScript script;
        script.then([row](QDialog &dlg) {
            ClickButton(dlg, "next");
            ClickButton(dlg, "next");
            ClickButton(dlg, "chosen");
            testsupport::DialogScript list;
            list.then([row](QDialog &fields) {
                Child<QListWidget>(fields, "fields")->setCurrentRow(row);
                ClickButton(fields, "select");
            });
            ClickButton(dlg, "fromList");
            ClickButton(dlg, "next");
        });
        ASSERT_EQ(view->RunImportWizard(0), IDOK);
        EXPECT_EQ(s.m_nStartField, row == 1 ? unnamed : named);
        // The length is read with a bound, so a name without its terminating zero would fail the
        // check and not run past the buffer.
        EXPECT_LE(strnlen(s.m_szStartField, kImportStartFieldBytes), 31u) << s.m_szStartField;
        // The start position counts fields from zero in the same order as the list, so it equals
        // the picked row.
        EXPECT_EQ(view->ImportStartPosition(), row);
        // Reopened, the page shows the field it will start at.
        CImportWizardDlg again(s, view->m_attrList, {});
        const std::string shown = platform::QStringToSjis(again.m_pageStart->m_editField->text()).value_or("");
        // The unnamed field comes back as its number form with a space in front. The long name
        // comes back in full, which the 31 bytes in the settings could not supply, so it must be
        // read from the field's record.
        EXPECT_EQ(again.m_pageStart->m_strFieldName, row == 1 ? std::string(" f2") : longName);
        EXPECT_EQ(shown, row == 1 ? std::string(" f2") : longName);
    }
}

TEST_F(ImportTest, ARememberedNameThatIsGoneShowsTheFirstInputField) {
    // The image field comes first on purpose: the fallback has to pass over it and take the first
    // field that accepts text.
    AddField({}, true);
    AddField(Sjis("先頭"));
    Open(WriteFile("a.csv", "1\r\n"));
    // The name goes straight into the settings, as if kept from a form that still had such a
    // field.
    CopyFixedName(view->m_importSettings.m_szStartField, kImportStartFieldBytes, Sjis("消えた"));
    CImportWizardDlg wizard(view->m_importSettings, view->m_attrList, {});
    EXPECT_EQ(wizard.m_pageStart->m_editField->text(), QStringLiteral("先頭"));
}

// ---------------------------------------------------------------- running

TEST_F(ImportTest, OneLinePerRecordFillsThreeRecords) {
    const int f1 = AddField(), f2 = AddField(), f3 = AddField();
    Open(WriteFile("a.csv", kCsv3x4), 1);
    ASSERT_EQ(view->RunImport(), 0);
    // Each line starts again at the first field, so a4, b4 and c4 find no field left and are
    // dropped without a message.
    EXPECT_EQ(view->m_nRecordCount, 3);
    const char *rows[] = {"a", "b", "c"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Cell(r, f1), std::string(rows[r]) + "1");
        EXPECT_EQ(Cell(r, f2), std::string(rows[r]) + "2");
        EXPECT_EQ(Cell(r, f3), std::string(rows[r]) + "3");
    }
    EXPECT_TRUE(app->m_bModified);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ImportTest, WholeTextRunsAcrossRecords) {
    const int f1 = AddField(), f2 = AddField(), f3 = AddField();
    Open(WriteFile("a.csv", kCsv3x4), 0);
    ASSERT_EQ(view->RunImport(), 0);
    // Twelve values over three fields need four records: a1 to a3, then a4 b1 b2, then b3 b4 c1,
    // then c2 to c4.
    EXPECT_EQ(view->m_nRecordCount, 4);
    EXPECT_EQ(Cell(0, f1), "a1");
    EXPECT_EQ(Cell(1, f1), "a4");
    EXPECT_EQ(Cell(3, f1), "c2");
    EXPECT_EQ(Cell(3, f3), "c4");
    (void)f2;
}

TEST_F(ImportTest, HeaderLineSkippedEmptyValuesKeepCellsAndImageFieldsSkipped) {
    const int f1 = AddField();
    AddField({}, true);
    const int f2 = AddField();
    ASSERT_EQ(view->m_records.SetCell(0, f2, "old"), 0);
    // The data line holds x and an empty value. The image field between the two input fields uses
    // up no value, so the empty one meets the second input field and leaves "old" there.
    Open(WriteFile("a.csv", "name,price\r\nx,\r\n"), 1);
    // Zero means the first line is a header and is not imported.
    view->m_importSettings.m_bFirstLine = 0;
    ASSERT_EQ(view->RunImport(), 0);
    // The import starts in the record that already exists and does not append one, so a single
    // data line leaves the count at 1.
    EXPECT_EQ(view->m_nRecordCount, 1);
    EXPECT_EQ(Cell(0, f1), "x");
    EXPECT_EQ(Cell(0, f2), "old");
}

TEST_F(ImportTest, Record301GivesTheLimitMessageAndNothingBeyond) {
    const int f1 = AddField();
    std::string csv;
    for (int i = 1; i <= 301; ++i)
        csv += "v" + std::to_string(i) + "\r\n";
    Open(WriteFile("a.csv", csv), 1);
    view->RunImport();
    EXPECT_EQ(view->m_nRecordCount, 300);
    EXPECT_EQ(view->m_records.GetRecordCount(), 300);
    EXPECT_EQ(Cell(299, f1), "v300");
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.last(), QStringLiteral("作成できるレコードは300件までです"));
}

TEST_F(ImportTest, AFileThatDoesNotReadToItsEndWritesNothing) {
    const int f1 = AddField();
    // A value longer than a cell holds, on line 2: found before writing.
    Open(WriteFile("a.csv", "ok\r\n" + std::string(40000, 'x') + "\r\n"), 1);
    EXPECT_EQ(view->RunImport(), -1);
    EXPECT_EQ(Cell(0, f1), "-");
    EXPECT_EQ(view->m_nRecordCount, 1);
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("2行目")));
}

TEST_F(ImportTest, ATooLongValueIsReportedWithTheFilesLineNumber) {
    AddField();
    AddField();
    const std::string tooLong(40000, 'x');
    const struct {
        std::string csv;
        BOOL firstLineIsData;
        const char *line;
    } cases[] = {{"ok\r\n" + tooLong + "\r\n", 1, "2行目"},
                 {"name\r\n" + tooLong + "\r\n", 0, "2行目"}, // the header counts as line 1
                 {"name\r\n\"a\r\nb\",c\r\n" + tooLong + "\r\n", 0, "4行目"},
                 {"a,\"" + tooLong + "\"\r\n", 1, "1行目"}};
    for (const auto &c : cases) {
        // Emptied for every case, so the count below belongs to this import alone.
        boxes.clear();
        Open(WriteFile("long.csv", c.csv), 1);
        view->m_importSettings.m_bFirstLine = c.firstLineIsData;
        EXPECT_EQ(view->RunImport(), -1);
        // The next round writes and opens the same file name again, so the file is closed first.
        view->m_importSettings.CloseFile();
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_TRUE(boxes.last().startsWith(QString::fromUtf8(c.line))) << boxes.last().toStdString();
    }
}

TEST_F(ImportTest, AnImportTheCheckRefusesLeavesTheUndoEntry) {
    const int f1 = AddField();
    ASSERT_EQ(view->m_records.SetCell(0, f1, "before"), 0);
    Open(WriteFile("a.csv", "ok\r\n" + std::string(40000, 'x') + "\r\n"), 1);
    view->StartImportPreview();
    ASSERT_EQ(view->m_nMode, MODE_IMPORT_PREVIEW);
    // Noted after the preview has started, so that a difference later can only come from the run.
    // The next check makes sure that an added snapshot would show.
    const int undoBefore = view->m_undo.GetType();
    ASSERT_NE(undoBefore, UNDO_SNAPSHOT);
    QTest::mouseClick(view->m_pImportPreviewDlg->findChild<QPushButton *>(QStringLiteral("run")), Qt::LeftButton);
    QApplication::processEvents();
    // A refused import still ends the preview and returns the view to its normal mode.
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("2行目")));
    EXPECT_EQ(view->m_undo.GetType(), undoBefore); // no snapshot of a form nothing changed
    EXPECT_EQ(Cell(0, f1), "before");
}

TEST_F(ImportTest, AChosenStartFieldThatIsGoneWritesNothing) {
    const int f1 = AddField();
    Open(WriteFile("a.csv", "x\r\n"), 1);
    // Kind 2 starts at the field with the stored number. The form only has field 1, so 9 matches
    // nothing, and the import stops without falling back to the first field.
    view->m_importSettings.m_nStartKind = 2;
    view->m_importSettings.m_nStartField = 9;
    EXPECT_EQ(view->RunImport(), -1);
    EXPECT_EQ(Cell(0, f1), "-");
    EXPECT_EQ(boxes.last(), QStringLiteral("取り込み開始フィールドが見つかりません"));
}

// A spreadsheet's UTF-8 export (with and without the byte-order mark) gives
// the same values as its Shift-JIS twin; its three-byte characters never
// swallow the comma after them.
TEST_F(ImportTest, Utf8FileImportsLikeItsShiftJisTwin) {
    const int f1 = AddField(), f2 = AddField(), f3 = AddField();
    const std::string utf8 = "山田太郎,東京都,あ\r\n鈴木一,大阪,ｶﾅ\r\n";
    const std::string sjis = Sjis(utf8);
    // Every run begins with a fresh store holding one record, so cells left by the run before
    // cannot make the comparison succeed.
    auto importInto = [&](const std::string &bytes) {
        std::vector<std::string> cells;
        view->m_records.Open();
        view->m_records.AppendRecord();
        view->m_nRecordCount = 1;
        Open(WriteFile("u.csv", bytes), 1);
        EXPECT_EQ(view->RunImport(), 0);
        view->m_importSettings.CloseFile();
        // The cells are collected record by record, three to each: index 0 is the first field of
        // record 0, index 5 the third field of record 1.
        for (int r = 0; r < 2; ++r)
            for (int f : {f1, f2, f3})
                cells.push_back(Cell(r, f));
        return cells;
    };
    const std::vector<std::string> fromSjis = importInto(sjis);
    EXPECT_EQ(fromSjis[0], Sjis("山田太郎"));
    // Half-width kana take one byte each in Shift-JIS but three in UTF-8.
    EXPECT_EQ(fromSjis[5], Sjis("ｶﾅ"));
    EXPECT_EQ(importInto(utf8), fromSjis);
    // The three bytes of the mark have to be dropped on reading, or they would belong to the first
    // value.
    EXPECT_EQ(importInto("\xEF\xBB\xBF" + utf8), fromSjis);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ImportTest, Utf8CharacterWithoutShiftJisFormIsReportedWithItsLine) {
    AddField();
    // This does not use the Open helper, which requires success. The conversion is checked while
    // the file is opened, before a wizard or an import can start.
    view->m_importSettings.SetPath(WriteFile("u.csv", "名前\r\n😀,x\r\n"));
    EXPECT_FALSE(view->m_importSettings.OpenFile());
    EXPECT_EQ(boxes.last(), QStringLiteral("2行目にShift-JISで表せない文字があるため、インポートできません"));
}

// The whole road: file dialog, wizard, preview on the form, 実行.
TEST_F(ImportTest, ImportCommandPreviewsAndRuns) {
    const int f1 = AddField(), f2 = AddField();
    const std::string path = WriteFile("road.csv", "p,q\r\nr,s\r\n");
    testsupport::FileDialogRecorder files;
    files.answer(QString::fromStdString(path));
    testsupport::DialogScript script;
    // The three clicks on "next" lead to page 2, to page 3 and then finish the wizard.
    script.then([](QDialog &dlg) {
        ClickButton(dlg, "method1");
        ClickButton(dlg, "next");
        ClickButton(dlg, "next");
        ClickButton(dlg, "next");
    });
    // A folder other than the file's lets the test see both directions: the file dialog starts
    // there, and afterwards the setting holds the folder of the chosen file.
    app->m_szImportDir = dir.path() + "/elsewhere";
    view->OnFileImport();
    ASSERT_EQ(files.shown().size(), 1u);
    EXPECT_EQ(files.shown()[0].startFolder, QString::fromStdString(dir.path() + "/elsewhere"));
    EXPECT_EQ(app->m_szImportDir, dir.path());
    ASSERT_EQ(view->m_nMode, MODE_IMPORT_PREVIEW);
    std::string text;
    // The view fills the string whose address is passed and answers 1 when it does. Field 2
    // previews q, the second value of the first line.
    EXPECT_EQ(platform::SendMessage(view, UM_GETPREVIEWTEXT, WPARAM(f2), platform::ToLParam(&text)), 1);
    EXPECT_EQ(text, "q");
    EXPECT_EQ(Cell(0, f1), "-"); // nothing written while previewing

    auto *run = view->m_pImportPreviewDlg->findChild<QPushButton *>(QStringLiteral("run"));
    ASSERT_NE(run, nullptr);
    QTest::mouseClick(run, Qt::LeftButton);
    // The pointer is checked only after pending events have run, so the dialog can go away after
    // its click has been handled.
    QApplication::processEvents();
    EXPECT_TRUE(view->m_pImportPreviewDlg.isNull());
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(Cell(0, f1), "p");
    EXPECT_EQ(Cell(1, f2), "s");
    // A completed import leaves a snapshot to undo, unlike a refused one. The application also
    // remembers the method, and the file is closed.
    EXPECT_EQ(view->m_undo.GetType(), UNDO_SNAPSHOT);
    EXPECT_EQ(app->m_nImportMethod, 1);
    EXPECT_EQ(view->m_importSettings.m_pFile, nullptr);
}

TEST_F(ImportTest, PreviewCancelGoesBackToPageThree) {
    const int f1 = AddField();
    Open(WriteFile("a.csv", "p\r\n"), 1);
    // Queued before the preview starts, since Escape there opens the wizard again, this time on
    // its last page.
    testsupport::DialogScript script;
    script.then([](QDialog &dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("インポート設定 ウィザード 3/3"));
        ClickButton(dlg, "cancel");
    });
    view->StartImportPreview();
    ASSERT_EQ(view->m_nMode, MODE_IMPORT_PREVIEW);
    QTest::keyClick(view->m_pImportPreviewDlg.data(), Qt::Key_Escape);
    QApplication::processEvents();
    // The wizard came back exactly once, and cancelling it ended the import, with nothing written
    // and the file closed.
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(Cell(0, f1), "-");
    EXPECT_EQ(view->m_importSettings.m_pFile, nullptr);
}

// ---------------------------------------------------------------- paste

TEST_F(ImportTest, PastedTextFillsFieldsAndWrapsToTheNextRecord) {
    const int f1 = AddField(), f2 = AddField();
    view->PasteTextRecords("A\tB\r\nC");
    EXPECT_EQ(Cell(0, f1), "A");
    EXPECT_EQ(Cell(0, f2), "B");
    // A and B use up record 0, so C goes into a second record, which the paste appends itself.
    EXPECT_EQ(Cell(1, f1), "C");
    EXPECT_EQ(view->m_nRecordCount, 2);
}

TEST_F(ImportTest, PastedEmptyCellsDeleteAndQuotedLineFeedsBecomeLineBreaks) {
    const int f1 = AddField(), f2 = AddField();
    ASSERT_EQ(view->m_records.SetCell(0, f2, "old"), 0);
    view->PasteTextRecords("\"x\ny\"\t\n");
    // Inside quotes a line feed is part of the text and does not end the row; it is stored as a
    // carriage return and line feed.
    EXPECT_EQ(Cell(0, f1), "x\r\ny");
    EXPECT_EQ(Cell(0, f2), "old"); // the trailing empty cell is not stored
    view->PasteTextRecords("z\t\tw");
    EXPECT_EQ(Cell(0, f1), "z");
    // This empty cell stands between two others, so it counts and deletes "old". It also uses up
    // the second field, which sends w to the next record.
    EXPECT_EQ(Cell(0, f2), "-");
    EXPECT_EQ(Cell(1, f1), "w");
}

TEST_F(ImportTest, PastingACharacterShiftJisLacksNamesItAndChangesNothing) {
    const int f1 = AddField();
    ASSERT_EQ(view->m_records.SetCell(0, f1, "keep"), 0);
    // An entry of another kind is put in place so that a paste which replaced it too early would
    // be noticed.
    view->m_undo.SetFieldsAction(UNDO_TEXT, {f1});
    frame->show();
    // A widget receives the focus only in an active window, so the frame is shown and activated
    // before the canvas is focused.
    QApplication::setActiveWindow(frame.get());
    view->m_wndPictFrame.Canvas()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view->m_wndPictFrame.Canvas());
    QApplication::clipboard()->setText(QString::fromUtf8("A\t😀B"));
    view->OnEditPaste();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.last(), QString::fromUtf8("「😀」はShift-JISで表せない文字のため、貼り付けできません"));
    // The A before the tab could be stored by itself, but the whole text is checked before the
    // first cell is written.
    EXPECT_EQ(Cell(0, f1), "keep");
    EXPECT_EQ(view->m_undo.GetType(), UNDO_TEXT);
    // A yen sign is the field text's backslash byte and pastes.
    QApplication::clipboard()->setText(QString::fromUtf8("¥100"));
    view->OnEditPaste();
    EXPECT_EQ(Cell(0, f1), "\\100");
}

TEST(NextTextCell, Cells) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, int>> cells;
    };
    // The number tells what ended the cell: 0 a tab, 1 a line end, 2 the end of the text. Quotes
    // protect a tab, a doubled quote gives one, and text after the closing quote is added to the
    // cell. In the last case 82 is the first byte of a two-byte character, so the 09 after it is
    // no tab; the real tab follows and leaves an empty last cell.
    const Case cases[] = {
        {"", {{"", 2}}},
        {"a\tb\r\nc", {{"a", 0}, {"b", 1}, {"c", 2}}},
        {"a\nb", {{"a", 1}, {"b", 2}}},
        {"\"a\tb\"\"c\"\td", {{"a\tb\"c", 0}, {"d", 2}}},
        {"\"ab\"cd\te", {{"abcd", 0}, {"e", 2}}},
        {"\x82\x09\t", {{"\x82\x09", 0}, {"", 2}}},
    };
    for (const Case &c : cases) {
        // The position is carried from call to call: each call reads one cell and moves it to
        // where the next begins.
        size_t pos = 0;
        std::string cell;
        for (const auto &[want, result] : c.cells) {
            EXPECT_EQ(CVorlanView::NextTextCell(cell, pos, c.text), result) << c.text;
            EXPECT_EQ(cell, want) << c.text;
        }
    }
}

// Looking at the dialogs: LUMINARIS_GRAB=folder writes them as images.
TEST_F(ImportTest, Grab) {
    const char *folder = std::getenv("LUMINARIS_GRAB");
    if (!folder)
        GTEST_SKIP() << "set LUMINARIS_GRAB to a folder to write the pictures";
    const QString out = QString::fromLocal8Bit(folder);
    AddField(Sjis("品名"));
    AddField();
    Open(WriteFile("a.csv", Sjis("品名,数量,単価\r\nりんご,3,120\r\nみかん,10,40\r\n")), 1);
    CImportWizardDlg wizard(view->m_importSettings, view->m_attrList, {});
    wizard.show();
    for (int page = 0; page < 3; ++page) {
        wizard.ShowPage(page);
        // Lets the page be laid out and painted before its picture is taken.
        QApplication::processEvents();
        wizard.grab().save(out + QStringLiteral("/import_page%1.png").arg(page + 1));
    }
    CStartFieldDlg fields(view->m_attrList);
    fields.show();
    fields.grab().save(out + QStringLiteral("/import_start_field.png"));
    // Comes last because it switches the view into preview mode.
    view->StartImportPreview();
    view->m_pImportPreviewDlg->grab().save(out + QStringLiteral("/import_preview.png"));
}

} // namespace

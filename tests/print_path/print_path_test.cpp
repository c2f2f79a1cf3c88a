// The print path of the form view, on real PDF output read back with pdfinfo
// and pdftotext: the print dialog (scripted), the ranges, the preview, the
// test print from the position-correction dialog, the image question, the
// progress and its Cancel; the frame's printer set-up, position-correction
// and print-scale commands; and printing from the command line as a process.
#include "image/image_test_support.h"
#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "platform/window_layer/modal_dialog.h"
#include "shell/app/settings_file.h"
#include "shell/app/vorlan_app.h"
#include "shell/frame/main_frame.h"
#include "shell/image_load_env/image_load_env.h"
#include "support/main_window_with_view.h"
#include "support/dialog_script.h"
#include "support/form_image_files.h"
#include "support/saved_form.h"
#include "support/synthetic_form.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/canvas/field_editor.h"
#include "view/canvas/pict_view.h"
#include "view/commands/command_ids.h"
#include "view/commands/view_flags.h"
#include "view/form_view/print_pass.h"
#include "view/form_view/vorlan_view.h"
#include "view/print/print_job.h"
#include "view/print_dialogs/paper_offset_dlg.h"
#include "view/print_dialogs/paper_offset_run.h"
#include "view/print_dialogs/print_dlg.h"
#include "view/print_dialogs/print_scale_dlg.h"
#include "view/print_dialogs/printer_chooser.h"
#include "view/print_dialogs/printer_setup_dlg.h"
#include "view/print_dialogs/test_print_state.h"
#include "widgets/controls/control_owner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QImageReader>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using testsupport::DialogScript;

// Asks the pdfinfo tool and picks the number after "Pages:". The result is -1 when there is no
// such line, as with a missing file or a missing tool, so a failure cannot equal an expected page
// count.
int PdfPages(const std::string &pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    // Blocks until the tool has ended, so the whole output is there to be read.
    p.waitForFinished();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of each page, in page order.
std::vector<QString> PdfPageTexts(const std::string &pdf) {
    // The final "-" sends the text to standard output, so no file is left behind.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    p.waitForFinished();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    // pdftotext ends each page with a form feed, so splitting "A\fB\f" gives A, B and an empty
    // tail. Just that tail is dropped; a blank page in the middle stays and keeps the page numbers
    // right.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return {pages.begin(), pages.end()};
}

// The records each page shows, as their numbers ("VALUE-3" is record 3).
std::vector<int> RecordsOnPages(const std::string &pdf) {
    // One entry per page, taken from the first match on it, or 0 for a page without a value.
    // Comparing the whole vector therefore checks the number of pages, their order and their
    // records at once.
    std::vector<int> out;
    for (const QString &page : PdfPageTexts(pdf)) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VALUE-(\\d+)")).match(page);
        out.push_back(m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    return out;
}

// A4 portrait without margins, so the printable area is the whole sheet and the tests need no
// margin arithmetic.
PrinterSetup PdfTo(const std::string &path) {
    PrinterSetup s;
    s.pdf = true;
    s.outputFile = QString::fromStdString(path);
    s.layout =
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    return s;
}

// A form of two fields and five records in a view inside a stand-in frame;
// the application's printer is PDF output into the test's folder.
class PrintPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        app->SetDefaultSettings();
        // Text only by default: the form here has no image file, and the tests of the image switch
        // this off themselves.
        app->m_env.bPrintTextOnly = 1;
        // AppPrinter() gives a reference to state that outlives the test, so the old value is
        // copied here and put back in TearDown.
        savedPrinter = AppPrinter();
        AppPrinter() = PdfTo(pdf());
        frame = std::make_unique<TestFrameStub>();
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
        savedDpi = g_wImageDpi;
        // The resolution is a global too. At 300 dpi a field 1000 pixels wide, as added below, is
        // about 85 mm on paper.
        g_wImageDpi = 300;
        AddField({200, 300, 1200, 400});
        AddField({200, 600, 1200, 700});
        ASSERT_EQ(view->m_records.Open(), 0);
        for (int r = 0; r < 5; ++r) {
            ASSERT_EQ(view->m_records.AppendRecord(), 0);
            // Rows count from 0, but columns from 1 like the field numbers, and the text carries
            // the row plus one: row 2, column 1 holds VALUE-3.
            view->m_records.SetCell(r, 1, "VALUE-" + std::to_string(r + 1));
            view->m_records.SetCell(r, 2, "SECOND-" + std::to_string(r + 1));
        }
        // The records were appended behind the view's back, directly in its table, so its own
        // count is set by hand.
        view->m_nRecordCount = 5;
    }
    void TearDown() override {
        // Comes first: the hooks capture locals of a test body that has already returned, so none
        // may be called from here on.
        SetPrintPageHookForTest({});
        frame.reset();
        g_wImageDpi = savedDpi;
        AppPrinter() = savedPrinter;
        // Clears what a test that stopped halfway may have left, so the next one does not start
        // with a dialog supposedly open.
        g_bPaperOffsetDlgOpen = 0;
        g_pTestPrintDlg = nullptr;
    }
    void AddField(const RECT &rc) {
        // Creates the field in the template's list. The number is the count after incrementing, so
        // the first field gets 1 and the second 2, matching the columns filled in SetUp.
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
    }
    std::string pdf() const { return dir.file("out.pdf"); }
    bool pdfExists() const { return QFile::exists(QString::fromStdString(pdf())); }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr;
    PrinterSetup savedPrinter;
    WORD savedDpi = 0;
};

CPrintDlg &AsPrintDlg(QDialog &dlg) {
    auto *p = dynamic_cast<CPrintDlg *>(&dlg);
    EXPECT_NE(p, nullptr);
    return *p;
}

// ---------------------------------------------------------------- ranges

TEST_F(PrintPathTest, DialogRangesPrintTheChosenRecords) {
    struct Case {
        const char *name;
        int radio;
        const char *from, *to;
        std::vector<int> records;
    } cases[] = {
        {"all", IDC_PRINT_ALL, "", "", {1, 2, 3, 4, 5}},
        {"current", IDC_PRINT_CURRENT, "", "", {3}},
        {"range", IDC_PRINT_RANGE, "2", "4", {2, 3, 4}},
    };
    // Counted from 0, so the "current" case prints record 3.
    view->m_nCurRecord = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a run that wrote nothing would pass on the PDF of the case before.
        QFile::remove(QString::fromStdString(pdf()));
        DialogScript script;
        // The step runs inside OnFilePrint, while the dialog is up, so capturing the locals of
        // this loop by reference is sound.
        script.then([&](QDialog &dlg) {
            CPrintDlg &print = AsPrintDlg(dlg);
            dlg.findChild<QRadioButton *>(controls::ControlName(c.radio))->setChecked(true);
            // The edits are filled in the range case alone; the other choices must not depend on
            // them.
            if (*c.from) {
                print.m_editFrom->setText(QString::fromLatin1(c.from));
                print.m_editTo->setText(QString::fromLatin1(c.to));
            }
            EXPECT_EQ(print.m_editFile->text().toStdString(), pdf());
            print.m_btnOK->click();
        });
        view->OnFilePrint();
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(PdfPages(pdf()), int(c.records.size()));
        EXPECT_EQ(RecordsOnPages(pdf()), c.records);
        // The printing flag has to be down again after each job, or the next case would be turned
        // away as busy.
        EXPECT_EQ(g_bPrinting, 0);
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().toStdString();
}

TEST_F(PrintPathTest, CurrentRecordPageCarriesThatRecordsValues) {
    // Index 2 is the third record. The range is set in the view directly, since RunPrintJob works
    // from the stored choices and opens no dialog.
    view->m_nCurRecord = 2;
    view->m_nPrintRange = PRINT_RANGE_CURRENT;
    ASSERT_EQ(view->RunPrintJob(), PRINT_DONE);
    const std::vector<QString> pages = PdfPageTexts(pdf());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("VALUE-3")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("SECOND-3")));
    // A neighbouring record's value would show that the job is off by one.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("VALUE-2")));
}

TEST_F(PrintPathTest, StoredRangeIsHeldToTheRecordsWhenTheJobStarts) {
    // The job clips both ends to the five records: 4 to 9 becomes 4 to 5, and 7 to 9 begins past
    // the end and yields just the last record. A last record of -1 stands for the end, and a first
    // record of 0 is raised to 1.
    struct Case {
        int from, to;
        std::vector<int> records;
    } cases[] = {{4, 9, {4, 5}}, {7, 9, {5}}, {2, -1, {2, 3, 4, 5}}, {0, 2, {1, 2}}};
    view->m_nPrintRange = PRINT_RANGE_PAGES;
    for (const Case &c : cases) {
        // Puts both ends into one number for the failure text: 4 and 9 give 409.
        SCOPED_TRACE(c.from * 100 + c.to);
        view->m_nPrintFrom = c.from;
        view->m_nPrintTo = c.to;
        ASSERT_EQ(view->RunPrintJob(), PRINT_DONE);
        EXPECT_EQ(RecordsOnPages(pdf()), c.records);
    }
}

TEST_F(PrintPathTest, StoredLastRecordMinusOneShowsTheCountAndTheDialogRefusesMore) {
    view->m_nPrintRange = PRINT_RANGE_PAGES;
    view->m_nPrintFrom = 2;
    // A stored -1 is shown as the actual last record, 5. Typing 6 is one too many and is refused
    // with the valid limits, 1 and 5, in the message.
    view->m_nPrintTo = -1;
    DialogScript script;
    script.then([&](QDialog &dlg) {
        CPrintDlg &print = AsPrintDlg(dlg);
        EXPECT_TRUE(print.m_radioRange->isChecked());
        EXPECT_EQ(print.m_editFrom->text(), QStringLiteral("2"));
        EXPECT_EQ(print.m_editTo->text(), QStringLiteral("5"));
        print.m_editTo->setText(QStringLiteral("6"));
        print.m_btnOK->click(); // refused: the dialog stays
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgBadRecordRange).arg(1).arg(5));
        print.m_btnCancel->click();
    });
    view->OnFilePrint();
    EXPECT_FALSE(pdfExists());
    // Showing 5 must not write it back: after Cancel the stored value still stands for "to the
    // end", so it would follow a growing number of records.
    EXPECT_EQ(view->m_nPrintTo, -1);
}

TEST_F(PrintPathTest, FormWithoutRecordsPrintsNothingAndSaysSo) {
    // Opening the table again empties it, as the next assertion confirms. This test leaves the
    // view's own count from SetUp alone, so the refusal has to come from the table.
    ASSERT_EQ(view->m_records.Open(), 0);
    ASSERT_EQ(view->m_records.GetRecordCount(), 0);
    view->m_nPrintRange = PRINT_RANGE_ALL;
    EXPECT_EQ(view->RunPrintJob(), PRINT_NOT_STARTED);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgNoRecordsToPrint));
    EXPECT_FALSE(pdfExists());
    DialogScript none; // and the preview opens no dialog
    view->OnFilePrintPreview();
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(g_bPrinting, 0);
}

TEST_F(PrintPathTest, ErrorsOfTheDeviceAreShownNotReportedAsPrinted) {
    // Three ways for the device to fail, each with its own message: a folder that does not exist,
    // no output file at all, and a print queue that is unknown.
    AppPrinter() = PdfTo(dir.file("missing/folder/out.pdf"));
    view->m_nPrintRange = PRINT_RANGE_ALL;
    EXPECT_EQ(view->RunPrintJob(), PRINT_FAILED);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgCannotStartPrint));
    AppPrinter().outputFile.clear();
    EXPECT_EQ(view->RunPrintJob(), PRINT_FAILED);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgNoPrintFile));
    // Starts from a default set-up, so nothing of the PDF choice is left and the queue name
    // decides.
    AppPrinter() = PrinterSetup{};
    AppPrinter().printerName = QStringLiteral("no-such-queue-here");
    EXPECT_EQ(view->RunPrintJob(), PRINT_FAILED);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgNoPrinter));
    // Failed jobs must also lower the flag, as every later print would otherwise be refused.
    EXPECT_EQ(g_bPrinting, 0);
}

TEST_F(PrintPathTest, CopiesThePdfCannotMakeArePrintedSetAfterSet) {
    view->m_nPrintRange = PRINT_RANGE_PAGES;
    view->m_nPrintFrom = 1;
    view->m_nPrintTo = 2;
    // Two copies of records 1 and 2 come out as 1, 2, 1, 2: the job repeats the whole set and does
    // not double each page.
    view->m_nPrintCopies = 2;
    ASSERT_EQ(view->RunPrintJob(), PRINT_DONE);
    EXPECT_EQ(RecordsOnPages(pdf()), (std::vector<int>{1, 2, 1, 2}));
}

// ---------------------------------------------------------------- dialog loop

TEST_F(PrintPathTest, CorrectionButtonReopensTheDialogWithTheChoicesAndCancelRestoresAll) {
    view->m_nPrintRange = PRINT_RANGE_CURRENT;
    app->m_env.bPrintTextOnly = 1;
    // A copy by value, to be compared after the dialog has changed the application's printer.
    const PrinterSetup before = AppPrinter();
    DialogScript script;
    // Three dialogs follow one another within a single print command: the print dialog, the
    // correction dialog, and the print dialog again. Each choice made in the first must survive
    // the visit to the second.
    script.then([&](QDialog &dlg) {
        CPrintDlg &print = AsPrintDlg(dlg);
        EXPECT_TRUE(print.m_checkTextOnly->isChecked());
        // The box is hidden, yet it still carries the setting through the loop.
        EXPECT_TRUE(print.m_checkTextOnly->isHidden());
        print.m_radioAll->setChecked(true);
        print.m_editCopies->setText(QStringLiteral("3"));
        print.m_checkTextOnly->setChecked(false);
        print.m_editFile->setText(QString::fromStdString(dir.file("other.pdf")));
        // Ends the first dialog without printing. The choices are carried over at this point, so
        // all of them have to be made before the click.
        print.m_btnOffset->click();
    });
    script.then([&](QDialog &dlg) { // the correction dialog, cancelled
        EXPECT_NE(dynamic_cast<CPaperOffsetDlg *>(&dlg), nullptr);
        dlg.reject();
    });
    script.then([&](QDialog &dlg) {
        CPrintDlg &print = AsPrintDlg(dlg);
        EXPECT_TRUE(print.m_radioAll->isChecked());
        EXPECT_EQ(print.m_editCopies->text(), QStringLiteral("3"));
        EXPECT_FALSE(print.m_checkTextOnly->isChecked());
        EXPECT_EQ(print.m_editFile->text().toStdString(), dir.file("other.pdf"));
        print.m_btnCancel->click();
    });
    view->OnFilePrint();
    EXPECT_EQ(script.shown().size(), 3u);
    // Cancelling the reopened dialog goes back to the state before the first one, not to the
    // choices carried between the two. That covers the range, the copies, the text-only setting
    // and the printer.
    EXPECT_EQ(view->m_nPrintRange, PRINT_RANGE_CURRENT);
    EXPECT_EQ(view->m_nPrintCopies, 1);
    EXPECT_EQ(app->m_env.bPrintTextOnly, 1);
    EXPECT_TRUE(AppPrinter() == before);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("other.pdf"))));
}

// ---------------------------------------------------------------- test print

TEST_F(PrintPathTest, TestPrintGivesOnePageAtTheDialogsOffsetsAndLeavesTheFormUnmodified) {
    // The fourth record. Together with the range of all records and four copies set below, one
    // page of record 4 proves that a test print ignores both.
    view->m_nCurRecord = 3;
    view->m_nPrintRange = PRINT_RANGE_ALL;
    view->m_nPrintCopies = 4;
    view->m_nPaperOffsetX = 5;
    view->m_nPaperOffsetY = 6;
    app->m_bModified = FALSE;
    std::vector<POINT> offsetsAtPages;
    int nestedOutcome = -1;
    // Called during the job for each page. It notes the offsets the view holds at that moment and
    // then tries to start a second job, which must come back as busy instead of nesting.
    SetPrintPageHookForTest([&](int, QProgressDialog *) {
        offsetsAtPages.push_back(POINT{view->m_nPaperOffsetX, view->m_nPaperOffsetY});
        nestedOutcome = view->RunPrintJob(); // a second test print meanwhile
    });
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // Both traces of the previous round are cleared, so this round has to produce its own page
        // and its own PDF.
        offsetsAtPages.clear();
        QFile::remove(QString::fromStdString(pdf()));
        DialogScript script;
        script.then([&](QDialog &dlg) {
            auto &offset = dynamic_cast<CPaperOffsetDlg &>(dlg);
            // The step shows the dialog itself, because the check after the test print asks
            // whether it is still visible.
            dlg.show();
            EXPECT_EQ(offset.m_nOffsetX, 5);
            // 5.0 mm to the right and 2.0 mm up, typed and not yet reported.
            offset.m_radioRight->setChecked(true);
            offset.m_radioUp->setChecked(true);
            offset.findChild<QLineEdit *>(controls::ControlName(IDC_OFFSET_X))
                ->setText(QStringLiteral("5.0"));
            offset.findChild<QLineEdit *>(controls::ControlName(IDC_OFFSET_Y))->setText(QStringLiteral("2"));
            boxes.answer(IDOK);
            // Prints synchronously: the question is answered and the page is written before this
            // call returns, so the hook has run by the time the step goes on.
            offset.OnTestPrint();
            EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgTestPrintQuestion));
            EXPECT_TRUE(dlg.isVisible()); // the dialog stays open
            // Printing with trial offsets is not yet a change of the form; that is decided when
            // the dialog closes.
            EXPECT_FALSE(app->m_bModified);
            if (ok)
                dlg.accept();
            else
                dlg.reject();
        });
        // The callback is the way out of the dialog: it receives the command id of the test print
        // and has the view run it while the dialog is still open.
        RunPaperOffsetDialog(view, view, [&](unsigned id) { view->ExecuteCommand(id); });
        EXPECT_EQ(offsetsAtPages.size(), 1u);
        if (!offsetsAtPages.empty()) {
            // Tenths of a millimetre with the sign from the direction buttons: 5.0 to the right is
            // 50 and 2 upwards is -20. The page is printed with these, not with the stored 5 and
            // 6.
            EXPECT_EQ(offsetsAtPages[0].x, 50);
            EXPECT_EQ(offsetsAtPages[0].y, -20);
        }
        EXPECT_EQ(nestedOutcome, PRINT_BUSY);
        // One page only, from a form with five records and four copies asked for.
        EXPECT_EQ(RecordsOnPages(pdf()), std::vector<int>{4});
        // Settled: OK keeps the dialog's offsets and marks the form, Cancel
        // puts the old ones back unmarked.
        EXPECT_EQ(view->m_nPaperOffsetX, ok ? 50 : 5);
        EXPECT_EQ(view->m_nPaperOffsetY, ok ? -20 : 6);
        EXPECT_EQ(app->m_bModified, ok ? TRUE : FALSE);
        EXPECT_EQ(g_bPaperOffsetDlgOpen, 0);
        // The accepted round leaves 50 and -20 behind, so the starting state is put back for
        // whatever round comes next.
        view->m_nPaperOffsetX = 5;
        view->m_nPaperOffsetY = 6;
        app->m_bModified = FALSE;
    }
}

// ---------------------------------------------------------------- image

TEST_F(PrintPathTest, UnreadableImageAnsweredNoPrintsNothingAndYesPrintsTextOnly) {
    // Now the job needs the image, and the file written below has the name of one but plain text
    // inside.
    app->m_env.bPrintTextOnly = 0;
    const std::string bad = dir.file("broken.tif");
    {
        QFile f(QString::fromStdString(bad));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image at all");
    }
    view->m_strImageFile = bad;
    view->m_nPrintRange = PRINT_RANGE_CURRENT;
    // No gives up the whole print and leaves no file. Yes goes on with the same record without the
    // image.
    boxes.answer(IDNO);
    EXPECT_EQ(view->RunPrintJob(), PRINT_NOT_STARTED);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgImagePrepareFailed));
    // The type also holds bits for the icon and the default button, so it is masked before the
    // comparison.
    EXPECT_EQ(boxes.shown().back().type & MB_TYPEMASK, MB_YESNO);
    EXPECT_FALSE(pdfExists());
    boxes.answer(IDYES);
    EXPECT_EQ(view->RunPrintJob(), PRINT_DONE);
    EXPECT_EQ(RecordsOnPages(pdf()), std::vector<int>{1});
    // The job's picture pointer must be null even after a load that failed.
    EXPECT_EQ(g_pPrintPict, nullptr);
    view->m_strImageFile.clear(); // not the view's work file
}

TEST_F(PrintPathTest, ReadableImageIsLoadedForTheJobAndFreedAfter) {
    app->m_env.bPrintTextOnly = 0;
    const std::string base = dir.file("form");
    testsupport::SavedFormSpec spec;
    spec.width = 800;
    spec.height = 600;
    // Writes the files of a small form. Its .vlp file is the image, and that one alone is used
    // here.
    ASSERT_TRUE(testsupport::WriteSavedForm(base, spec));
    view->m_strImageFile = base + ".vlp";
    // Tells three outcomes apart: -1 if no page was printed, 0 if a page was printed without an
    // image, otherwise the depth of the loaded one.
    int bits = -1;
    SetPrintPageHookForTest(
        [&](int, QProgressDialog *) { bits = g_pPrintPict ? g_pPrintPict->nBitCount : 0; });
    view->m_nPrintRange = PRINT_RANGE_CURRENT;
    EXPECT_EQ(view->RunPrintJob(), PRINT_DONE);
    EXPECT_EQ(bits, 1); // bi-level for the printer
    // The picture belongs to the job: present while the hook ran, gone once RunPrintJob has
    // returned.
    EXPECT_EQ(g_pPrintPict, nullptr);
    EXPECT_TRUE(boxes.shown().empty());
    view->m_strImageFile.clear();
}

// ---------------------------------------------------------------- preview

TEST_F(PrintPathTest, PreviewShowsEveryRecordAndReopensTheEditorInInputMode) {
    // Set on purpose to the current record: the preview must show all five records all the same.
    view->m_nPrintRange = PRINT_RANGE_CURRENT;
    view->SetMode(MODE_INPUT, 0);
    // Stands in for the in-place editor and records the codes it is sent, in order.
    struct Editor : platform::MessageTarget {
        std::vector<int> codes;
        LRESULT OnMessage(UINT msg, WPARAM w, LPARAM) override {
            if (msg == UM_FIELDEDITOR)
                codes.push_back(int(w));
            return 0;
        }
    } editor;
    view->SetEditorTarget(&editor);
    view->m_dwaSelection = {2};
    int pages = -1;
    DialogScript script;
    script.then([&](QDialog &dlg) {
        EXPECT_NE(dynamic_cast<QPrintPreviewDialog *>(&dlg), nullptr);
        EXPECT_EQ(g_bPrinting, 1);
        auto *widget = dlg.findChild<QPrintPreviewWidget *>();
        // Forces the pages to be laid out now, so that the count below is of a finished preview.
        widget->updatePreview();
        pages = widget->pageCount();
        int printActions = 0;
        // Qt's own Print action would bypass the program's print dialog, so it must be hidden.
        // Counting the matches guards against the check passing because the action was not found.
        for (QAction *action : dlg.findChildren<QAction *>()) {
            if (action->text() == QStringLiteral("Print")) {
                ++printActions;
                EXPECT_FALSE(action->isVisible());
            }
        }
        EXPECT_EQ(printActions, 1);
    });
    view->OnFilePrintPreview();
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(g_bPrinting, 0);
    EXPECT_FALSE(pdfExists());
    ASSERT_FALSE(editor.codes.empty());
    // What matters is the last code: whatever the preview did to the editor before, it ends up
    // open.
    EXPECT_EQ(editor.codes.back(), FE_OPEN);
    view->SetEditorTarget(nullptr);
}

TEST_F(PrintPathTest, PreviewClosesWithItsButtonOrEscapeAndPrintsItsRecordsThroughThePrintCommand) {
    view->m_nPrintRange = PRINT_RANGE_CURRENT;
    // A current record with the matching range is stored, so five printed records at the end can
    // come only from the preview's own choice.
    view->m_nCurRecord = 1;
    // 閉じる and Esc close without printing.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        DialogScript script;
        script.then([&](QDialog &dlg) {
            // The button and the key act on a shown dialog, and the check that it has closed needs
            // it to have been visible.
            dlg.show();
            auto *close = dlg.findChild<QPushButton *>(QStringLiteral("PreviewClose"));
            // Inside the step an assertion returns from the lambda only, not from the test.
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
            if (escape)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                QTest::mouseClick(close, Qt::LeftButton);
            EXPECT_FALSE(dlg.isVisible());
        });
        view->OnFilePrintPreview();
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(pdfExists());
    }
    // 印刷 opens the print dialog on every record, and prints them.
    DialogScript script;
    // Noted while the preview exists, since the dialog is gone by the time the size is compared.
    QSize previewSize;
    script.then([&](QDialog &dlg) {
        previewSize = dlg.size();
        auto *print = dlg.findChild<QPushButton *>(QStringLiteral("PreviewPrint"));
        ASSERT_NE(print, nullptr);
        QTest::mouseClick(print, Qt::LeftButton);
    });
    script.then([&](QDialog &dlg) {
        // A job started while the flag is up is turned away as busy, so the preview has to end
        // before the print dialog opens.
        EXPECT_EQ(g_bPrinting, 0); // the preview has ended
        CPrintDlg &print = AsPrintDlg(dlg);
        EXPECT_TRUE(print.m_radioAll->isChecked());
        print.m_btnOK->click();
    });
    view->OnFilePrintPreview();
    EXPECT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(RecordsOnPages(pdf()), (std::vector<int>{1, 2, 3, 4, 5}));
    // Opened taller than wide, most of the screen high: a whole page shows.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // At least 80 percent of the usable screen height, for example 800 of 1000 pixels.
    EXPECT_GE(previewSize.height(), screen.height() * 8 / 10);
    EXPECT_LT(previewSize.width(), previewSize.height());
}

// ---------------------------------------------------------------- progress

TEST_F(PrintPathTest, LongJobShowsProgressAndCancelEndsItCleanly) {
    // The progress window is checked for visibility, so its parent is put on screen first.
    frame->show();
    view->m_nPrintRange = PRINT_RANGE_ALL;
    std::vector<int> pages;
    bool sawProgress = false;
    // Pages are counted from 1 here. Cancelling from the hook of page 2 imitates a user who
    // presses the button in the middle of a job.
    SetPrintPageHookForTest([&](int page, QProgressDialog *progress) {
        pages.push_back(page);
        // Once true it stays true, because the window need not be up for the first page.
        sawProgress = sawProgress || (progress && progress->isVisible());
        if (page == 2 && progress)
            progress->cancel();
    });
    EXPECT_EQ(view->RunPrintJob(), PRINT_CANCELLED);
    EXPECT_TRUE(sawProgress);
    // The cancel takes effect before page 3 begins, so the hook is not called for the remaining
    // three records.
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));
    EXPECT_FALSE(pdfExists()); // no half-written PDF is left
    EXPECT_EQ(g_bPrinting, 0);
    EXPECT_TRUE(boxes.shown().empty());
    // A progress window left behind would be the active modal widget and would be found among the
    // top-level ones. With none active the search is for a null pointer, which the list does not
    // hold.
    EXPECT_EQ(QApplication::topLevelWidgets().count(QApplication::activeModalWidget()), 0);
}

// ---------------------------------------------------------------- metrics

TEST_F(PrintPathTest, PrinterChangeGivesTheViewItsCopyAndTheMetrics) {
    // A5 with unequal margins, so a mix-up of the sides with top and bottom would show.
    PrinterSetup a5 = PdfTo(pdf());
    a5.layout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(5, 10, 5, 10),
                            QPageLayout::Millimeter);
    AppPrinter() = a5;
    // The set-up travels as a pointer in the message parameter. The view must take its own copy
    // during the call, as the last lines of this test confirm.
    platform::SendMessage(view, UM_PRINTERCHANGED, 0, platform::ToLParam(&a5));
    EXPECT_TRUE(view->CopyPrinter() == a5);
    // Width, then height, in thousandths of an inch: 148 mm / 25.4 gives 5.827 inches, so 5827,
    // and 210 mm gives 8268. Rounding to whole points shifts a length by at most half of 13.9,
    // about 7, hence the tolerance of 8.
    int paper[2] = {};
    RECT margins{};
    platform::SendMessage(view, UM_GETPAPERSIZE, 0, platform::ToLParam(paper));
    platform::SendMessage(view, UM_GETPRINTMARGINS, 0, platform::ToLParam(&margins));
    // Within the PDF's rounding of the page to points (0.014 inch).
    EXPECT_NEAR(paper[0], 5827, 8); // 148 mm in 0.001 inch
    EXPECT_NEAR(paper[1], 8268, 8);
    EXPECT_NEAR(margins.left, 197, 8); // 5 mm
    EXPECT_NEAR(margins.top, 394, 8);  // 10 mm
    EXPECT_NEAR(margins.right, 197, 8);
    EXPECT_NEAR(margins.bottom, 394, 8);
    // A copy is a value: changing the application's printer leaves it.
    AppPrinter().outputFile = QStringLiteral("/elsewhere.pdf");
    EXPECT_EQ(view->CopyPrinter().outputFile.toStdString(), pdf());
}

// ---------------------------------------------------------------- the frame

class PrintFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app = std::make_unique<CVorlanApp>();
        app->SetDefaultSettings();
        savedPrinter = AppPrinter();
        AppPrinter() = PdfTo(dir.file("frame.pdf"));
        // Fills in view as well, which belongs to the window and must not be used after frame has
        // been reset.
        frame = testsupport::MakeMainWindowWithView(*app, view);
    }
    void TearDown() override {
        frame.reset();
        AppPrinter() = savedPrinter;
    }
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<CMainFrame> frame;
    CVorlanView *view = nullptr;
    PrinterSetup savedPrinter;
};

TEST_F(PrintFrameTest, PrintScaleOpensModelessAndItsEndRestoresTheMode) {
    CField *field = create_fld(&view->m_tmpl.pFields);
    field->rcField = RECT{10, 10, 100, 40};
    field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
    field->attr.nKind = 2;
    view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
    // A mode with a value of its own, so the return from the print scale has to restore both
    // parts.
    view->SetMode(MODE_FIELD_CREATE, 1);
    ASSERT_EQ(view->m_nModeValue, 1);
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // The command returns while the dialog is still open, which is why the test can look at
        // the view's mode and press buttons afterwards.
        ASSERT_TRUE(frame->OnCommand(ID_PRINT_SCALE));
        auto *dlg = frame->findChild<CPrintScaleDlg *>();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(view->m_nMode, MODE_PRINT_SCALE);
        frame->OnCommand(ID_PRINT_SCALE); // a second command only brings it forward
        EXPECT_EQ(frame->findChildren<CPrintScaleDlg *>().size(), 1);
        if (ok)
            dlg->m_btnOK->click();
        else
            dlg->m_btnCancel->click();
        // The button only posts the end of the dialog. The frame acts on it and removes the dialog
        // once events are processed, so the event loop has to turn before the search.
        QTest::qWait(1);
        QApplication::processEvents();
        EXPECT_EQ(frame->findChild<CPrintScaleDlg *>(), nullptr);
        EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
        EXPECT_EQ(view->m_nModeValue, 1);
    }
}

TEST_F(PrintFrameTest, PositionCorrectionOkMarksModifiedAndCancelRestores) {
    view->m_nPaperOffsetX = 12;
    view->m_nPaperOffsetY = -3;
    // Cancel goes first: it leaves 12 and -3 in place, which the second round expects to find on
    // opening. The other way round, OK would have changed them to 40 and -3.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        app->m_bModified = FALSE;
        DialogScript script;
        script.then([&](QDialog &dlg) {
            auto &offset = dynamic_cast<CPaperOffsetDlg &>(dlg);
            EXPECT_EQ(offset.m_nOffsetX, 12);
            EXPECT_EQ(offset.m_nOffsetY, -3);
            // The amount 4.0 with the right-hand direction makes 40 tenths. The vertical offset is
            // not touched and has to keep its -3.
            offset.m_radioRight->setChecked(true);
            offset.findChild<QLineEdit *>(controls::ControlName(IDC_OFFSET_X))
                ->setText(QStringLiteral("4.0"));
            if (ok)
                dlg.accept();
            else
                dlg.reject();
        });
        // Runs the whole dialog: the step above is carried out inside this call, and the view is
        // settled when it returns.
        frame->OnCommand(ID_PAPER_OFFSET);
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(view->m_nPaperOffsetX, ok ? 40 : 12);
        EXPECT_EQ(view->m_nPaperOffsetY, -3);
        EXPECT_EQ(app->m_bModified, ok ? TRUE : FALSE);
    }
}

TEST_F(PrintFrameTest, PrintSetupChoosesThePrinterAndPaperAndKeepsTheChoice) {
    // The page set-up dialog of a PDF printer has no page widgets of its
    // own on this platform: the answer changes its printer directly.
    std::function<void(CPrinterSetupDlg &)> answer;
    QStringList printerItems;
    // Receives every modal dialog opened from here on, so it serves both the printer set-up and
    // the page set-up opened from within it, and its return value becomes the dialog's result. It
    // looks at answer only when called, so the test can assign a new one between the two commands.
    platform::SetModalDialogPresenter([&](QDialog &dlg) {
        if (auto *page = dynamic_cast<QPageSetupDialog *>(&dlg)) {
            page->printer()->setPageSize(QPageSize(QPageSize::A5));
            return int(QDialog::Accepted);
        }
        auto &setup = dynamic_cast<CPrinterSetupDlg &>(dlg);
        setup.show(); // Enter and Esc act on a shown dialog
        EXPECT_EQ(setup.windowTitle(), QStringLiteral("プリンタの設定"));
        // Filled anew each time the set-up opens, so the list describes the latest dialog.
        printerItems.clear();
        for (int i = 0; i < setup.m_printer->m_comboPrinter->count(); ++i)
            printerItems << setup.m_printer->m_comboPrinter->itemText(i);
        answer(setup);
        return dlg.result();
    });
    const std::string other = dir.file("other.pdf");
    answer = [&](CPrinterSetupDlg &setup) {
        // Starts on the application's printer.
        EXPECT_TRUE(setup.m_printer->pdfChosen());
        EXPECT_EQ(setup.m_printer->m_editFile->text().toStdString(), dir.file("frame.pdf"));
        setup.m_printer->m_editFile->setText(QString::fromStdString(other));
        // Opens the page set-up as a nested modal dialog. The presenter answers it with A5 before
        // this click returns.
        QTest::mouseClick(setup.m_btnPaper, Qt::LeftButton);
        QTest::keyClick(setup.m_printer->m_editFile, Qt::Key_Return); // Enter is OK
    };
    frame->OnCommand(ID_FILE_PRINT_SETUP);
    // The CUPS queues and PDF output are offered.
    EXPECT_EQ(printerItems.size(), QPrinterInfo::availablePrinterNames().size() + 1);
    // The PDF entry comes after all the queues, which also keeps the list from being empty on a
    // machine without a printer.
    EXPECT_EQ(printerItems.last(), QString::fromUtf8(kPdfPrinterItem));
    EXPECT_EQ(AppPrinter().outputFile.toStdString(), other);
    EXPECT_EQ(AppPrinter().layout.pageSize().id(), QPageSize::A5);
    // The view prints from its own copy, so the choice has to reach it as well as the application.
    EXPECT_EQ(view->CopyPrinter().outputFile.toStdString(), other);
    EXPECT_EQ(view->CopyPrinter().layout.pageSize().id(), QPageSize::A5);
    int paper[2] = {};
    platform::SendMessage(view, UM_GETPAPERSIZE, 0, platform::ToLParam(paper));
    // The width of A5, 148 mm, in thousandths of an inch: the view's metrics follow the new paper.
    EXPECT_NEAR(paper[0], 5827, 8);
    // Opened again it shows the choice kept; Esc cancels and changes nothing.
    answer = [&](CPrinterSetupDlg &setup) {
        EXPECT_EQ(setup.m_printer->m_editFile->text().toStdString(), other);
        // An edit that is then abandoned; if Escape let it through, this path would turn up in the
        // application's printer.
        setup.m_printer->m_editFile->setText(QStringLiteral("/nowhere.pdf"));
        QTest::keyClick(&setup, Qt::Key_Escape);
    };
    frame->OnCommand(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(AppPrinter().outputFile.toStdString(), other);
    // The presenter holds references to locals of this test and has to be removed before they go
    // out of scope.
    platform::SetModalDialogPresenter({});
}

// ---------------------------------------------------------------- end to end

// The whole road on the real main window: a generated form image is opened
// and its boxes become fields, three records are typed into the in-place
// editor, the form is saved, the window closed, the form opened again in a
// new one and printed to PDF through the print dialog; on the rasterised
// pages each value lies inside its box.
class PrintEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedDpi = g_wImageDpi;
        savedPrinter = AppPrinter();
        app = std::make_unique<CVorlanApp>();
        app->SetDefaultSettings();
        // Everything the application writes goes into the test's temporary folder. The slash is
        // added because the path is used as a prefix.
        app->m_szAppDir = dir.path() + "/";
        QDir().mkpath(QString::fromStdString(app->WorkFolderPath()));
        app->m_szImageOpenDir = dir.path();
        // Opening an image turns the boxes found on it into fields. Skew correction is off so that
        // the image is not turned and its boxes stay at the coordinates they were drawn at.
        app->m_env.bAutoFields = 1;
        app->m_env.nSkewCorrect = 0;
        app->m_env.bPrintTextOnly = 1;
        // Holds a pointer to the application for as long as it lives, so it is released in
        // TearDown while app still exists.
        env = std::make_unique<ScopedImageLoadEnvironment>(app.get());
        AppPrinter() = PdfTo(dir.file("printed.pdf"));
    }
    void TearDown() override {
        // The window goes before the loading environment and the globals it may still use while
        // closing.
        frame.reset();
        env.reset();
        g_wImageDpi = savedDpi;
        AppPrinter() = savedPrinter;
    }
    void NewWindow() {
        // The old window is destroyed before the new one is built, so nothing held in the window
        // can carry over; only what was saved, and the application object, remain.
        frame.reset();
        frame = testsupport::MakeMainWindowWithView(*app, view);
        frame->resize(1000, 800);
        frame->show();
        // Lets the layout settle, as the clicks later depend on the final size and position of the
        // canvas.
        QApplication::processEvents();
    }
    CPictView *Canvas() { return view->m_wndPictFrame.Canvas(); }
    // Clicks into the field and types the text into the editor it opens.
    void TypeInto(const CField &field, const QString &text) {
        const QPoint at = Canvas()->ImageToCanvas((field.rcField.left + field.rcField.right) / 2,
                                                  (field.rcField.top + field.rcField.bottom) / 2);
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        // The click must have opened an editor. A failure here ends this helper alone, and the
        // test runs on.
        ASSERT_NE(Canvas()->Editor(), nullptr);
        // The keys go to the editor's own widget, so the text takes the same way as a user's
        // typing.
        QTest::keyClicks(Canvas()->Editor()->Widget(), text);
    }
    // The list is a ring whose head holds no field: the walk starts behind the head and stops on
    // coming back to it. The null test covers a template that has no list yet.
    std::vector<const CField *> Fields() const {
        std::vector<const CField *> out;
        if (view->m_tmpl.pFields)
            for (const CField *f = view->m_tmpl.pFields->pNext; f && f != view->m_tmpl.pFields; f = f->pNext)
                out.push_back(f);
        return out;
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    testsupport::FileDialogRecorder files;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<ScopedImageLoadEnvironment> env;
    std::unique_ptr<CMainFrame> frame;
    CVorlanView *view = nullptr;
    PrinterSetup savedPrinter;
    WORD savedDpi = 0;
};

TEST_F(PrintEndToEndTest, TypedRecordsSavedReopenedAndPrintedLandInTheirBoxes) {
    // A 300 dpi A4 form with two boxes, as a scanner would deliver it.
    synthetic::Form form = synthetic::Form::A4(300);
    // At 300 dpi 70 mm is about 827 pixels and 10 mm about 118, so the first box spans roughly x
    // 300 to 1127 and y 300 to 418. The second lies well below it.
    const synthetic::Drawn name = form.box(synthetic::Rect(300, 300, 300 + form.mm(70), 300 + form.mm(10)));
    const synthetic::Drawn amount = form.box(synthetic::Rect(300, 800, 300 + form.mm(50), 800 + form.mm(10)));
    const std::string image = dir.file("scan.bmp");
    {
        imagetest::Pict pict(form);
        pict.setFile(image);
        // The resolution is stored with the image, since the true size on paper is worked out from
        // it.
        pict.pi.nDpi = 300;
        pict.pi.nFormat = PICT_FMT_BMP;
        pict.pi.nCompression = 0;
        ASSERT_EQ(SaveImageFileProc(&pict.pi), 1);
    }
    NewWindow();
    files.answer(QString::fromStdString(image));
    frame->OnCommand(ID_FILE_OPEN);
    // One field for each box drawn. On failure the text of the last message box tells why the
    // image was not opened.
    ASSERT_EQ(Fields().size(), 2u) << boxes.last().toStdString();
    ASSERT_EQ(view->m_nMode, MODE_INPUT);

    const QStringList values[3] = {{QStringLiteral("ALPHA1"), QStringLiteral("1001")},
                                   {QStringLiteral("BRAVO2"), QStringLiteral("2002")},
                                   {QStringLiteral("CHARLIE3"), QStringLiteral("3003")}};
    std::vector<const CField *> fields = Fields();
    // The order of the list is not relied on: sorting by the top edge puts the name box first, so
    // values[r][0] always goes to the upper box.
    std::sort(fields.begin(), fields.end(),
              [](const CField *a, const CField *b) { return a->rcField.top < b->rcField.top; });
    for (int r = 0; r < 3; ++r) {
        // The first record is already there after opening, so a new one is asked for from the
        // second round on.
        if (r > 0)
            frame->OnCommand(ID_RECORD_NEW);
        for (int f = 0; f < 2; ++f)
            TypeInto(*fields[size_t(f)], values[r][f]);
        // The last field typed into is still open in the editor. Without the commit its text would
        // be missing from the record when the next one is started or the form is saved.
        platform::SendMessage(Canvas(), UM_FIELDEDITOR, FE_COMMIT);
    }
    ASSERT_EQ(view->m_records.GetRecordCount(), 3);
    files.answer(QString::fromStdString(dir.file("invoice.vld")));
    frame->OnCommand(ID_FILE_SAVE_DOCUMENT_AS);
    // The dialog was answered with the .vld name, but a form is a set of files: the image beside
    // it shows that the others are written too.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(dir.file("invoice.vlp")))) << boxes.last().toStdString();

    // Closed, and opened again in a new window.
    app->m_bModified = FALSE;
    // The pointers in fields belong to the old window's template and must not be used after this
    // call.
    NewWindow();
    files.answer(QString::fromStdString(dir.file("invoice.vld")));
    frame->OnCommand(ID_FILE_OPEN_DOCUMENT);
    // The three records can only have come from the files, as the new window started without them.
    ASSERT_EQ(view->m_records.GetRecordCount(), 3) << boxes.last().toStdString();

    DialogScript script;
    // Chooses all records explicitly, so the test does not lean on the range the dialog opens
    // with.
    script.then([](QDialog &dlg) {
        CPrintDlg &print = AsPrintDlg(dlg);
        print.m_radioAll->setChecked(true);
        print.m_btnOK->click();
    });
    frame->OnCommand(ID_FILE_PRINT);
    const std::string pdf = dir.file("printed.pdf");
    ASSERT_EQ(PdfPages(pdf), 3) << boxes.last().toStdString();

    // The page is the form at true size from the paper's corner: at 300 dpi
    // page pixels are image pixels.
    QImageReader::setAllocationLimit(0);
    // A box on paper is its ruled outline: a value may touch the rule.
    const RECT boxesOnForm[2] = {name.outer, amount.outer};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // With -singlefile the tool adds no page number to the name, so each round overwrites the
        // same page.pgm.
        const QString prefix = QString::fromStdString(dir.file("page"));
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                           QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                           QString::number(page), QStringLiteral("-singlefile"), QString::fromStdString(pdf),
                           prefix});
        const QImage raster =
            QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
        // Catches a missing tool or a failed conversion before the pixels are counted.
        ASSERT_FALSE(raster.isNull());
        // Every dark pixel is counted into the first box, the second box or neither. The print is
        // text only, so the dark pixels are the values and not the rules of the form.
        long inside[2] = {0, 0}, outside = 0;
        for (int y = 0; y < raster.height(); ++y) {
            const uchar *row = raster.constScanLine(y);
            for (int x = 0; x < raster.width(); ++x) {
                if (row[x] >= 128)
                    continue;
                // Stays -1 for a pixel in neither box. The boxes do not overlap, so it makes no
                // difference which is tested last.
                int in = -1;
                for (int b = 0; b < 2; ++b)
                    if (x >= boxesOnForm[b].left && x <= boxesOnForm[b].right && y >= boxesOnForm[b].top &&
                        y <= boxesOnForm[b].bottom)
                        in = b;
                (in < 0 ? outside : inside[in]) += 1;
            }
        }
        // Enough ink to rule out an empty box or a stray speck. Together with nothing outside,
        // this shows that each value lies wholly within its box.
        EXPECT_GT(inside[0], 50);
        EXPECT_GT(inside[1], 50);
        EXPECT_EQ(outside, 0);
    }
    // The pixel counts cannot tell which text was printed, so the extracted text checks that each
    // record is on its own page.
    const std::vector<QString> texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(texts[size_t(r)].contains(values[r][0])) << texts[size_t(r)].toStdString();
        EXPECT_TRUE(texts[size_t(r)].contains(values[r][1])) << texts[size_t(r)].toStdString();
    }
}

// ---------------------------------------------------------------- command line

class PrintCommandLineTest : public ::testing::Test {
  protected:
    // The environment for the child process: no screen needed, and its settings, runtime and
    // configuration folders are temporary ones, so neither the user's settings nor a running copy
    // of the program plays a part.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMINARIS_HOME"), QString::fromStdString(home.path()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path()));
        // A value from outside wins. Otherwise leak detection is turned off, because a leak report
        // at exit would change the exit status that these tests compare.
        if (!env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }
    // Runs the program; its exit code, standard error in err.
    int run(const QStringList &args, QString &err) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(LUMINARIS_EXE), args);
        // Up to a minute, since the child starts up, loads and prints a whole form.
        EXPECT_TRUE(p.waitForFinished(60000));
        err = QString::fromUtf8(p.readAllStandardError());
        // A crash comes back as -1, so it can never be mistaken for the orderly exit 1 that the
        // failure tests expect.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    testsupport::TempDir home, runtime, config, work;
};

TEST_F(PrintCommandLineTest, PrintsEveryRecordToAPdfAndExitsZero) {
    const std::string base = work.file("invoice");
    testsupport::SavedFormSpec spec;
    spec.records = 3;
    // Records count from 0 and fields from 1. The first field carries the number that
    // RecordsOnPages looks for, and the others hold Japanese text, so the print also has to cope
    // with that.
    spec.value = [](int r, int f) {
        return f == 1 ? "VALUE-" + std::to_string(r + 1) : std::string("株式会社");
    };
    ASSERT_TRUE(testsupport::WriteSavedForm(base, spec));
    for (const char *flag : {"/pt", "-pt"}) {
        SCOPED_TRACE(flag);
        // A file of its own for each spelling of the flag, so the second run cannot pass on the
        // output of the first.
        const std::string out = work.file(std::string("out") + (flag[0] == '/' ? "1" : "2") + ".pdf");
        QString err;
        // Any of the four files names the form.
        EXPECT_EQ(run({QString::fromLatin1(flag), QString::fromStdString(base + ".vld"),
                       QString::fromStdString(out)},
                      err),
                  0)
            << err.toStdString();
        EXPECT_EQ(PdfPages(out), 3);
        EXPECT_EQ(RecordsOnPages(out), (std::vector<int>{1, 2, 3}));
    }
}

// Scripts that call the program need a status and a reason: each failure must give 1 and say
// something on standard error, without opening a box that nobody could answer.
TEST_F(PrintCommandLineTest, MissingFormExitsOneWithTheReasonAndWritesNothing) {
    const std::string out = work.file("out.pdf");
    QString err;
    EXPECT_EQ(run({QStringLiteral("/pt"), QString::fromStdString(work.file("nothing")),
                   QString::fromStdString(out)},
                  err),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("データを読み込めません"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    // Missing arguments and a queue that does not exist are failures too.
    EXPECT_EQ(run({QStringLiteral("/pt"), QString::fromStdString(work.file("nothing"))}, err), 1);
    EXPECT_FALSE(err.isEmpty());
    const std::string base = work.file("form");
    ASSERT_TRUE(testsupport::WriteSavedForm(base, {}));
    // A third argument that is not a PDF file is taken as the name of a print queue. The form is
    // sound here, so the only reason left is the unknown queue.
    EXPECT_EQ(
        run({QStringLiteral("-pt"), QString::fromStdString(base), QStringLiteral("no-such-queue-here")}, err),
        1);
    EXPECT_TRUE(err.contains(QString::fromUtf8(kMsgNoPrinter))) << err.toStdString();
}

TEST_F(PrintCommandLineTest, AFormWhoseImageIsGoneOrNoImageSaysWhich) {
    const std::string base = work.file("form");
    ASSERT_TRUE(testsupport::WriteSavedForm(base, {}));
    const std::string image = base + ".vlp";
    const struct {
        const char *name;
        bool remove;
        const char *said;
    } cases[] = {{"gone", true, "指定のファイルが見つかりません"},
                 {"not an image", false, "指定のファイルフォーマットはサポートしていません"}};
    // The order fits the files: the first case removes the image, and the second writes four bytes
    // of text in its place.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.remove)
            std::filesystem::remove(image);
        else
            testsupport::WriteBytes(image, {'t', 'e', 'x', 't'});
        QString err;
        EXPECT_EQ(run({QStringLiteral("/pt"), QString::fromStdString(base), QString::fromStdString(work.file("o.pdf"))},
                      err),
                  1);
        // The two cases must give different reasons, one for a file that is not there and one for
        // a format that is not supported.
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.said))) << err.toStdString();
        // A message about the resolution (解像度) would point the user to the wrong cause.
        EXPECT_FALSE(err.contains(QStringLiteral("解像度"))) << err.toStdString();
    }
}

// A damaged form never prints and never takes the program down: a template
// whose version string is damaged, and a form whose attribute file is one
// record short printed over its image (whose cells were found), both end
// with status 1, the reason on standard error and no output.
TEST_F(PrintCommandLineTest, ADamagedFormExitsOneAndWritesNothing) {
    testsupport::SavedFormSpec spec;
    spec.width = 1600;
    spec.height = 1200;
    spec.fields = 3;
    // Draws the boxes on the image as well, so that the cells can be found there.
    spec.ruled = true;
    const std::string version = work.file("version");
    ASSERT_TRUE(testsupport::WriteSavedForm(version, spec));
    {
        QFile vlt(QString::fromStdString(version + ".vlt"));
        ASSERT_TRUE(vlt.open(QIODevice::ReadWrite));
        char first = 0;
        ASSERT_EQ(vlt.read(&first, 1), 1);
        // Flipping the lowest bit turns the character 4 (0x34) into 5 (0x35): the file keeps its
        // length and differs in this one digit.
        first ^= 0x01; // "4.03" becomes "5.03"
        // Reading moved the position on by one, so without the seek the second byte would be
        // overwritten instead.
        ASSERT_TRUE(vlt.seek(0));
        ASSERT_EQ(vlt.write(&first, 1), 1);
    }
    const std::string shortAttrs = work.file("short");
    ASSERT_TRUE(testsupport::WriteSavedForm(shortAttrs, spec));
    // The same form with one field fewer supplies an attribute file that is intact in itself but
    // one record short for the three-field template.
    spec.fields = 2;
    ASSERT_TRUE(testsupport::WriteSavedForm(work.file("two"), spec));
    // QFile::copy does not replace an existing file, so the old one has to be removed first.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(shortAttrs + ".vlf")));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(work.file("two.vlf")), QString::fromStdString(shortAttrs + ".vlf")));

    for (const std::string &base : {version, shortAttrs}) {
        SCOPED_TRACE(base);
        const std::string out = base + ".pdf";
        QString err;
        EXPECT_EQ(run({QStringLiteral("/pt"), QString::fromStdString(base), QString::fromStdString(out)}, err), 1)
            << err.toStdString();
        EXPECT_FALSE(err.isEmpty());
        // AddressSanitizer also ends a process with status 1 by default, so the exit code alone
        // would not tell a memory error from a proper refusal.
        EXPECT_FALSE(err.contains(QStringLiteral("AddressSanitizer"))) << err.toStdString();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
}

// Text only, as the settings say: the form is opened without its image being
// decoded, and prints the same records; an image whose header cannot be read
// still fails the print.
TEST_F(PrintCommandLineTest, TextOnlyPrintOpensTheFormWithoutItsImage) {
    // The child reads its settings from the folder named in its environment, so the file must be
    // written there before the program is run.
    CVorlanSettings settings;
    settings.SetDefaultSettings();
    settings.m_env.bPrintTextOnly = 1;
    ASSERT_TRUE(SaveSettingsFile(home.file(kSettingsFileName), settings));
    const std::string base = work.file("textonly");
    testsupport::SavedFormSpec spec;
    spec.records = 3;
    spec.value = [](int r, int f) {
        return f == 1 ? "VALUE-" + std::to_string(r + 1) : std::string("\\1,234");
    };
    ASSERT_TRUE(testsupport::WriteSavedForm(base, spec));
    const std::string out = work.file("textonly.pdf");
    QString err;
    EXPECT_EQ(run({QStringLiteral("/pt"), QString::fromStdString(base), QString::fromStdString(out)}, err), 0)
        << err.toStdString();
    // The count and the record numbers are the same as for a print with the image: leaving it out
    // must not lose a page.
    EXPECT_EQ(PdfPages(out), 3);
    EXPECT_EQ(RecordsOnPages(out), (std::vector<int>{1, 2, 3}));

    {
        // Truncating first leaves nothing of the old header, so the image file exists but cannot
        // be recognised.
        QFile vlp(QString::fromStdString(base + ".vlp"));
        ASSERT_TRUE(vlp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        vlp.write("not an image");
    }
    // A new name, because the first print has already left its own PDF and the check is that no
    // file appears.
    const std::string broken = work.file("broken.pdf");
    EXPECT_EQ(run({QStringLiteral("/pt"), QString::fromStdString(base), QString::fromStdString(broken)}, err), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(broken)));
}

// Over the image: the form is opened for printing only, and every page is
// the form image itself at true size, cut at the paper's printable edge (the
// image here is wider than the paper). The rasteriser may put an edge a
// pixel off, so each dark page pixel needs ink within a pixel of it on the
// form, and each ink pixel a dark page pixel within a pixel.
TEST_F(PrintCommandLineTest, PrintOverTheImageGivesTheImagesOwnPixels) {
    CVorlanSettings settings;
    settings.SetDefaultSettings();
    // The image is to be printed this time, so the pages can be compared with the form's own
    // pixels.
    settings.m_env.bPrintTextOnly = 0;
    ASSERT_TRUE(SaveSettingsFile(home.file(kSettingsFileName), settings));
    synthetic::Form form = synthetic::Form::A4(300);
    synthetic::DrawSampleForm(form);
    // The steps of 37 and 53 scatter the specks over the last 90 columns and 70 rows: i = 1 lies
    // 37 columns and 53 rows in from the corner, i = 3 lies 21 and 19.
    for (int i = 0; i < 400; ++i) // specks up to the right and bottom edges
        form.setPixel(form.width() - 1 - (i * 37) % 90, form.height() - 1 - (i * 53) % 70);
    // A solid block that reaches the right edge of the image, so the cut at the printable edge
    // goes through ink and not through white.
    form.fill(synthetic::Rect(form.width() - 40, 100, form.width() - 1, 160));
    const std::string base = work.file("overimage");
    testsupport::SavedFormSpec spec;
    spec.width = form.width();
    spec.height = form.height();
    spec.records = 2;
    spec.fields = 1;
    // Empty values: all ink on the page then comes from the image, and a typed text cannot count
    // as a stray mark.
    spec.value = [](int, int) { return std::string(); };
    spec.paint = testsupport::InkWithForm(form);
    ASSERT_TRUE(testsupport::WriteSavedForm(base, spec));
    const std::string out = work.file("overimage.pdf");
    QString err;
    ASSERT_EQ(run({QStringLiteral("/pt"), QString::fromStdString(base), QString::fromStdString(out)}, err), 0)
        << err.toStdString();
    ASSERT_EQ(PdfPages(out), 2);
    // Zero lifts Qt's limit on the memory for a decoded image, so a full page at 300 dpi is not
    // refused for its size.
    QImageReader::setAllocationLimit(0);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // The same file name for both pages; each round reads it back before the next one
        // overwrites it.
        const QString prefix = QString::fromStdString(work.file("overimage"));
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                           QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                           QString::number(page), QStringLiteral("-singlefile"), QString::fromStdString(out),
                           prefix});
        const QImage raster =
            QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(raster.isNull());
        // Confirms that the page really is narrower than the form, so that the cut is exercised at
        // all.
        ASSERT_LT(raster.width(), form.width());
        const int w = raster.width(), h = std::min(raster.height(), form.height());
        // A position outside the compared area counts as light, so the neighbour search may step
        // over the edge.
        auto dark = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h && raster.constScanLine(y)[x] < 160; // a lone speck may straddle two pixels
        };
        // Searches the 3 by 3 block around a pixel and stops at the first hit. The predicate is
        // asked for positions from -1 up to one past the edge, so it has to accept those.
        auto near = [](auto &&at, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (at(x + dx, y + dy))
                        return true;
            return false;
        };
        // The original's side of the comparison, in the same coordinates: at 300 dpi one page
        // pixel is one form pixel.
        auto ink = [&](int x, int y) { return form.pixel(x, y); };
        // The comparison runs both ways: darkAlone counts marks the print added and inkAlone marks
        // it lost. Either count alone would miss half of the errors; an empty page, for one, has
        // no added marks.
        long darkAlone = 0, inkAlone = 0, darkPixels = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (dark(x, y)) {
                    ++darkPixels;
                    // A bool added to a number: one more when no ink is found within a pixel,
                    // otherwise nothing.
                    darkAlone += !near(ink, x, y);
                }
                // The printable edge cuts through the last columns' pixels.
                if (x < w - 2 && y < h - 1 && form.pixel(x, y))
                    inkAlone += !near(dark, x, y);
            }
        // Makes sure that there was plenty of ink to compare, as two nearly empty pictures would
        // agree as well.
        EXPECT_GT(darkPixels, 100000);
        EXPECT_EQ(darkAlone, 0);
        EXPECT_EQ(inkAlone, 0);
    }
}

} // namespace

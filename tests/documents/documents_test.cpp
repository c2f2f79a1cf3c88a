// Form documents on real files: the four files saved as one unit and read
// back, failures injected into every write, damaged and read-only forms,
// templates remapping the records, and the image export.
#include "model/image/image_loading.h"
#include "model/template/template_access.h"
#include "model/image/work_image.h"
#include "platform/atomic_file.h"
#include "platform/file_sets/commit_journal.h"
#include "platform/messages.h"
#include "platform/temp_files.h"
#include "platform/imaging/rastio.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "view/commands/command_ids.h"
#include "support/form_image_files.h"
#include "support/test_frame_stub.h"
#include "support/test_support.h"
#include "view/form_view/form_file_set.h"
#include "view/form_view/vorlan_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Writes a one-bit TIFF with G4 compression, used as the form's image. An ASSERT in a helper
// leaves only the helper, so after a failed save the calling test still runs on.
void WriteImage(const std::string &path, int width, int height, int dpi) {
    CPictInfo pi;
    InitCPictInfo(&pi);
    const int row = PictBytesPerRow(width, 1);
    std::vector<uint8_t> bits(size_t(row) * size_t(height), 0);
    // Every seventh row gets four set pixels in byte y % row, so the mark moves along with the
    // rows: row 7 has it in byte 7, row 14 in byte 14. A shifted or flipped image would then not
    // compare equal.
    for (int y = 0; y < height; y += 7)
        bits[size_t(y) * size_t(row) + size_t(y % row)] = 0xF0; // some ink to compare
    // pi only points at this copy of the name and at the vector's bits, so both must live until
    // the save returns. The copy is needed because the field takes a non-const pointer.
    std::string name = path;
    pi.pszFileName = name.data();
    pi.pBits = bits.data();
    pi.nWidth = width;
    pi.nHeight = height;
    pi.nBitCount = 1;
    pi.nBytesPerRow = row;
    pi.nDpi = int16_t(dpi);
    pi.nFormat = PICT_FMT_TIFF;
    pi.nCompression = PICT_COMP_G4;
    ASSERT_EQ(SaveImageFileProc(&pi), 1);
}

// Returns the rows as they lie in memory, padding included. If the file cannot be loaded the
// vector is empty, which shows up as a mismatch against the pixels of a good image.
std::vector<uint8_t> Pixels(const std::string &path, int *dpi = nullptr) {
    std::string name = path;
    CPictInfo pi;
    InitCPictInfo(&pi);
    pi.pszFileName = name.data();
    LookImageInfo(&pi);
    if (LoadImageFileProc(&pi, PICT_LOAD_BILEVEL, 0) != 1)
        return {};
    // The bits and the resolution are both taken out before ClearCPictInfo is called on the
    // structure that holds them.
    std::vector<uint8_t> out(pi.pBits, pi.pBits + size_t(pi.nBytesPerRow) * size_t(pi.nHeight));
    if (dpi)
        *dpi = pi.nDpi;
    ClearCPictInfo(&pi);
    return out;
}

// Answers the image loader's questions in place of a user: a temporary work folder, rotation 0 and
// resolution 0, so that no load waits for a dialog.
class WorkFolderEnv : public ImageLoadEnvironment {
public:
    explicit WorkFolderEnv(std::string work) : m_work(std::move(work)) {}
    std::string WorkFolder() const override { return m_work; }
    int LoadRotation() const override { return 0; }
    int AskResolution() override { return 0; }

private:
    std::string m_work;
};

class DocumentsTest : public ::testing::Test {
protected:
    // The environment is set first, so that it is in place for whatever the application and the
    // view load. The global resolution is noted last, after the view's start, because a test may
    // change it.
    void SetUp() override {
        SetImageLoadEnvironment(&env);
        app = std::make_unique<CVorlanApp>();
        frame = std::make_unique<TestFrameStub>();
        view = new CVorlanView;
        frame->SetCentral(view);
        view->OnInitialUpdate();
        savedDpi = g_wImageDpi;
    }
    // The frame goes first, while the application and the environment still exist. The environment
    // pointer is then reset, because env is a member of the fixture and would be left dangling.
    void TearDown() override {
        frame.reset();
        SetImageLoadEnvironment(nullptr);
        g_wImageDpi = savedDpi;
    }

    // A field has to be entered twice, in the template's list and in the attribute list, and the
    // two must agree in number for the saved form to open again. Field numbers start at 1, since
    // the count is raised before it is used.
    int AddField(const RECT &rc) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        field->rcField = rc;
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        field->attr.nKind = 2;
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
        return field->attr.nFieldNo;
    }

    // A form of an image, three fields and two records, not yet saved.
    void MakeForm() {
        const std::string source = dir.file("source.tif");
        WriteImage(source, 800, 600, 300);
        ASSERT_EQ(view->LoadFormImage(source), 1);
        AddField({10, 10, 200, 60});
        AddField({10, 100, 200, 150});
        AddField({300, 100, 500, 150});
        view->m_records.Open();
        view->m_records.AppendRecord();
        view->m_records.AppendRecord();
        // AppendRecord works on the store, while the view keeps a count of its own, so the count
        // is set here by hand to match.
        view->m_nRecordCount = 2;
        // A cell is addressed by a record index from 0 and a field number from 1: (1, 3) is the
        // third field of the second record.
        view->m_records.SetCell(0, 1, "abc");
        view->m_records.SetCell(1, 3, platform::Sjis("日本"));
    }

    std::string Doc(const char *ext = ".vld") const { return dir.file(std::string("form") + ext); }
    QString Title() const { return frame->windowTitle(); }

    // The failure test adds up the sizes in this order to place its offsets, so the order of the
    // extensions must stay that in which the files are written.
    std::vector<std::vector<uint8_t>> FourFiles() const {
        std::vector<std::vector<uint8_t>> out;
        for (const char *ext : {".vlp", ".vlt", ".vlf", ".vld"})
            out.push_back(testsupport::ReadBytes(Doc(ext)));
        return out;
    }
    // Counts the entries of the document folder only, not of the work folder, so a temporary file
    // left beside the form shows up as one too many.
    size_t FilesInDir() const {
        return size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
    }

    // The order of the members matters. env is built from work.path(), so work must come before
    // it, and since members are destroyed in reverse, the application and frame go before the
    // recorders and the folders.
    testsupport::TempDir dir;
    testsupport::TempDir work;
    WorkFolderEnv env{work.path()};
    testsupport::MessageBoxRecorder boxes;
    testsupport::FileDialogRecorder dialogs;
    std::unique_ptr<CVorlanApp> app;
    std::unique_ptr<TestFrameStub> frame;
    CVorlanView *view = nullptr;
    WORD savedDpi = 0;
};

TEST_F(DocumentsTest, SaveAndOpenRoundTripTheWholeForm) {
    MakeForm();
    const std::vector<uint8_t> pixels = Pixels(view->m_strImageFile);
    view->m_attrList.FindField(2)->crText = 0x0000FF;
    view->m_nPaperOffsetX = 12;
    app->m_bModified = app->m_bImageModified = TRUE;
    dialogs.answer(QString::fromStdString(Doc()));
    view->OnFileSaveAs();
    EXPECT_EQ(Title(), QStringLiteral("ルミナリス -form"));
    EXPECT_FALSE(app->m_bModified);
    EXPECT_FALSE(app->m_bImageModified);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].filter, QStringLiteral("ルミナリスﾌｧｲﾙ(*.vld)"));
    EXPECT_EQ(dialogs.shown()[0].fileName, QString()); // a new form has no name yet
    EXPECT_EQ(FilesInDir(), 5u); // source.tif and the four
    // Saved under another name, the box starts with the form's own.
    view->OnFileSaveAs();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].fileName, QStringLiteral("form"));

    // Opened again by the base name (the command line's way): the same form.
    view->OpenDocument(dir.file("form"));
    EXPECT_EQ(Title(), QStringLiteral("ルミナリス -form"));
    EXPECT_EQ(view->m_attrList.GetCount(), 3);
    EXPECT_EQ(view->m_tmpl.nFieldCount, 3);
    EXPECT_EQ(view->m_attrList.FindField(2)->crText, COLORREF(0x0000FF));
    EXPECT_EQ(FindFieldByNumber(3, view->m_tmpl)->rcField.left, 300);
    EXPECT_EQ(view->m_nRecordCount, 2);
    EXPECT_EQ(view->m_records.GetCell(0, 1).value_or(""), "abc");
    EXPECT_EQ(view->m_records.GetCell(1, 3).value_or(""), platform::Sjis("日本"));
    EXPECT_EQ(view->m_nPaperOffsetX, 12);
    EXPECT_EQ(Pixels(view->m_strImageFile), pixels);
    EXPECT_EQ(view->m_nMode, MODE_INPUT);
    EXPECT_FALSE(app->m_bModified);
    EXPECT_EQ(app->GetRecentFileList().value(0), QString::fromStdString(Doc()));
}

TEST_F(DocumentsTest, AFailureInAnyWriteKeepsTheOldFormTitleAndFlags) {
    MakeForm();
    // With the path already set, SaveDocument writes straight to it and no file dialog has to be
    // answered.
    view->m_strDocPath = Doc();
    ASSERT_EQ(view->SaveDocument(), 1);
    const auto old = FourFiles();
    size_t total = 0;
    for (const auto &f : old)
        total += f.size();
    // The form is changed after the first save so that a file replaced by mistake would differ
    // from its old bytes.
    view->m_records.SetCell(0, 2, "changed");
    AddField({600, 10, 700, 60});
    frame->setWindowTitle(QStringLiteral("before"));

    // Offsets inside each of the four files as they are written in turn.
    std::vector<long long> offsets = {0, 1, 100};
    // Adds a point in the middle of each file and one five bytes into the next. With sizes of 1000
    // and 200 these are 500 and 1005, then 1100 and 1205. They come from the old sizes, so they
    // are only near the same places in the changed form.
    size_t start = 0;
    for (const auto &f : old) {
        offsets.push_back((long long)(start + f.size() / 2));
        offsets.push_back((long long)(start + f.size() + 5));
        start += f.size();
    }
    offsets.push_back((long long)total - 1);
    for (long long offset : offsets) {
        SCOPED_TRACE(offset);
        app->m_bModified = app->m_bImageModified = TRUE;
        boxes.clear();
        int saved = 0;
        {
            // The inner block ends the injected failure before the checks below read the files
            // back.
            testsupport::FailWritesAfter fail(offset);
            saved = view->SaveDocument();
        }
        if (saved)
            break; // past the last byte written: nothing left to fail
        // All four must be unchanged even when the failure falls in the last one, so no file may
        // be replaced until all of them have been written.
        EXPECT_EQ(FourFiles(), old);
        EXPECT_EQ(Title(), QStringLiteral("before"));
        EXPECT_TRUE(app->m_bModified);
        EXPECT_TRUE(app->m_bImageModified);
        EXPECT_FALSE(boxes.shown().empty()); // the template writer also names its own failure
        EXPECT_EQ(FilesInDir(), 5u);         // no temporary file left
    }
}

TEST_F(DocumentsTest, AWriteProtectedFileIsNeverReplaced) {
    MakeForm();
    view->m_strDocPath = Doc();
    ASSERT_EQ(view->SaveDocument(), 1);
    const auto old = FourFiles();
    fs::permissions(Doc(".vlp"), fs::perms::owner_read);
    // A user such as root can write in spite of the permission bits. The save would then rightly
    // succeed, so the test is skipped instead of failing.
    if (::access(Doc(".vlp").c_str(), W_OK) == 0)
        GTEST_SKIP() << "file permissions do not bind this user";
    app->m_bModified = TRUE;
    // Only the .vlp is protected, yet the save as a whole is refused and the three writable files
    // stay as they were. A rename could replace a read-only file in a writable folder, so the
    // file's own permission has to count.
    EXPECT_EQ(view->SaveDocument(), 0);
    EXPECT_EQ(boxes.last(), QStringLiteral("読取専用に設定されているか、共有違反、アクセス権の不足等のために上書きできません"));
    EXPECT_EQ(FourFiles(), old);
    EXPECT_TRUE(app->m_bModified);
}

TEST_F(DocumentsTest, AnAttributeFileOneRecordShortLeavesACleanEmptyForm) {
    MakeForm();
    view->m_strDocPath = Doc();
    ASSERT_EQ(view->SaveDocument(), 1);
    // The same form's attributes with one field fewer.
    view->m_attrList.RemoveField(3);
    ASSERT_EQ(view->m_attrList.WriteFile(Doc(".vlf")), 1);
    app->m_bModified = TRUE;
    boxes.clear();
    // A failed open does not go back to the form shown before. Fields, records, path and title are
    // all reset, and the modified flag is cleared because nothing is left to save.
    EXPECT_EQ(view->OpenDocument(Doc()), 0);
    EXPECT_EQ(boxes.last(), QStringLiteral("テンプレートファイルの内容が正しくありません\r\nテンプレートファイルを読み込めませんでした"));
    EXPECT_EQ(view->m_attrList.GetCount(), 0);
    EXPECT_EQ(view->m_tmpl.nFieldCount, 0);
    EXPECT_EQ(view->m_nMode, MODE_FIELD_CREATE);
    EXPECT_EQ(view->m_nRecordCount, 0);
    EXPECT_TRUE(view->m_strDocPath.empty());
    EXPECT_EQ(Title(), QStringLiteral("ルミナリス"));
    EXPECT_FALSE(app->m_bModified);
}

// A failed open drops everything it loaded, the detected cells too: the
// next open, automatic fields on it and the end of the view never meet a
// list that was freed.
TEST_F(DocumentsTest, AFailedOpenThenAGoodOpenAndAutomaticFieldsOnIt) {
    synthetic::Form picture(1200, 800, 300);
    const int w = picture.mm(30), h = picture.mm(8);
    picture.box(synthetic::Rect(60, 60, 60 + w, 60 + h));
    picture.box(synthetic::Rect(60, 300, 60 + w, 300 + h));
    picture.box(synthetic::Rect(600, 300, 600 + w, 300 + h));
    const std::string source = dir.file("boxes.tif");
    ASSERT_TRUE(testsupport::WriteFormAsG4Tiff(picture, source, 300));
    ASSERT_EQ(view->LoadFormImage(source), 1);
    ASSERT_GT(count_outline(view->m_pInnerCells), 0);
    AddField({60, 60, 60 + w, 60 + h}); // the first box has its field
    AddField({300, 60, 400, 100});       // and one field is drawn by hand
    view->m_records.Open();
    view->m_records.AppendRecord();
    view->m_nRecordCount = 1;
    view->m_records.SetCell(0, 1, "kept");
    view->m_strDocPath = Doc();
    ASSERT_EQ(view->SaveDocument(), 1);
    // A second form, the same but for an attribute file one record short.
    const std::string bad = dir.file("bad");
    for (const char *ext : {".vlp", ".vlt", ".vld"})
        fs::copy_file(Doc(ext), bad + ext);
    view->m_attrList.RemoveField(2);
    ASSERT_EQ(view->m_attrList.WriteFile(bad + ".vlf"), 1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        boxes.clear();
        EXPECT_EQ(view->OpenDocument(bad + ".vld"), 0);
        EXPECT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(view->m_pInnerCells, nullptr);
        EXPECT_EQ(view->m_pOuterCells, nullptr);

        ASSERT_EQ(view->OpenDocument(Doc()), 1) << boxes.last().toStdString();
        EXPECT_EQ(view->m_tmpl.nFieldCount, 2);
        EXPECT_EQ(view->m_records.GetCell(0, 1).value_or(""), "kept");
        EXPECT_GT(count_outline(view->m_pInnerCells), 0);
        view->ExecuteCommand(ID_FIELD_AUTOCREATE);
        EXPECT_EQ(view->m_tmpl.nFieldCount, 4); // the two boxes without a field
    }
}

TEST_F(DocumentsTest, AReadOnlyDataFileIsMarkedAndSavedUnderANewName) {
    MakeForm();
    view->m_strDocPath = Doc();
    ASSERT_EQ(view->SaveDocument(), 1);
    fs::permissions(Doc(), fs::perms::owner_read);
    ASSERT_EQ(view->OpenDocument(Doc()), 1);
    EXPECT_EQ(Title(), QStringLiteral("ルミナリス -【読取専用】form"));
    EXPECT_FALSE(view->OnUpdateFileSave().enabled);

    app->m_szAppDir = dir.path() + "/";
    app->m_bModified = TRUE;
    // The first answer agrees to save, the second cancels the file dialog that the read-only
    // document leads to. ConfirmDiscard must then return false, so that its caller keeps the form.
    boxes.answer(IDYES);
    dialogs.answer(std::nullopt);
    EXPECT_FALSE(view->ConfirmDiscard()); // the save did not happen
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("このファイルは読み取り専用です\r\n名前を付けて保存しなおしてください"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The dialog starts in the Data folder under the application folder, not in the folder of the
    // read-only document.
    EXPECT_EQ(dialogs.shown()[0].startFolder, QString::fromStdString(dir.path() + "/Data"));
    EXPECT_TRUE(app->m_bModified);
}

TEST_F(DocumentsTest, TheRecordsStayTheDocumentsThroughSavesUndoAndEmptiedRecords) {
    MakeForm();
    dialogs.answer(QString::fromStdString(Doc()));
    view->OnFileSaveAs();
    EXPECT_EQ(view->m_records.FilePath(), Doc()); // the store's own data file follows the save

    // A read-only document stays read-only whatever replaces its records.
    fs::permissions(Doc(), fs::perms::owner_read);
    ASSERT_EQ(view->OpenDocument(Doc()), 1);
    ASSERT_TRUE(view->m_records.m_bReadOnly);
    view->SetMode(MODE_FIELD_CREATE, 1);
    // Selects field 1 and adds field 2, which gives the merge two fields to join. Undo has to
    // bring the count back to three.
    platform::SendMessage(view, UM_SELECTFIELD, 0, 1);
    platform::SendMessage(view, UM_ADDTOSELECTION, 0, 2);
    view->ExecuteCommand(ID_FIELD_MERGE);
    view->ExecuteCommand(ID_UNDO_BUTTON); // the records come back from the snapshot file
    ASSERT_EQ(view->m_attrList.GetCount(), 3);
    // The restored records were read from another file, but the store must still name the
    // document's file and stay read-only. Otherwise a later save would go to the snapshot.
    EXPECT_EQ(view->m_records.FilePath(), Doc());
    EXPECT_TRUE(view->m_records.m_bReadOnly);
    EXPECT_FALSE(view->OnUpdateFileSave().enabled);
    boxes.answer(IDOK);
    view->ExecuteCommand(ID_RECORD_DELETE_ALL);
    // Deleting all records leaves one, so the view still has a record to show and type into.
    EXPECT_EQ(view->m_nRecordCount, 1);
    EXPECT_EQ(view->m_records.FilePath(), Doc());
    EXPECT_FALSE(view->OnUpdateFileSave().enabled);

    // Saving elsewhere makes the new file the store's, writable.
    dialogs.answer(QString::fromStdString(dir.file("copy.vld")));
    view->OnFileSaveAs();
    EXPECT_EQ(view->m_records.FilePath(), dir.file("copy.vld"));
    EXPECT_FALSE(view->m_records.m_bReadOnly);
    EXPECT_TRUE(view->OnUpdateFileSave().enabled);
    fs::permissions(Doc(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DocumentsTest, ATemplateReachingOutsideTheImageLosesThoseFieldsAndValuesFollowTheOrder) {
    MakeForm();
    // The template: four fields, the second outside an 800 x 600 image.
    CTmpl saved;
    InitTmpl(saved);
    {
        // A second view builds the template, so the fields and records of the form under test are
        // not touched.
        CVorlanView other;
        auto add = [&](const RECT &rc) {
            CField *f = create_fld(&other.m_tmpl.pFields);
            f->rcField = rc;
            f->attr.nFieldNo = int16_t(++other.m_tmpl.nFieldCount);
            f->attr.nKind = 2;
            other.m_attrList.AddField(f, "", 0, 400, 0, 12, 0, 0, 0, 0);
        };
        add({20, 20, 100, 60});
        // Starts inside the image and reaches to 900 by 700. Crossing the edge of the 800 by 600
        // image is enough for the field to be dropped.
        add({700, 500, 900, 700});
        add({20, 200, 100, 260});
        add({20, 300, 100, 360});
        dialogs.answer(QString::fromStdString(dir.file("t.vlt")));
        other.OnFileSaveTemplate();
        free_template(&other.m_tmpl);
    }
    ASSERT_TRUE(fs::exists(dir.file("t.vlf")));
    boxes.answer(IDOK); // overwrite the fields
    dialogs.answer(QString::fromStdString(dir.file("t.vlt")));
    view->OnFileOpenTemplate();
    EXPECT_EQ(view->m_attrList.GetCount(), 3);
    EXPECT_EQ(view->m_nRecordCount, 2);
    // Old input positions 0, 1, 2 go to the new fields at positions 0, 1, 2.
    EXPECT_EQ(view->m_records.GetCell(0, view->m_attrList.GetOrderField(0)).value_or(""), "abc");
    EXPECT_EQ(view->m_records.GetCell(1, view->m_attrList.GetOrderField(2)).value_or(""), platform::Sjis("日本"));
    // The overwrite question accounts for one box, so at least one more message must have been
    // shown while the template was opened.
    EXPECT_TRUE(boxes.texts().size() >= 2);
    EXPECT_TRUE(app->m_bModified);
    free_template(&saved);
}

TEST_F(DocumentsTest, ImageExportReadsBackInEveryFormatAndNoAsksAgain) {
    MakeForm();
    const std::vector<uint8_t> pixels = Pixels(view->m_strImageFile);
    g_wImageDpi = 300;
    struct Case {
        int filter;
        const char *ext;
    } cases[] = {{1, ".bmp"}, {2, ".tif"}, {3, ".tif"}, {4, ".tif"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        const std::string out = dir.file("export" + std::to_string(c.filter));
        app->m_bImageModified = TRUE;
        dialogs.answer(QString::fromStdString(out), c.filter);
        view->OnFileSaveImage();
        int dpi = 0;
        EXPECT_EQ(Pixels(out + c.ext, &dpi), pixels);
        EXPECT_EQ(dpi, 300);
        EXPECT_FALSE(app->m_bImageModified);
    }
    // An existing file: No shows the dialog again, cancelling it ends.
    app->m_bImageModified = TRUE;
    boxes.answer(IDNO);
    dialogs.answer(QString::fromStdString(dir.file("export1")), 1);
    dialogs.answer(std::nullopt);
    const size_t before = dialogs.shown().size();
    view->OnFileSaveImage();
    EXPECT_EQ(dialogs.shown().size(), before + 2);
    EXPECT_TRUE(app->m_bImageModified);
    // One question about the existing file: the program's, not the dialog's.
    for (const platform::FileDialogRequest &req : dialogs.shown())
        EXPECT_FALSE(req.overwritePrompt);
    const std::vector<QString> texts = boxes.texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const QString &t) { return t.contains(QStringLiteral("既に存在しています")); }),
              1);
    // The document's own save dialog still asks before it replaces a file.
    dialogs.answer(std::nullopt);
    view->OnFileSaveAs();
    EXPECT_TRUE(dialogs.shown().back().overwritePrompt);
}


// ---- a save cut short between its renames, and the journal it leaves

int g_crashAtRename = -1;
void CrashAtRename(int renamesDone) {
    if (renamesDone == g_crashAtRename)
        _exit(9); // as a kill or a power cut: nothing after this point runs
}

// A process id that no longer names a process.
long DeadPid() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return long(child);
}

const QString kFinished = QStringLiteral("前回の保存が途中で中断されていました\r\n保存された新しい内容でファイルをそろえました");
const QString kRolledBack = QStringLiteral("前回の保存が途中で中断されていました\r\n保存する前の内容にファイルを戻しました");
const QString kJournalDamaged = QStringLiteral(
    "前回の保存の記録が壊れているため、中断された保存を確かめられませんでした\r\nファイルはそのまま開きます");

class InterruptedSaveTest : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        MakeForm();
        view->m_strDocPath = Doc();
        ASSERT_EQ(view->SaveDocument(), 1);
        oldSet = FourFiles();
        // The next save: one field more and a changed value, written in a
        // folder of its own to take its four files' bytes.
        AddField({600, 10, 700, 60});
        view->m_records.SetCell(0, 1, "new");
        view->m_strDocPath = next.file("form.vld");
        ASSERT_EQ(view->SaveDocument(), 1);
        for (const char *ext : {".vlp", ".vlt", ".vlf", ".vld"})
            newSet.push_back(testsupport::ReadBytes(next.file(std::string("form") + ext)));
    }
    void PutBack(const std::vector<std::vector<uint8_t>> &set) {
        const char *exts[] = {".vlp", ".vlt", ".vlf", ".vld"};
        for (size_t i = 0; i < 4; ++i)
            testsupport::WriteBytes(Doc(exts[i]), set[i]);
    }
    // Saves the new set over the form in a child process that dies after
    // renames renames of the commit.
    void SaveAndDieAfter(int renames) {
        const pid_t child = fork();
        if (child == 0) {
            g_crashAtRename = renames;
            platform::SetCommitStepHook(CrashAtRename);
            FormFileSet files;
            const char *exts[] = {".vlp", ".vlt", ".vlf", ".vld"};
            for (size_t i = 0; i < 4; ++i)
                if (!files.Stage(Doc(exts[i]), newSet[i]))
                    _exit(2);
            files.Commit(platform::CommitJournalPath(Doc()));
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 9);
    }
    // Files beside the form other than the source image and the four.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const auto &entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "source.tif" && name != "form.vlp" && name != "form.vlt" && name != "form.vlf" &&
                name != "form.vld")
                out.push_back(name);
        }
        return out;
    }
    void WriteJournal(const std::string &text) { testsupport::WriteBytes(Journal(), {text.begin(), text.end()}); }
    std::string Journal() const { return platform::CommitJournalPath(Doc()); }

    testsupport::TempDir next;
    std::vector<std::vector<uint8_t>> oldSet, newSet;
};

TEST_F(InterruptedSaveTest, TheNextOpenFindsTheWholeOldOrTheWholeNewFormNeverAMix) {
    for (int renames = 0; renames <= 4; ++renames) {
        for (bool stagedFileLost : {false, true}) {
            if (stagedFileLost && renames == 4)
                continue; // nothing is staged any more
            SCOPED_TRACE(testing::Message() << renames << " renames done, staged file lost " << stagedFileLost);
            PutBack(oldSet);
            SaveAndDieAfter(renames);
            ASSERT_TRUE(platform::FileExists(Journal()));
            if (stagedFileLost) {
                // A new file that never reached the disk whole.
                for (const auto &entry : fs::directory_iterator(dir.path())) {
                    const std::string name = entry.path().filename().string();
                    if (name.rfind(".form.vl", 0) == 0 && name.find(".vlfj") == std::string::npos &&
                        entry.path().extension() != ".old") {
                        fs::resize_file(entry.path(), fs::file_size(entry.path()) / 2);
                        break;
                    }
                }
            }
            boxes.clear();
            ASSERT_EQ(view->OpenDocument(Doc()), 1);
            EXPECT_EQ(FourFiles(), stagedFileLost ? oldSet : newSet);
            EXPECT_EQ(boxes.texts(), std::vector<QString>{stagedFileLost ? kRolledBack : kFinished});
            EXPECT_EQ(view->m_attrList.GetCount(), stagedFileLost ? 3 : 4);
            EXPECT_EQ(view->m_records.GetCell(0, 1).value_or(""), stagedFileLost ? "abc" : "new");
            EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "journal, staged files and old copies are gone";
        }
    }
}

TEST_F(InterruptedSaveTest, PrintingWithoutTheWindowFindsTheWholeOldOrTheWholeNewFormToo) {
    // The command line's open for printing reads the same four files: a save
    // cut short is settled first, so no record is printed in another field's box.
    for (int renames = 1; renames <= 3; ++renames) {
        for (bool withImage : {false, true}) {
            SCOPED_TRACE(testing::Message() << renames << " renames done, with image " << withImage);
            PutBack(oldSet);
            SaveAndDieAfter(renames);
            ASSERT_TRUE(platform::FileExists(Journal()));
            boxes.clear();
            CVorlanView printing;
            printing.OnInitialUpdate();
            ASSERT_EQ(printing.OpenDocumentForPrint(Doc(), withImage), 1);
            EXPECT_EQ(FourFiles(), newSet);
            EXPECT_EQ(boxes.texts(), std::vector<QString>{kFinished});
            EXPECT_EQ(printing.m_attrList.GetCount(), 4);
            EXPECT_EQ(printing.m_records.GetCell(0, 1).value_or(""), "new");
            EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        }
    }
}

TEST_F(InterruptedSaveTest, AJournalThatIsDamagedOrReachesOutsideTheFormChangesNothing) {
    PutBack(oldSet);
    const std::string victim = dir.file("victim.txt");
    testsupport::WriteBytes(victim, {'k', 'e', 'e', 'p'});
    const std::string pid = std::to_string(DeadPid());
    const std::string planted = ".form.vld." + pid + "-abcdef";
    testsupport::WriteBytes(dir.file(planted), {'x'});
    auto journal = [&pid](const std::string &entry) {
        return "LUMINARIS-COMMIT 1\npid " + pid + "\n" + entry + "\nend 1\n";
    };
    const std::string h = "44bda3d473cdc381"; // the hash of "x"
    const std::string texts[] = {
        "garbage\n",
        journal("form.vld\t" + planted + "\t-\t1\t1\t" + h).substr(0, 60),             // cut short
        journal("../victim.txt\t" + planted + "\t-\t1\t1\t" + h),                         // outside the folder
        journal("victim.txt\t.victim.txt." + pid + "-abcdef\t-\t1\t1\t" + h),           // not a file of the form
        journal("form.vld\tvictim.txt\t-\t1\t1\t" + h),                                   // not a staging name
        journal("form.vld\t" + planted + "\tvictim.txt\t1\t1\t" + h),                     // not an old copy's name
        journal("form.vld\t" + planted + "\t-\t1\t1\t" + h + "\nform.vld\t-\t-\t1\t0\t0"), // one target twice
        "LUMINARIS-COMMIT 1\npid " + pid + "\nend 0\n",                                    // no file at all
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        WriteJournal(text);
        boxes.clear();
        view->OpenDocument(Doc());
        EXPECT_EQ(FourFiles(), oldSet);
        EXPECT_EQ(testsupport::ReadBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
        EXPECT_EQ(boxes.texts().front(), kJournalDamaged);
        EXPECT_FALSE(platform::FileExists(Journal()));
    }
    // A journal of a run that still works is left to it.
    WriteJournal("LUMINARIS-COMMIT 1\npid 1\nform.vld\t" + planted + "\t-\t1\t1\t" + h + "\nend 1\n");
    boxes.clear();
    view->OpenDocument(Doc());
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(platform::FileExists(Journal()));
}

// Killed in the middle of staging, before any journal: the half-written
// files and old copies of runs that ended go when the form is next opened.
TEST_F(InterruptedSaveTest, LeftoversOfEndedRunsBesideTheFormGoAtTheNextOpen) {
    PutBack(oldSet);
    const std::string ended = std::to_string(DeadPid()) + "-";
    const struct {
        std::string name;
        bool removed;
    } files[] = {
        {".form.vld." + ended + "Ab12Cd", true},
        {".form.vlp." + ended + "Ab12Cd", true},
        {".form.vlt." + ended + "Ab12Cd.old", true},
        {".Temp" + ended + "Ab12Cd.tif", true},
        {".form.vld.1-Ab12Cd", false}, // a run that is alive
        {".other.vld." + ended + "Ab12Cd", false}, // another form's
        {".form.vld.notes", false},
    };
    for (const auto &f : files)
        testsupport::WriteBytes(dir.file(f.name), {'x'});
    boxes.clear();
    ASSERT_EQ(view->OpenDocument(Doc()), 1);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(FourFiles(), oldSet);
    for (const auto &f : files)
        EXPECT_EQ(platform::FileExists(dir.file(f.name)), !f.removed) << f.name;
}

TEST_F(DocumentsTest, AFailedSaveOnAFullDiskSaysTheDiskIsFull) {
    MakeForm();
    view->m_strDocPath = Doc();
    ASSERT_EQ(view->SaveDocument(), 1);
    const auto old = FourFiles();
    const std::vector<uint8_t> data = testsupport::ReadBytes(Doc());
    size_t total = 0;
    for (const auto &f : old)
        total += f.size();
    const long long inData = (long long)(total - data.size() / 2);
    const long long inTemplateScratch = (long long)old[0].size(); // the image staged, the template written next
    const struct {
        long long offset;
        int error;
        const char *message;
    } cases[] = {
        {inData, ENOSPC, "データの保存でエラーが発生しました\r\n（ディスクの空き容量が足りません）"},
        {inData, EDQUOT, "データの保存でエラーが発生しました\r\n（ディスクの空き容量が足りません）"},
        {inData, EIO, "データの保存でエラーが発生しました"},
        {0, ENOSPC, "画像データの保存でエラーが発生しました\r\n（ディスクの空き容量が足りません）"},
        {inTemplateScratch, ENOSPC, "フィールド情報の保存でエラーが発生しました\r\n（ディスクの空き容量が足りません）"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.error);
        boxes.clear();
        platform::SetWriteFailureAfter(c.offset, c.error);
        const int saved = view->SaveDocument();
        platform::SetWriteFailureAfter(-1);
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(boxes.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(FourFiles(), old);
    }
}

} // namespace

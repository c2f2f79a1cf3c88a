// Form documents: opening and saving the form's files, the template alone,
// the image, and the questions before the form is closed or replaced.
#include "view/form_view/vorlan_view.h"

#include "model/image/image_loading.h"
#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "model/template/template_file.h"
#include "platform/atomic_file.h"
#include "platform/file_dialog.h"
#include "platform/file_sets/commit_journal.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/process/stale_temporaries.h"
#include "platform/sjis.h"
#include "platform/temp_files.h"
#include "platform/wait_cursor.h"
#include "view/canvas/field_editor.h"
#include "view/canvas/pict_view.h"
#include "view/form_view/form_file_set.h"
#include "view/form_view/view_host.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <unistd.h>

namespace {

const char *const kTitle = "ルミナリス";
const char *const kMsgCannotOverwrite =
    "読取専用に設定されているか、共有違反、アクセス権の不足等のために上書きできません";
const char *const kMsgImageSaveError = "画像データの保存でエラーが発生しました";
const char *const kMsgFieldSaveError = "フィールド情報の保存でエラーが発生しました";
const char *const kMsgDataSaveError = "データの保存でエラーが発生しました";
const char *const kMsgReadOnlyDoc = "このファイルは読み取り専用です\r\n名前を付けて保存しなおしてください";
const char *const kMsgCannotReadData = "データを読み込めません";
const char *const kMsgCannotReadFields = "フィールド情報を読み込めません";
const char *const kMsgBadAttrFileDoc =
    "フィールド情報を読み込めません\r\n（テンプレートファイルのバージョンが違うか内容が正しくありません）";
const char *const kMsgBadAttrFileTmpl = "フィールド情報を読み込めません\r\n（バージョンが違うか内容が正しくありません）";
const char *const kMsgCountMismatch =
    "テンプレートファイルの内容が正しくありません\r\nテンプレートファイルを読み込めませんでした";
const char *const kMsgCannotDelete = "既存ファイルを削除できません";
const char *const kMsgDiscardImage = "現在表示している画像データは破棄されます\r\nよろしいですか？";
const char *const kMsgAskSave = "現在表示している内容は更新されています\r\nルミナリスファイルに保存しますか？";
const char *const kMsgDiscardForm = "現在表示している内容は破棄されます\r\nよろしいですか？";
const char *const kMsgOverwriteFields = "現在のフィールドは上書きされます\r\nよろしいですか？";
const char *const kMsgOutsideImage =
    "現在表示している画像の範囲外に定義されたフィールドがあります\r\nこれらのフィールドは破棄されます";
const char *const kMsgNoNewRecord = "新規レコードが作成できません";
const char *const kMsgCannotRemap = "データとフィールドの対応情報を更新できません";
const char *const kMsgDataWithoutField = "対応するフィールドがないデータがあります\r\nこれらのデータは破棄されます";
const char *const kMsgExists = "%1は既に存在しています\r\n上書きしますか？";
const char *const kMsgDiskFull = "\r\n（ディスクの空き容量が足りません）";
const char *const kMsgSaveFinished =
    "前回の保存が途中で中断されていました\r\n保存された新しい内容でファイルをそろえました";
const char *const kMsgSaveRolledBack =
    "前回の保存が途中で中断されていました\r\n保存する前の内容にファイルを戻しました";
const char *const kMsgSaveUnresolved =
    "前回の保存が途中で中断されていました\r\nファイルを保存前の内容にも新しい内容にもそろえられませんでした";
const char *const kMsgSaveJournalDamaged =
    "前回の保存の記録が壊れているため、中断された保存を確かめられませんでした\r\nファイルはそのまま開きます";

int Ask(const char *text, UINT type) { return platform::AfxMessageBox(QString::fromUtf8(text), type); }
void Show(const char *text) { Ask(text, MB_OK | MB_ICONEXCLAMATION); }

// A failed save's message; on a full disk it says so.
void ShowSaveFailure(const char *text, int error) {
    std::string message = text;
    if (platform::IsDiskFull(error))
        message += kMsgDiskFull;
    Show(message.c_str());
}


BOOL &Modified() {
    static BOOL none = 0;
    CViewHost *app = GetViewHost();
    return app ? app->m_bModified : none;
}
BOOL &ImageModified() {
    static BOOL none = 0;
    CViewHost *app = GetViewHost();
    return app ? app->m_bImageModified : none;
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of a non-ASCII path can be when char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Position of the extension's dot in the file-name part, npos when none.
size_t ExtensionDot(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot in a folder name does not count ("/a.b/form" has no extension), nor does one that
    // starts the file name ("/a/.vld"). For a bare name slash is npos, and npos + 1 wraps to 0, so
    // the last test also covers ".vld" alone.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return std::string::npos;
    return dot;
}

// Replaces the extension, or appends one when there is none: "/d/form.vld" and "/d/form" both give
// "/d/form.vlp" for ".vlp". Only the last extension goes, so "/d/a.b.vld" gives "/d/a.b.vlp".
std::string WithExtension(const std::string &path, const char *ext) {
    const size_t dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string BaseName(const std::string &path) {
    std::string name = platform::FileNameOf(path);
    const size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Half-written files and old files' second names that runs no longer alive
// left beside the form when they were killed in the middle of a save.
void RemoveStaleSaveFiles(const std::string &vld) {
    std::vector<platform::TemporaryKind> kinds{{".Temp", {".tif"}}};
    for (const char *ext : {".vlp", ".vlt", ".vlf"})
        kinds.push_back({"." + platform::FileNameOf(WithExtension(vld, ext)) + ".", {"", ".old"}});
    kinds.push_back({"." + platform::FileNameOf(vld) + ".", {"", ".old"}});
    kinds.push_back({"." + platform::FileNameOf(platform::CommitJournalPath(vld)) + ".", {""}});
    platform::RemoveTemporariesOfEndedRuns(platform::FolderOf(vld), kinds);
}

// A save of these files that a crash or a power cut cut short is finished
// or undone before they are read, and the user is told which.
void FinishInterruptedSave(const std::string &anchor, const std::vector<std::string> &files) {
    switch (platform::FinishInterruptedCommit(platform::CommitJournalPath(anchor), files)) {
    case platform::JournalOutcome::Completed: Show(kMsgSaveFinished); break;
    case platform::JournalOutcome::RolledBack: Show(kMsgSaveRolledBack); break;
    case platform::JournalOutcome::Unresolved: Show(kMsgSaveUnresolved); break;
    case platform::JournalOutcome::Refused: Show(kMsgSaveJournalDamaged); break;
    case platform::JournalOutcome::None:
    case platform::JournalOutcome::Busy: break;
    }
}

// The file dialog matches each pattern in any case and shows the entries
// as written here.
QString DocumentFilter() { return QStringLiteral("ルミナリスﾌｧｲﾙ(*.vld)"); }
QString TemplateFilter() { return QStringLiteral("ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.vlt)"); }
QString ImageFilter() {
    return QStringLiteral("BMP (*.bmp);;TIFF(非圧縮) (*.tif);;TIFF(CCITT G3FAX) (*.tif);;TIFF(CCITT G4FAX) (*.tif)");
}

// A dialog that starts in folder and, after OK, leaves the chosen file's
// folder there. The name box starts with proposedName (empty to open).
std::optional<std::string> AskFile(bool save, std::string &folder, const QString &filter, const QString &suffix,
                                   const std::string &proposedName, int *chosenFilter = nullptr,
                                   bool overwritePrompt = true) {
    platform::FileDialogRequest req;
    req.overwritePrompt = overwritePrompt;
    req.startFolder = QString::fromStdString(folder);
    req.fileName = QString::fromStdString(proposedName);
    req.filter = filter;
    req.defaultSuffix = suffix;
    req.selectedFilter = chosenFilter;
    std::optional<QString> chosen = save ? platform::GetSaveFileName(req) : platform::GetOpenFileName(req);
    if (!chosen)
        return std::nullopt;
    std::string path = chosen->toStdString();
    folder = platform::FolderOf(path);
    return path;
}

std::string &Folder(std::string CViewHost::*member) {
    static std::string none;
    CViewHost *app = GetViewHost();
    return app ? app->*member : none;
}

// A path where nothing exists yet counts as writable. Whether the folder lets a file be created is
// not tested here, so the save itself can still fail.
bool Writable(const std::string &path) { return !platform::FileExists(path) || ::access(path.c_str(), W_OK) == 0; }

// The working image loaded bi-level and saved as format/compression at the
// program's resolution. 1 saved.
int SaveWorkImage(const std::string &workFile, const std::string &target, int16_t format, int16_t compression) {
    // pszFileName needs a mutable buffer, hence the local copy of the const path. It has to
    // outlive every call that reads pi.
    std::string source = workFile;
    CPictInfo pi;
    InitCPictInfo(&pi);
    pi.pszFileName = source.data();
    LookImageInfo(&pi);
    if (LoadImageFileProc(&pi, PICT_LOAD_BILEVEL, 0) != 1) {
        ClearCPictInfo(&pi);
        return 0;
    }
    std::string out = target;
    // The same structure now serves the save: the pixels loaded from source stay in it, and only
    // the name, format, compression and resolution are changed before writing.
    pi.pszFileName = out.data();
    pi.nFormat = format;
    pi.nCompression = compression;
    pi.nDpi = int16_t(g_wImageDpi);
    const int rc = SaveImageFileProc(&pi);
    ClearCPictInfo(&pi);
    return rc == 1 ? 1 : 0;
}

// Bytes a writer that only writes to paths produces, through a scratch file
// in the temporary folder that is always removed.
// error gets errno of a failure (a full temporary folder says so).
template <class Writer> bool BytesOf(const char *suffix, Writer write, std::vector<uint8_t> &bytes, int &error) {
    errno = 0;
    const std::string scratch = platform::CreateTempFile(platform::TempFolder(), "vlf", suffix);
    if (scratch.empty()) {
        error = errno;
        return false;
    }
    const bool ok = write(scratch) && platform::ReadWholeFile(scratch, bytes);
    error = ok ? 0 : errno;
    platform::RemoveFile(scratch);
    return ok;
}

} // namespace

void CVorlanView::SendAttrList() {
    // Sends the address of the view's own list, not a copy made here. The cast gives null when the
    // pane host is no MessageTarget.
    platform::SendMessage(dynamic_cast<platform::MessageTarget *>(PaneHost()), UM_SETATTRLIST, 0,
                          platform::ToLParam(&m_attrList));
}

namespace {
void SetFrameTitle(QWidget *view, const QString &title) {
    // A widget without a parent window is its own window(). In that case there is no frame and no
    // title is set.
    if (QWidget *top = view->window(); top != view)
        top->setWindowTitle(title);
}
} // namespace

// ------------------------------------------------------------ questions

BOOL CVorlanView::ConfirmDiscard() {
    // Text typed into the open editor is a change like any other, Tab or
    // Enter pressed or not: it goes into the record before the question.
    CPictView *canvas = m_wndPictFrame.Canvas();
    const bool editing = canvas && canvas->Editor();
    const int editedField = editing && !canvas->Editor()->IsReadOnly() ? canvas->EditField() : -1;
    SendEditor(FE_COMMIT);
    if (platform::QuestionsEnded())
        return TRUE; // the run is being ended from outside: nobody answers
    if (editing && canvas->Editor())
        return FALSE; // refused text stays in the editor for correction
    bool goOn = true;
    if (!Modified()) {
        if (ImageModified())
            goOn = Ask(kMsgDiscardImage, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
    } else if (m_attrList.GetCount() > 0) {
        const int answer = Ask(kMsgAskSave, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            OnFileSave();
            goOn = !Modified();
        } else {
            goOn = answer == IDNO;
        }
    } else {
        goOn = Ask(kMsgDiscardForm, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
    }
    if (!goOn) {
        if (editedField >= 0)
            SendEditor(FE_OPEN, LPARAM(editedField)); // back where the typing was
        return FALSE;
    }
    Modified() = 0;
    ImageModified() = 0;
    return TRUE;
}

LRESULT CVorlanView::OnQueryClose() { return ConfirmDiscard() ? 1 : 0; }

void CVorlanView::OnAppExit() {
    if (!ConfirmDiscard())
        return;
    // The close is queued, so it runs from the event loop after this command handler has returned
    // and not while the view is still inside it.
    if (QWidget *top = window(); top != this)
        QMetaObject::invokeMethod(top, &QWidget::close, Qt::QueuedConnection);
}

// ------------------------------------------------------------ saving

void CVorlanView::OnFileSave() {
    if (m_strDocPath.empty()) {
        OnFileSaveAs();
        return;
    }
    if (!m_records.m_bReadOnly) {
        SaveDocument();
        return;
    }
    Show(kMsgReadOnlyDoc);
    if (CViewHost *app = GetViewHost())
        app->m_szDataDir = app->m_szAppDir + "Data";
    OnFileSaveAs();
}

void CVorlanView::OnFileSaveAs() {
    std::optional<std::string> path =
        AskFile(true, Folder(&CViewHost::m_szDataDir), DocumentFilter(), QStringLiteral("vld"), BaseName(m_strDocPath));
    if (!path)
        return;
    const std::string previous = m_strDocPath;
    m_strDocPath = *path;
    // A failed save leaves the form with the document it had.
    if (!SaveDocument())
        m_strDocPath = previous;
}

int CVorlanView::SaveDocument() {
    if (m_strDocPath.empty())
        return 0;
    const std::string vlp = WithExtension(m_strDocPath, ".vlp");
    const std::string vlt = WithExtension(m_strDocPath, ".vlt");
    const std::string vlf = WithExtension(m_strDocPath, ".vlf");
    const std::string &vld = m_strDocPath;

    // A write-protected file is never replaced, even where the folder
    // would allow the rename.
    for (const std::string *file : {&vlp, &vlt, &vlf, &vld}) {
        if (!Writable(*file) || platform::IsDirectory(*file)) {
            Show(kMsgCannotOverwrite);
            return 0;
        }
    }

    platform::WaitCursor wait;

    FormFileSet files;
    std::vector<uint8_t> bytes;
    const std::string workImage = m_strImageFile;
    auto image = [&workImage](const std::string &scratch) {
        return SaveWorkImage(workImage, scratch, PICT_FMT_TIFF, PICT_COMP_G4) == 1;
    };
    int scratchError = 0;
    if (!BytesOf(".tif", image, bytes, scratchError) || !files.Stage(vlp, bytes)) {
        ShowSaveFailure(kMsgImageSaveError, scratchError ? scratchError : files.LastError());
        return 0;
    }
    if (m_attrList.GetCount() > 0) {
        auto tmpl = [this](const std::string &scratch) { return WriteTmplFile(m_tmpl, scratch) == TMPL_OK; };
        if (!BytesOf(".vlt", tmpl, bytes, scratchError) || !files.Stage(vlt, bytes)) {
            ShowSaveFailure(kMsgFieldSaveError, scratchError ? scratchError : files.LastError());
            return 0;
        }
    } else {
        // A form without fields has no definition file; an old one must
        // not stay beside the new attributes.
        files.StageRemoval(vlt);
    }
    if (!files.Stage(vlf, m_attrList.Serialize())) {
        ShowSaveFailure(kMsgFieldSaveError, files.LastError());
        return 0;
    }
    m_records.SetPaperOffset(m_nPaperOffsetX, m_nPaperOffsetY);
    if (m_records.GetFileImage(bytes) != 0 || !files.Stage(vld, bytes)) {
        ShowSaveFailure(kMsgDataSaveError, files.LastError());
        return 0;
    }
    if (!files.Commit(platform::CommitJournalPath(vld))) {
        ShowSaveFailure(kMsgCannotOverwrite, files.LastError());
        return 0;
    }

    SetFrameTitle(this, QStringLiteral("%1 -%2").arg(QString::fromUtf8(kTitle), QString::fromStdString(BaseName(vld))));
    m_records.SavedTo(vld);
    m_bReadOnlyDoc = 0;
    ImageModified() = 0;
    Modified() = 0;
    return 1;
}

// ------------------------------------------------------------ opening

void CVorlanView::OnFileOpen() {
    if (!ConfirmDiscard())
        return;
    std::optional<std::string> path =
        AskFile(false, Folder(&CViewHost::m_szDataDir), DocumentFilter(), QStringLiteral("vld"), {});
    if (!path)
        return;
    OpenDocument(*path);
}

namespace {
// The data file of a form named by any of its files or by its base name.
std::string DataFileOf(const std::string &path) {
    // Turns any of the form's names into the data file's: "/d/form" and "/d/form.VLT" both give
    // "/d/form.vld". An existing .vld extension keeps its spelling, as "/d/form.VLD" may be a
    // different file from "/d/form.vld" where case counts. An unknown extension is left alone.
    const size_t dot = ExtensionDot(path);
    if (dot == std::string::npos)
        return path + ".vld";
    const std::string ext = Lower(path.substr(dot));
    if (ext == ".vlp" || ext == ".vlt" || ext == ".vlf" || ext == ".vld")
        return path.substr(0, dot) + (ext == ".vld" ? path.substr(dot) : std::string(".vld"));
    return path;
}
} // namespace

int CVorlanView::OpenDocument(const std::string &chosen) {
    const std::string path = DataFileOf(chosen);
    m_undo.Reset();
    SetSelection({});
    const std::string vlp = WithExtension(path, ".vlp");
    const std::string vlt = WithExtension(path, ".vlt");
    const std::string vlf = WithExtension(path, ".vlf");

    platform::WaitCursor wait;
    FinishInterruptedSave(path, {vlp, vlt, vlf, path});
    RemoveStaleSaveFiles(path);

    // Any failure leaves a clean empty form: never a new title over
    // half-loaded data, never old records under a new name.
    auto fail = [this](const char *message) {
        if (message)
            Show(message);
        m_undo.Reset();
        SetSelection({});
        m_wndPictFrame.CloseImage();
        ClearCPictInfo(&m_pictInfo);
        m_pictInfo.pszFileName = nullptr;
        FreeGlobal(&m_hDisplayDib);
        for (std::string *file : {&m_strImageFile, &m_strPrevImageFile}) {
            if (!file->empty())
                platform::RemoveFile(*file);
            file->clear();
        }
        FreeGlobal(&m_hImageBits);
        FreeGlobal(&m_hImageHeader);
        FreeCellLists();
        ClearTmpl(m_tmpl);
        m_attrList.RemoveAll();
        m_records.Open();
        m_nRecordCount = 0;
        m_nCurRecord = 0;
        m_strDocPath.clear();
        m_bReadOnlyDoc = 0;
        m_records.m_bReadOnly = FALSE;
        SetFrameTitle(this, QString::fromUtf8(kTitle));
        SendAttrList();
        ShowFieldName(-1);
        SetMode(MODE_FIELD_CREATE, 0);
        Modified() = 0;
        ImageModified() = 0;
        return 0;
    };

    m_strDocPath = path;
    if (const char *error = ReadDocumentRecords(path))
        return fail(error);

    if (!LoadFormImage(vlp))
        return fail(nullptr); // its own message has been shown

    if (const char *error = ReadDocumentFields(vlt, vlf))
        return fail(error);

    m_bReadOnlyDoc = m_records.m_bReadOnly;
    const QString base = QString::fromStdString(BaseName(path));
    SetFrameTitle(this, m_bReadOnlyDoc ? QStringLiteral("%1 -【読取専用】%2").arg(QString::fromUtf8(kTitle), base)
                                       : QStringLiteral("%1 -%2").arg(QString::fromUtf8(kTitle), base));
    SendAttrList();
    if (m_attrList.GetCount() > 0) {
        int32_t first = m_attrList.GetFirstInputField();
        const bool input = first >= 0;
        if (!input)
            first = m_attrList.GetOrderField(0);
        SetSelection({DWORD(first)});
        ShowFieldName(first);
        if (input) {
            SetMode(MODE_INPUT, 1);
        } else {
            SendAttrSelection();
            SyncFontToolbar();
            SetMode(MODE_FIELD_CREATE, 1);
        }
    } else {
        SetSelection({});
        ShowFieldName(-1);
        SetMode(MODE_FIELD_CREATE, 0);
    }
    if (CViewHost *app = GetViewHost())
        app->AddToRecentFileList(QString::fromStdString(path));
    Modified() = 0;
    ImageModified() = 0;
    return 1;
}

// Returns null on success, otherwise the message for the caller to show. Both openers share it,
// and each does its own clean-up.
const char *CVorlanView::ReadDocumentRecords(const std::string &vld) {
    // The existence test also rejects a missing file in the case where Open itself reports
    // success.
    if (m_records.Open(vld) != 0 || !platform::FileExists(vld))
        return kMsgCannotReadData;
    m_nRecordCount = m_records.GetRecordCount();
    const POINT offset = m_records.GetPaperOffset();
    // The offset travels as the address of two ints, x then y. The array is local, which is enough
    // because OnSetPaperOffset is called directly and returns before it goes away.
    const int pair[2] = {int(offset.x), int(offset.y)};
    OnSetPaperOffset(0, platform::ToLParam(pair));
    m_nCurRecord = 0;
    return nullptr;
}

const char *CVorlanView::ReadDocumentFields(const std::string &vlt, const std::string &vlf) {
    ClearTmpl(m_tmpl);
    m_attrList.RemoveAll();
    // The template is skipped only when the .vlf exists without a .vlt, which is how SaveDocument
    // leaves a form without fields. The template then stays empty and the count check below
    // demands an empty attribute list. With neither file present the read is still tried, and its
    // failure is reported.
    if (platform::FileExists(vlt) || !platform::FileExists(vlf)) {
        int16_t dpi = int16_t(g_wImageDpi);
        if (ReadTmplFileWithDpi(m_tmpl, vlt, dpi) != TMPL_OK)
            return kMsgCannotReadFields;
    }
    if (!m_attrList.ReadFile(vlf))
        return kMsgBadAttrFileDoc;
    // Three counts must agree: the attributes, the count stored in the template and the fields
    // actually in its list. With 5 attributes, a stored count of 5 and only 4 listed fields, the
    // form is refused, since attributes and fields would no longer pair up.
    if (m_attrList.GetCount() != m_tmpl.nFieldCount || m_attrList.GetCount() != count_fields(m_tmpl.pFields))
        return kMsgCountMismatch;
    return nullptr;
}

int CVorlanView::OpenDocumentForPrint(const std::string &chosen, bool withImage) {
    const std::string path = DataFileOf(chosen);
    auto fail = [this](const char *message) {
        if (message)
            Show(message);
        if (!m_strImageFile.empty())
            platform::RemoveFile(m_strImageFile);
        m_strImageFile.clear();
        ClearTmpl(m_tmpl);
        m_attrList.RemoveAll();
        m_records.Open();
        m_nRecordCount = 0;
        m_nCurRecord = 0;
        m_strDocPath.clear();
        return 0;
    };
    std::string vlp = WithExtension(path, ".vlp");
    // A save cut short is settled before anything is read, as for the
    // window: a job never prints the old records into the new fields.
    FinishInterruptedSave(path, {vlp, WithExtension(path, ".vlt"), WithExtension(path, ".vlf"), path});
    RemoveStaleSaveFiles(path);
    m_strDocPath = path;
    if (const char *error = ReadDocumentRecords(path))
        return fail(error);
    if (withImage) {
        // The job reads the work copy the window would print from; the
        // working image itself (and with it the cells and the display) is
        // never needed.
        std::string work;
        HGLOBAL bits = nullptr, header = nullptr;
        const int opened = OpenImageFile(vlp, work, &bits, &header, FALSE, -1);
        FreeGlobal(&bits);
        FreeGlobal(&header);
        if (!opened)
            return fail(nullptr); // its own message has been shown
        m_strImageFile = work;
    } else {
        // Of the image only the resolution the fields are placed by, settled
        // as the full open settles it; nothing is decoded.
        CPictInfo pict;
        InitCPictInfo(&pict);
        pict.pszFileName = vlp.data();
        const int16_t format = LookImageResolution(pict, -1);
        ClearCPictInfo(&pict);
        if (format == kNoImageResolution)
            return fail(nullptr); // its own message has been shown
        if (format != PICT_FMT_TIFF && format != PICT_FMT_BMP)
            return fail(kMsgUnsupportedFormat);
    }
    if (const char *error = ReadDocumentFields(WithExtension(path, ".vlt"), WithExtension(path, ".vlf")))
        return fail(error);
    m_bReadOnlyDoc = m_records.m_bReadOnly;
    return 1;
}

// ------------------------------------------------------------ templates

void CVorlanView::OnFileSaveTemplate() {
    std::optional<std::string> path =
        AskFile(true, Folder(&CViewHost::m_szTemplateDir), TemplateFilter(), QStringLiteral("vlt"), BaseName(m_strDocPath));
    if (!path)
        return;
    const std::string vlt = WithExtension(*path, ".vlt");
    const std::string vlf = WithExtension(*path, ".vlf");
    if (!Writable(vlt) || !Writable(vlf)) {
        Show(kMsgCannotDelete);
        return;
    }
    // The pair is replaced together, like a form's four files.
    FormFileSet files;
    std::vector<uint8_t> bytes;
    auto tmpl = [this](const std::string &scratch) { return WriteTmplFile(m_tmpl, scratch) == TMPL_OK; };
    int scratchError = 0;
    if (!BytesOf(".vlt", tmpl, bytes, scratchError) || !files.Stage(vlt, bytes) ||
        !files.Stage(vlf, m_attrList.Serialize())) {
        ShowSaveFailure(kMsgFieldSaveError, scratchError ? scratchError : files.LastError());
        return;
    }
    if (!files.Commit(platform::CommitJournalPath(vlt)))
        ShowSaveFailure(kMsgCannotDelete, files.LastError());
}

void CVorlanView::OnFileOpenTemplate() {
    const bool fields = m_attrList.GetCount() > 0;
    if (Modified()) {
        if (!fields) {
            if (Ask(kMsgDiscardForm, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
                return;
        } else {
            const int answer = Ask(kMsgAskSave, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return;
            if (answer == IDYES) {
                OnFileSave();
                if (Modified())
                    return;
            }
        }
        Modified() = 0;
    } else if (fields && Ask(kMsgOverwriteFields, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
        return;
    }
    std::optional<std::string> path =
        AskFile(false, Folder(&CViewHost::m_szTemplateDir), TemplateFilter(), QStringLiteral("vlt"), {});
    if (!path)
        return;
    SetSelection({});
    const std::string vlt = WithExtension(*path, ".vlt");
    const std::string vlf = WithExtension(*path, ".vlf");
    FinishInterruptedSave(vlt, {vlt, vlf});

    const std::vector<int32_t> oldOrder = m_attrList.m_arrOrder;
    ClearTmpl(m_tmpl);
    m_attrList.RemoveAll();
    int16_t dpi = int16_t(g_wImageDpi);
    if (ReadTmplFileWithDpi(m_tmpl, vlt, dpi) != TMPL_OK) {
        Show(kMsgCannotReadFields);
        ClearTmpl(m_tmpl);
    } else if (!m_attrList.ReadFile(vlf)) {
        Show(kMsgBadAttrFileTmpl);
        ClearTmpl(m_tmpl);
    } else if (m_attrList.GetCount() != m_tmpl.nFieldCount) {
        ClearTmpl(m_tmpl);
        m_attrList.RemoveAll();
        Show(kMsgCountMismatch);
    } else {
        SendAttrList();
        RemapRecords(oldOrder);
    }
    // A failed read leaves no fields: the records' old cells would name
    // fields that no longer exist.
    if (m_attrList.GetCount() == 0)
        RemapRecords(oldOrder);

    Modified() = 1;
    SendAttrList();
    if (m_attrList.GetCount() > 0) {
        int32_t first = m_attrList.GetFirstInputField();
        if (first < 0)
            first = m_attrList.GetOrderField(0);
        SetSelection({DWORD(first)});
        ShowFieldName(first);
        SendAttrSelection();
        SyncFontToolbar();
        SetMode(MODE_FIELD_CREATE, 1);
    } else {
        SetSelection({});
        ShowFieldName(-1);
        SetMode(MODE_FIELD_CREATE, 0);
    }
    m_wndPictFrame.Redraw();
}

// Carries the texts over by position in the field order, not by field number. With old order 3, 1,
// 2 and new order 1, 2, the text of field 3 moves to field 1 and that of field 1 to field 2. The
// text of old field 2 has no place and is dropped after a notice.
void CVorlanView::RemapRecords(const std::vector<int32_t> &oldOrder) {
    platform::WaitCursor wait;
    // The remapped records are still the document's, saved through the
    // temporary file or not.
    KeepStoreDocument same(m_records);

    std::vector<int32_t> outside;
    if (m_tmpl.pFields) {
        // pFields is the head of a ring and no field itself: the walk starts at its successor and
        // ends on returning to the head, or at a null link.
        for (CField *f = m_tmpl.pFields->pNext; f && f != m_tmpl.pFields; f = f->pNext) {
            const RECT &r = f->rcField;
            // The right and bottom edges count as part of the field, so in an image 1000 pixels
            // wide a right edge of 999 fits and 1000 lies outside.
            if (r.left < 0 || r.top < 0 || r.right >= m_pictInfo.nWidth || r.bottom >= m_pictInfo.nHeight)
                outside.push_back(f->attr.nFieldNo);
        }
    }
    if (!outside.empty()) {
        Show(kMsgOutsideImage);
        // The records are rebuilt below; only the fields go here.
        DropFields(outside, false);
    }

    auto freshStore = [this] {
        // Leaves one blank record to type into. The count is read back from the store, so it stays
        // right if the append fails.
        m_records.Open();
        if (m_records.AppendRecord() != 0)
            Show(kMsgNoNewRecord);
        m_nRecordCount = m_records.GetRecordCount();
        m_nCurRecord = 0;
    };
    if (m_attrList.GetCount() == 0) {
        freshStore();
        return;
    }

    // The "/x" is only a placeholder file name, there so that FolderOf strips it and returns the
    // temporary folder itself when the store has no file of its own.
    const std::string folder = platform::FolderOf(m_records.TempPath().empty() ? platform::TempFolder() + "/x"
                                                                               : m_records.TempPath());
    const std::string temp = platform::CreateTempFile(folder, "Temp", ".tmp");
    // The old records are parked in a file and reopened as a second store, because m_records is
    // emptied and refilled below. Both steps must succeed before that; a failure returns with
    // m_records not yet emptied.
    if (temp.empty() || !m_records.SaveAs(temp)) {
        if (!temp.empty())
            platform::RemoveFile(temp);
        Show(kMsgCannotRemap);
        return;
    }
    CRecordStore old;
    if (old.Open(temp) != 0) {
        platform::RemoveFile(temp);
        Show(kMsgCannotRemap);
        return;
    }
    m_records.Open();
    const size_t newCount = size_t(m_attrList.GetCount());
    const size_t common = std::min(oldOrder.size(), newCount);
    bool toldLost = false;
    // m_nRecordCount still holds the old number, as emptying the store does not change it. Each
    // pass appends exactly one record and a failure ends the loop, so index i names the same
    // record in both stores.
    for (int i = 0; i < m_nRecordCount; ++i) {
        if (m_records.AppendRecord() != 0) {
            Show(kMsgNoNewRecord);
            break;
        }
        for (size_t j = 0; j < common; ++j) {
            std::optional<std::string> text = old.GetCell(i, oldOrder[j]);
            if (text && !text->empty())
                m_records.SetCell(i, m_attrList.GetOrderField(int32_t(j)), *text);
        }
        // Looks for texts beyond the common positions only until the first is found, so the notice
        // appears once however many records lose data.
        for (size_t j = common; j < oldOrder.size() && !toldLost; ++j) {
            std::optional<std::string> text = old.GetCell(i, oldOrder[j]);
            if (text && !text->empty()) {
                Show(kMsgDataWithoutField);
                toldLost = true;
            }
        }
    }
    // Records that could not be made are not counted.
    m_nRecordCount = m_records.GetRecordCount();
    // Keeps the current record inside the new range: with 3 records left an index of 5 becomes 2,
    // and with none it becomes 0.
    if (m_nCurRecord >= m_nRecordCount)
        m_nCurRecord = std::max(m_nRecordCount - 1, 0);
    old.Open(); // lets go of the temporary file before it is removed
    platform::RemoveFile(temp);
}

// ------------------------------------------------------------ image export

void CVorlanView::OnFileSaveImage() {
    std::string &folder = Folder(&CViewHost::m_szImageSaveDir);
    for (;;) {
        int filter = 1;
        // The dialog does not ask about an existing file: the extension comes
        // from the filter afterwards, and the question below is the one asked.
        std::optional<std::string> chosen =
            AskFile(true, folder, ImageFilter(), QString(), BaseName(m_strDocPath), &filter, false);
        if (!chosen)
            return;
        filter = std::clamp(filter, 1, 4);
        const std::string path = WithExtension(*chosen, filter == 1 ? ".bmp" : ".tif");
        if (platform::FileExists(path)) {
            const QString question = QString::fromUtf8(kMsgExists).arg(QString::fromStdString(path));
            if (platform::AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
            // The save below replaces the file atomically; a protected file
            // is refused rather than removed first.
            if (!Writable(path) || platform::IsDirectory(path)) {
                Show(kMsgCannotDelete);
                return;
            }
        }
        static const int16_t kCompression[] = {0, PICT_COMP_NONE, PICT_COMP_NONE, PICT_COMP_G3, PICT_COMP_G4};
        if (SaveWorkImage(m_strImageFile, path, filter == 1 ? PICT_FMT_BMP : PICT_FMT_TIFF, kCompression[filter]) != 1) {
            Show(kMsgImageSaveError);
            return;
        }
        ImageModified() = 0;
        return;
    }
}

// ------------------------------------------------------------ scanned page

LRESULT CVorlanView::OnScannedImage(WPARAM dpi, LPARAM pathParam) {
    const char *pathText = platform::FromLParam<const char>(pathParam);
    const std::string path = pathText ? pathText : "";
    // The page is read before anything of the open form is touched: a page
    // that was not saved or cannot be read is reported (by the reader) and
    // the form stays as it was, resolution included.
    const WORD dpiBefore = g_wImageDpi;
    const WORD fileModeBefore = g_wImageFileMode;
    HGLOBAL pageBits = nullptr, pageHeader = nullptr;
    if (!OpenScanFile(path, int(dpi), &pageBits, &pageHeader)) {
        g_wImageDpi = dpiBefore;
        g_wImageFileMode = fileModeBefore;
        if (!path.empty())
            platform::RemoveFile(path);
        return 0;
    }

    m_undo.Reset();
    SetSelection({});
    ClearCPictInfo(&m_pictInfo);
    m_pictInfo.pszFileName = nullptr;
    m_wndPictFrame.CloseImage();
    ClearTmpl(m_tmpl);
    m_attrList.RemoveAll();
    for (std::string *file : {&m_strImageFile, &m_strPrevImageFile}) {
        if (!file->empty())
            platform::RemoveFile(*file);
        file->clear();
    }
    m_records.Open();
    m_nCurRecord = 0;
    if (m_records.AppendRecord() != 0)
        Show(kMsgNoNewRecord);
    m_nRecordCount = m_records.GetRecordCount();

    FreeGlobal(&m_hImageBits);
    FreeGlobal(&m_hImageHeader);
    FreeCellLists();
    m_hImageBits = pageBits;
    m_hImageHeader = pageHeader;
    // The page is analysed as an opened image is, so that fields made on
    // its cells are the same.
    ExtractCells();
    SetSelection({});
    m_strImageFile = path;
    if (!LoadDisplayImage(m_strImageFile, 1)) {
        // Without a display there is no form (its message has been shown).
        FreeGlobal(&m_hImageBits);
        FreeGlobal(&m_hImageHeader);
        FreeCellLists();
        ClearTmpl(m_tmpl);
        platform::RemoveFile(m_strImageFile);
        m_strImageFile.clear();
        SetFrameTitle(this, QString::fromUtf8(kTitle));
        m_strDocPath.clear();
        SendAttrList();
        SetMode(MODE_FIELD_CREATE, 0);
        Modified() = 0;
        ImageModified() = 0;
        return 0;
    }
    CViewHost *app = GetViewHost();
    if (app && app->m_env.nSkewCorrect)
        OnAutoDeskew();
    if (app && app->m_env.bAutoFields) {
        OnFieldAutoCreate();
        SyncFontToolbar();
    } else {
        SetMode(MODE_FIELD_CREATE, 0);
    }
    SetFrameTitle(this, QStringLiteral("%1 -新規").arg(QString::fromUtf8(kTitle)));
    m_strDocPath.clear();
    ImageModified() = 1;
    Modified() = 0;
    return 0;
}

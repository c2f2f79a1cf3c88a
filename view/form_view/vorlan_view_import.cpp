// Importing CSV and text files into the records, and pasting tab-separated
// text records: values go into the input fields in input order from a start
// field on, one record after another.
#include "view/form_view/vorlan_view.h"

#include "model/records/data_file_format.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "platform/temp_files.h"
#include "platform/wait_cursor.h"
#include "view/form_view/view_host.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

namespace {

// kMsgLimit spells out the same 300, so the constant and that text have to change together.
constexpr int kMaxRecords = 300;
// Imports of at least this many lines show their progress.
constexpr int kProgressLines = 100;

const QString kMsgFileRead = QStringLiteral("インポートファイルの読み込みでエラーが発生しました");
const QString kMsgDataRead = QStringLiteral("データ読み込み中にエラーが発生しました");
const QString kMsgDamaged = QStringLiteral("編集中のデータが壊れています");
const QString kMsgLimit = QStringLiteral("作成できるレコードは300件までです");
const QString kMsgPaste = QStringLiteral("データの貼り付けができません");
const QString kMsgNoStart = QStringLiteral("取り込み開始フィールドが見つかりません");

void Show(const QString &text) { platform::AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }

// Input-order positions of a field list.
class InputOrder {
public:
    // The list is kept by reference and its length is taken once, so the object must not outlive
    // the list, and the field order must stay unchanged while it is in use.
    explicit InputOrder(const CFieldAttrList &list) : m_list(list), m_count(int(list.m_arrOrder.size())) {}
    int Count() const { return m_count; }
    // A position whose field can't be found counts as not an input field, so FirstFrom steps over
    // it.
    bool IsInput(int pos) const {
        const FieldAttrRec *rec = m_list.FindField(m_list.GetOrderField(pos));
        return rec && IsInputField(*rec);
    }
    // The first input position at or after pos (Count() when none).
    int FirstFrom(int pos) const {
        while (pos < m_count && !IsInput(pos))
            ++pos;
        return pos;
    }
    int FieldAt(int pos) const { return m_list.GetOrderField(pos); }

private:
    const CFieldAttrList &m_list;
    int m_count;
};

} // namespace

// ---------------------------------------------------------------- command

void CVorlanView::OnFileImport() {
    CViewHost *app = GetViewHost();
    platform::FileDialogRequest request;
    request.startFolder = app ? QFile::decodeName(QByteArray::fromStdString(app->m_szImportDir)) : QString();
    request.filter = QStringLiteral("CSV ﾌｧｲﾙ (*.csv);;ﾃｷｽﾄﾌｧｲﾙ (*.txt)");
    const std::optional<QString> chosen = platform::GetOpenFileName(request);
    if (!chosen)
        return;
    const std::string path = QFile::encodeName(*chosen).toStdString();
    if (app)
        app->m_szImportDir = platform::FolderOf(path);
    m_importSettings.SetPath(path);
    if (!m_importSettings.OpenFile()) {
        m_importSettings.CloseFile();
        return;
    }
    if (RunImportWizard(0) == IDOK)
        StartImportPreview();
    else
        m_importSettings.CloseFile();
}

int CVorlanView::RunImportWizard(int page) {
    if (page != -1)
        m_importSettings.m_nStartPage = page;
    CViewHost *host = GetViewHost();
    return host ? host->RunImportWizard(m_importSettings, m_attrList, m_dwaSelection, this) : IDCANCEL;
}

// Turns the chosen kind of start into a position in the field order, not a field number. Kind 1
// takes the first input field of the selection, kind 2 the field stored in the settings, and any
// other kind the first input field of the form. The result is -1 when that field is missing or
// takes no input, and callers must test for it before using the position.
int CVorlanView::ImportStartPosition() const {
    int32_t field = -1;
    switch (m_importSettings.m_nStartKind) {
    case 1: {
        const std::vector<int32_t> numbers(m_dwaSelection.begin(), m_dwaSelection.end());
        field = m_attrList.GetFirstInputFieldOf(numbers);
        break;
    }
    case 2: field = m_importSettings.m_nStartField; break;
    default: field = m_attrList.GetFirstInputField(); break;
    }
    const FieldAttrRec *rec = m_attrList.FindField(field);
    if (!rec || !IsInputField(*rec))
        return -1;
    return m_attrList.GetOrderIndex(field);
}

// ---------------------------------------------------------------- preview

void CVorlanView::StartImportPreview() {
    platform::WaitCursor wait;
    CViewHost *host = GetViewHost();
    if (!host) {
        // No program around the view to show the preview's buttons: without
        // them the mode could never be left.
        m_importSettings.CloseFile();
        return;
    }
    const int start = ImportStartPosition();
    if (start < 0) {
        // Nothing to preview or write: the chosen field is gone.
        Show(kMsgNoStart);
        m_importSettings.CloseFile();
        return;
    }
    m_nImportFirstOrder = start;
    m_importSettings.ReadFirstRecord(start, m_attrList.GetCount(), m_attrList);
    m_nSavedMode = m_nMode;
    SetMode(MODE_IMPORT_PREVIEW, 1);
    m_pImportPreviewDlg = host->ShowImportPreview(this, this);
    m_wndPictFrame.Redraw();
}

LRESULT CVorlanView::OnGetPreviewText(WPARAM field, LPARAM text) const {
    auto *out = platform::FromLParam<std::string>(text);
    const int pos = m_attrList.GetOrderIndex(int32_t(field));
    // m_values is indexed by order position, so a record with fewer values than the form has
    // fields leaves the later fields without text. In that case 0 is returned and the caller's
    // string is not touched.
    if (!out || pos < 0 || pos < m_nImportFirstOrder || size_t(pos) >= m_importSettings.m_values.size())
        return 0;
    *out = m_importSettings.m_values[size_t(pos)];
    return 1;
}

LRESULT CVorlanView::OnEndImportPreview(WPARAM run) {
    if (m_nMode != MODE_IMPORT_PREVIEW)
        return 0; // a late second click: the preview has already ended
    delete m_pImportPreviewDlg.data();
    if (run == 1) {
        // A file the check refuses changes nothing, the undo entry included.
        int lines = 0;
        if (CheckImport(&lines) == 0 && TakeImportSnapshot()) {
            if (CViewHost *app = GetViewHost()) {
                const CImportSettings &s = m_importSettings;
                app->m_nImportMethod = s.m_nMethod;
                app->m_nImportDelimiter = s.m_nDelimiter;
                app->m_nImportQualifier = s.m_nQualifier;
                app->m_bImportFirstLine = s.m_bFirstLine;
                app->m_nImportStartKind = s.m_nStartKind;
                std::copy(std::begin(s.m_szStartField), std::end(s.m_szStartField), app->m_szImportStartField);
            }
            WriteImport(lines);
        }
        m_importSettings.CloseFile();
        SetMode(m_nSavedMode, 1);
        return 0;
    }
    SetMode(m_nSavedMode, 1);
    if (RunImportWizard(2) == IDOK)
        StartImportPreview();
    else
        m_importSettings.CloseFile();
    return 0;
}

// ---------------------------------------------------------------- snapshot

bool CVorlanView::TakeImportSnapshot() {
    std::string data, tmpl, attr;
    if (!WriteSnapshot(data, tmpl, attr))
        return false; // WriteSnapshot has said why
    for (const std::string *file : {&m_strUndoDataFile, &m_strUndoTmplFile, &m_strUndoAttrFile})
        if (!file->empty())
            platform::RemoveFile(*file);
    m_strUndoDataFile = data;
    m_strUndoTmplFile = tmpl;
    m_strUndoAttrFile = attr;
    // The files are written: the entry only records that they are there.
    m_undo.m_nType = UNDO_SNAPSHOT;
    m_undo.m_arrFields.assign(m_dwaSelection.begin(), m_dwaSelection.end());
    m_undo.m_pRects.clear();
    if (CViewHost *app = GetViewHost()) {
        m_undo.m_bSavedModified = app->m_bModified;
        m_undo.m_bSavedImageModified = app->m_bImageModified;
    }
    return true;
}

// ---------------------------------------------------------------- import

// The number of line breaks in a value: a quoted value may span lines.
static int LineBreaks(const std::string &value) { return int(std::count(value.begin(), value.end(), '\n')); }

int CVorlanView::CheckImport(int *lineCount) {
    CImportSettings &s = m_importSettings;
    std::string value;
    int t = CImportFile::FIELD_DELIMITER;

    // The whole file must read, and every value fit a cell, before the
    // first cell changes. Lines are the file's own, the header included.
    if (!s.Rewind())
        return -1;
    int line = 1;
    if (!s.m_bFirstLine) {
        do {
            t = s.ReadField(value);
            line += LineBreaks(value);
        } while (t == CImportFile::FIELD_DELIMITER);
        if (t == CImportFile::FIELD_ERROR) {
            Show(kMsgDataRead);
            return -1;
        }
        if (t == CImportFile::FIELD_END_RECORD)
            ++line;
    }
    int records = 1;
    while (t != CImportFile::FIELD_END_FILE) {
        t = s.ReadField(value);
        if (t == CImportFile::FIELD_ERROR) {
            Show(kMsgFileRead);
            return -1;
        }
        if (value.size() > kMaxCellText) {
            Show(QStringLiteral("%1行目の値が長すぎるため、インポートできません").arg(line));
            return -1;
        }
        line += LineBreaks(value);
        if (t == CImportFile::FIELD_END_RECORD) {
            ++line;
            ++records;
        }
    }
    if (ImportStartPosition() < 0) {
        Show(kMsgNoStart);
        return -1;
    }
    int cells = 0;
    if (m_records.GetCellCount(m_nRecordCount - 1, cells) != 0) {
        Show(kMsgDamaged);
        return m_records.m_nError;
    }
    if (lineCount)
        *lineCount = records;
    return 0;
}

int CVorlanView::RunImport() {
    int lines = 0;
    if (const int checked = CheckImport(&lines); checked != 0)
        return checked;
    return WriteImport(lines);
}

int CVorlanView::WriteImport(int lines) {
    platform::WaitCursor wait;
    CImportSettings &s = m_importSettings;
    std::string value;
    int t = CImportFile::FIELD_DELIMITER;
    const int p0 = ImportStartPosition();
    if (p0 < 0 || !s.Rewind())
        return -1;
    if (!s.m_bFirstLine) {
        do
            t = s.ReadField(value);
        while (t == CImportFile::FIELD_DELIMITER);
        if (t == CImportFile::FIELD_ERROR) {
            Show(kMsgDataRead);
            return -1;
        }
        if (t == CImportFile::FIELD_END_FILE)
            return 0;
    }

    std::unique_ptr<QProgressDialog> progress;
    if (lines >= kProgressLines) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("インポートしています..."), QString(), 0, lines, this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
        progress->setCancelButton(nullptr);
    }

    CViewHost *app = GetViewHost();
    const InputOrder order(m_attrList);
    int r = m_nCurRecord;
    int p = p0;
    int previous = CImportFile::FIELD_DELIMITER;
    bool wrapPending = false;
    int line = 0;
    int result = 0;
    for (;;) {
        t = s.ReadField(value);
        if (t == CImportFile::FIELD_ERROR) {
            Show(kMsgDataRead);
            result = -1;
            break;
        }
        const bool trailingEmpty = t == CImportFile::FIELD_END_FILE && value.empty();
        bool nextRecord = false;
        if (s.m_nMethod == 1) {
            if (previous == CImportFile::FIELD_END_RECORD && !trailingEmpty) {
                nextRecord = true;
                p = order.FirstFrom(p0);
            }
        } else if (wrapPending && !trailingEmpty) {
            nextRecord = true;
            wrapPending = false;
        }
        if (nextRecord) {
            if (r + 1 >= m_nRecordCount) {
                if (m_nRecordCount >= kMaxRecords) {
                    Show(kMsgLimit);
                    break;
                }
                if (m_records.AppendRecord() != 0) {
                    Show(kMsgDamaged);
                    result = m_records.m_nError;
                    break;
                }
                m_nRecordCount = m_records.GetRecordCount();
            }
            ++r;
            if (progress)
                progress->setValue(std::min(++line, lines));
        }
        if (!value.empty() && p < order.Count()) {
            if (m_records.SetCell(r, order.FieldAt(p), value) != 0) {
                Show(kMsgDamaged);
                result = m_records.m_nError;
                break;
            }
            if (app)
                app->m_bModified = 1;
        }
        p = order.FirstFrom(p + 1);
        if (p >= order.Count()) {
            if (s.m_nMethod == 0) {
                p = order.FirstFrom(0);
                wrapPending = true;
            } else {
                // The rest of a line longer than the fields is dropped.
                while (t == CImportFile::FIELD_DELIMITER)
                    t = s.ReadField(value);
                if (t == CImportFile::FIELD_ERROR) {
                    Show(kMsgDataRead);
                    result = -1;
                    break;
                }
                p = p0;
            }
        }
        previous = t;
        if (t == CImportFile::FIELD_END_FILE)
            break;
    }
    m_wndPictFrame.Redraw();
    return result;
}

// ---------------------------------------------------------------- paste

int CVorlanView::NextTextCell(std::string &cell, size_t &pos, const std::string &text) {
    // Reads one cell from pos and moves pos past its separator. Returns 0 after a tab, 1 after a
    // line end and 2 at the end of the text, where the cell may still hold a last value.
    cell.clear();
    const size_t n = text.size();
    if (pos >= n)
        return 2;
    bool quoted = false;
    bool quotePending = false;
    // Only a quote at the very start of a cell opens a quoted value; a later one is an ordinary
    // character.
    if (text[pos] == '"') {
        quoted = true;
        ++pos;
    }
    while (pos < n) {
        const auto c = static_cast<unsigned char>(text[pos]);
        // Both bytes of a Shift-JIS character are copied together, because the second can have the
        // value of a lead byte. A lead byte at the very end of the text is treated as a single
        // byte.
        if (platform::IsSjisLead(c) && pos + 1 < n) {
            if (quotePending)
                quoted = quotePending = false;
            cell.append(text, pos, 2);
            pos += 2;
            continue;
        }
        if (quoted) {
            if (quotePending) {
                // Two quotes in a row stand for one: "a""b" gives a"b.
                if (c == '"') {
                    cell += '"';
                    quotePending = false;
                    ++pos;
                    continue;
                }
                // pos is not moved, so a tab or line end right after the closing quote is read
                // again and ends the cell.
                quoted = quotePending = false;
                continue; // the character after the closing quote reads unquoted
            }
            if (c == '"') {
                quotePending = true;
            } else if (c == '\n' && (pos == 0 || text[pos - 1] != '\r')) {
                cell += "\r\n"; // a bare line feed inside a value becomes a line break
            } else if (c != 0) {
                cell += char(c);
            }
            ++pos;
            continue;
        }
        if (c == '\t' || c == '\r' || c == '\n')
            break;
        if (c != 0)
            cell += char(c);
        ++pos;
    }
    // A quoted value that is never closed also ends up here, with everything up to the end of the
    // text in it.
    if (pos >= n)
        return 2;
    if (text[pos] == '\t') {
        ++pos;
        return 0;
    }
    // A line end: CR LF, CR, or the LF that ends lines on this platform.
    if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n')
        ++pos;
    ++pos;
    return 1;
}

void CVorlanView::PasteTextRecords(const std::string &sjis) {
    std::string text = sjis;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    const std::vector<int32_t> numbers(m_dwaSelection.begin(), m_dwaSelection.end());
    const int32_t start = numbers.empty() ? m_attrList.GetFirstInputField() : m_attrList.GetFirstInputFieldOf(numbers);
    if (start < 0 || text.empty())
        return;
    int cells = 0;
    if (m_records.GetCellCount(m_nRecordCount - 1, cells) != 0) {
        Show(kMsgDamaged);
        return;
    }
    CViewHost *app = GetViewHost();
    const InputOrder order(m_attrList);
    int r = m_nCurRecord;
    int p = m_attrList.GetOrderIndex(start);

    // One cell into (r, p); false when the paste has to stop.
    auto store = [&](const std::string &cell) {
        if (p >= order.Count()) {
            if (r + 1 >= m_nRecordCount) {
                if (m_nRecordCount >= kMaxRecords) {
                    Show(kMsgLimit);
                    return false;
                }
                if (m_records.AppendRecord() != 0) {
                    Show(kMsgPaste);
                    return false;
                }
                m_nRecordCount = m_records.GetRecordCount();
            }
            ++r;
            p = order.FirstFrom(0);
            if (p >= order.Count())
                return false;
        }
        int rc = 0;
        if (!cell.empty()) {
            rc = m_records.SetCell(r, order.FieldAt(p), cell);
        } else {
            rc = m_records.DeleteCell(r, order.FieldAt(p));
            if (rc == RSE_NO_CELL || rc == RSE_NO_RECORD)
                rc = 0; // nothing there to delete
        }
        if (rc != 0) {
            Show(kMsgPaste);
            return false;
        }
        if (app)
            app->m_bModified = 1;
        p = order.FirstFrom(p + 1);
        return true;
    };

    size_t pos = 0;
    std::string cell;
    int previous = 0;
    for (;;) {
        const int t = NextTextCell(cell, pos, text);
        if (t == 2) {
            if (!cell.empty() || previous == 1)
                store(cell);
            break;
        }
        if (!store(cell))
            break;
        previous = t;
    }
    m_wndPictFrame.Redraw();
}

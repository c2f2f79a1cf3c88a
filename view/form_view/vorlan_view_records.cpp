// Records, field alignment and sizes, the attribute clipboard, clearing
// texts, moving by input order, field values, and find and replace.
#include "view/form_view/vorlan_view.h"

#include "model/attr/field_attr_rec.h"
#include "model/attr/formula.h"
#include "model/format/number_text.h"
#include "model/format/width_convert.h"
#include "model/template/template_access.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "platform/wait_cursor.h"
#include "view/canvas/field_editor_codes.h"
#include "view/commands/command_ids.h"
#include "view/form_view/search_records.h"
#include "view/form_view/view_host.h"
#include "view/print/record_value_request.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <functional>
#include <climits>
#include <cstring>

namespace {

// Caps the zero-based record list at indexes 0 to 299. OnRecordNew and OnRecordDuplicate test it
// before they touch the store, so a refused command leaves nothing to take back.
constexpr int kMaxRecords = 300;

// The host may be missing, and then the change is made without the modified mark. Callers set the
// mark once the store or a field has really changed, so a failed command does not leave the
// document marked.
void SetModified() {
    if (CViewHost *app = GetViewHost())
        app->m_bModified = TRUE;
}

void Say(const char *utf8, UINT type = MB_OK | MB_ICONEXCLAMATION) {
    platform::AfxMessageBox(QString::fromUtf8(utf8), type);
}

// The C library's atof without its locale: blanks, a sign, then digits with
// one point (the typed amounts never carry an exponent).
double ReadDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // The sign is taken off here and put back at the end, so ParseDouble sees only the digits: "
    // -12.5" gives negative = true, then 12.5, then -12.5.
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    double value = 0;
    ParseDouble(text.substr(i), value);
    return negative ? -value : value;
}

} // namespace

// ---------------------------------------------------------------- records

void CVorlanView::OnRecordFirst() {
    m_nCurRecord = 0;
    m_wndPictFrame.Redraw();
}

// Stops at record 0 without wrapping. The redraw runs even when the index did not move.
void CVorlanView::OnRecordPrev() {
    if (m_nCurRecord > 0)
        --m_nCurRecord;
    m_wndPictFrame.Redraw();
}

// The last valid index is the count less one: with 3 records, index 2 stays at 2.
void CVorlanView::OnRecordNext() {
    if (m_nCurRecord < m_nRecordCount - 1)
        ++m_nCurRecord;
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnRecordLast() {
    // With no records the count less one would be -1, so the index is held at 0.
    m_nCurRecord = std::max(0, m_nRecordCount - 1);
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnRecordNew() {
    if (m_nRecordCount >= kMaxRecords) {
        Say("作成できるレコードは300件までです");
        return;
    }
    // AppendRecord reports failure with a nonzero value. The count and the current index are
    // changed only after it succeeds, so they keep matching the store.
    if (m_records.AppendRecord() != 0) {
        Say("新規レコードが作成できません");
        return;
    }
    SetModified();
    // Indexes start at 0, so the old count is the new record's index: with 5 records the new one
    // is 5 and the count becomes 6. The index must be taken before the count is raised.
    m_nCurRecord = m_nRecordCount;
    ++m_nRecordCount;
    m_wndPictFrame.Redraw();
}

// Copies the current record to the end of the list in three stages: collect its texts, append an
// empty record, write the texts into it. The view moves to the copy only when every write has
// succeeded.
void CVorlanView::OnRecordDuplicate() {
    platform::WaitCursor wait;
    if (m_nRecordCount >= kMaxRecords) {
        Say("作成できるレコードは300件までです");
        return;
    }
    // The texts are read before the new record is written: GetCell hands
    // out copies, so no text of the paged store is held meanwhile.
    std::vector<std::pair<int32_t, std::string>> texts;
    // Only fields with some text are collected. An empty or absent cell needs no write, because
    // the appended record has no text there either.
    for (const FieldAttrRec *rec : m_attrList.m_arrFields)
        if (std::optional<std::string> text = m_records.GetCell(m_nCurRecord, rec->nFieldNo); text && !text->empty())
            texts.emplace_back(rec->nFieldNo, std::move(*text));
    if (m_records.AppendRecord() != 0) {
        Say("レコード追加処理でエラーが発生しました");
        return;
    }
    // The count still excludes the appended record, so it serves as that record's index. It is
    // raised after the copy loop, which means the failure path has only the store's record to
    // remove and no count to put right.
    const int added = m_nRecordCount;
    for (const auto &[field, text] : texts) {
        if (m_records.SetCell(added, field, text) != 0) {
            // A half-copied record would pass for a duplicate: it goes again.
            m_records.DeleteRecord(added);
            Say("レコード追加処理でエラーが発生しました");
            m_wndPictFrame.Redraw();
            return;
        }
    }
    ++m_nRecordCount;
    SetModified();
    m_nCurRecord = added;
    m_wndPictFrame.Redraw();
}

// Asks first, and any answer but OK leaves everything as it is. The list is never left empty: the
// only record is replaced by a blank one, while a longer list simply loses the current record.
void CVorlanView::OnRecordDelete() {
    if (platform::AfxMessageBox(QString::fromUtf8("このレコードを削除します\r\nよろしいですか？"),
                                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (m_nRecordCount <= 1) {
        // The guard object is built before Open and lives to the end of this block, so it covers
        // both the reopening and the append.
        KeepStoreDocument same(m_records);
        if (m_records.Open() != 0 || m_records.AppendRecord() != 0) {
            Say("削除処理でエラーが発生しました");
            return;
        }
        m_nRecordCount = 1;
        m_nCurRecord = 0;
    } else {
        if (m_records.DeleteRecord(m_nCurRecord) != 0) {
            Say("削除処理でエラーが発生しました");
            return;
        }
        --m_nRecordCount;
        // Deleting in the middle keeps the index, which then shows the record that followed.
        // Deleting the last one would leave the index past the end: with 5 records and index 4,
        // the count drops to 4 and the index to 3.
        if (m_nCurRecord >= m_nRecordCount)
            m_nCurRecord = m_nRecordCount - 1;
    }
    SetModified();
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnRecordDeleteAll() {
    if (platform::AfxMessageBox(QString::fromUtf8("全てのレコードを削除します\n\rよろしいですか？"),
                                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    {
        // Reopening and appending one blank record is the same reset OnRecordDelete uses for its
        // last record. The inner block ends the guard's life before the view's counters are set.
        KeepStoreDocument same(m_records);
        if (m_records.Open() != 0 || m_records.AppendRecord() != 0) {
            Say("削除処理でエラーが発生しました");
            return;
        }
    }
    m_nRecordCount = 1;
    m_nCurRecord = 0;
    SetModified();
    m_wndPictFrame.Redraw();
}

// Clears the selected fields' texts in the current record only; the fields themselves and the
// other records keep theirs.
void CVorlanView::OnClearText() {
    const std::vector<int32_t> selection(m_dwaSelection.begin(), m_dwaSelection.end());
    // The snapshot has to come before the deletions, since afterwards the texts are no longer
    // there to be saved.
    m_undo.SetFieldsAction(UNDO_SNAPSHOT, selection);
    for (int32_t field : selection)
        m_records.DeleteCell(m_nCurRecord, field);
    if (!selection.empty())
        SetModified();
    m_wndPictFrame.Redraw();
}

// ---------------------------------------------------------------- geometry

// Align and same size share one road: the selected fields' rectangles go
// into one rectangle undo, change together and are shown again.
void CVorlanView::ReshapeSelectedFields(const std::function<void(const std::vector<CField *> &)> &reshape) {
    // Selected numbers with no field in the template are passed over. If none remains, the method
    // leaves before it touches the undo record or the modified mark, so reshape is never called
    // with an empty list.
    std::vector<CField *> fields;
    for (DWORD n : m_dwaSelection)
        if (CField *f = FindFieldByNumber(int(n), m_tmpl))
            fields.push_back(f);
    if (fields.empty())
        return;
    // The canvas drops its selection while the rectangles change and gets the same numbers back
    // afterwards, so that its selection is set up again from the new rectangles.
    m_wndPictFrame.ClearSelection();
    std::vector<int32_t> numbers;
    std::vector<RECT> old;
    // Both lists are filled in step, so old[i] is the rectangle of numbers[i]. They must be
    // complete before reshape runs, because it changes rcField in place.
    for (const CField *f : fields) {
        numbers.push_back(f->attr.nFieldNo);
        old.push_back(f->rcField);
    }
    m_undo.SetRectsAction(UNDO_RECTS, numbers, old);
    reshape(fields);
    SetModified();
    m_wndPictFrame.SetSelection(m_dwaSelection);
    m_wndPictFrame.Redraw();
}

// Works in two passes: the first finds the outermost edges of the whole selection, the second
// moves each field to the chosen edge and keeps its size. Aligning tops of 10 and 30 takes 10, so
// a field from 30 to 50 goes to 10 to 30.
void CVorlanView::OnFieldAlign(UINT id) {
    ReshapeSelectedFields([id](const std::vector<CField *> &fields) {
        // The extreme start values make the first field replace all four, and the caller
        // guarantees that there is a first field.
        LONG top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
        for (const CField *f : fields) {
            top = std::min(top, f->rcField.top);
            bottom = std::max(bottom, f->rcField.bottom);
            left = std::min(left, f->rcField.left);
            right = std::max(right, f->rcField.right);
        }
        for (CField *f : fields) {
            RECT &r = f->rcField;
            // Width and height are measured before the switch, because each case overwrites one
            // edge and derives the opposite one from the saved size.
            const LONG w = r.right - r.left, h = r.bottom - r.top;
            switch (id) {
            case ID_FIELD_ALIGN_TOP: r.top = top; r.bottom = top + h; break;
            case ID_FIELD_ALIGN_BOTTOM: r.bottom = bottom; r.top = bottom - h; break;
            case ID_FIELD_ALIGN_RIGHT: r.right = right; r.left = right - w; break;
            case ID_FIELD_ALIGN_LEFT: r.left = left; r.right = left + w; break;
            default: break;
            }
        }
    });
}

// Takes the largest height and width in the selection, so no field shrinks. The top left corner
// stays fixed and only the bottom or right edge moves: with widths 40 and 60, a field from 100 to
// 140 becomes 100 to 160.
void CVorlanView::OnFieldSameSize(UINT id) {
    ReshapeSelectedFields([id](const std::vector<CField *> &fields) {
        LONG height = 0, width = 0;
        for (const CField *f : fields) {
            height = std::max(height, f->rcField.bottom - f->rcField.top);
            width = std::max(width, f->rcField.right - f->rcField.left);
        }
        for (CField *f : fields) {
            if (id == ID_FIELD_SAME_HEIGHT)
                f->rcField.bottom = f->rcField.top + height;
            else if (id == ID_FIELD_SAME_WIDTH)
                f->rcField.right = f->rcField.left + width;
        }
    });
}

// ---------------------------------------------------------------- attribute clipboard

void CVorlanView::OnCopyAttr() {
    // The clipboard holds the attributes of one field, so several selected fields give no clear
    // source. Nothing is copied then and the earlier clipboard content stays valid.
    if (m_dwaSelection.size() != 1)
        return;
    const FieldAttrRec *rec = m_attrList.FindField(int32_t(m_dwaSelection.front()));
    if (!rec)
        return;
    // The assignment copies the whole record including its pointers, so the three owned ones must
    // be cleared straight after it. Otherwise two records would refer to the same buffers.
    m_attrClip = *rec;
    // The copy owns nothing: the owned buffers stay with the field's record.
    m_attrClip.pFormula = nullptr;
    m_attrClip.pszText = nullptr;
    m_attrClip.pReserved = nullptr;
    m_bAttrClipValid = 1;
}

// Pastes into every selected field, picking members one by one instead of assigning the record.
// That keeps what belongs to the target, such as its field number and its formula.
void CVorlanView::OnPasteAttr() {
    if (!m_bAttrClipValid)
        return;
    const FieldAttrRec &c = m_attrClip;
    for (DWORD n : m_dwaSelection) {
        FieldAttrRec *r = m_attrList.FindField(int32_t(n));
        if (!r)
            continue;
        // The record owns this buffer, so it is freed before the pointer is cleared. delete[]
        // accepts a null pointer, so a field without one needs no test.
        delete[] r->pszText;
        r->pszText = nullptr;
        // Bit 0 stays the target's own and the other bits come from the clipboard: clipboard 0x07
        // and target 0x00 give 0x06, clipboard 0x06 and target 0x01 give 0x07.
        r->wNameFlags = WORD((c.wNameFlags & ~WORD(1)) | (r->wNameFlags & 1));
        r->nAlignH = c.nAlignH;
        r->nAlignV = c.nAlignV;
        r->wLayout = c.wLayout;
        r->nDigits = c.nDigits;
        r->nLines = c.nLines;
        r->nFontSize = c.nFontSize;
        r->crText = c.crText;
        r->lfFont = c.lfFont;
        r->wTrim = c.wTrim;
        r->nYenMode = c.nYenMode;
        r->nCommaMode = c.nCommaMode;
        r->nKanaMode = c.nKanaMode;
        r->nNumeralMode = c.nNumeralMode;
        r->nWidthMode = c.nWidthMode;
        // The template's field keeps its own cell count, which must follow the record: nDigits
        // when the digits layout is on, otherwise 0. Without this step the two would disagree
        // after a paste.
        if (CField *f = FindFieldByNumber(int(n), m_tmpl))
            f->attr.nCells = int16_t((r->wLayout & ATTR_LAYOUT_DIGITS) ? r->nDigits : 0);
    }
    SendAttrSelection();
    SetModified();
    m_wndPictFrame.Redraw();
    // The pasted face and size show on the format bar at once.
    SyncFontToolbar();
}

// ---------------------------------------------------------------- values

LRESULT CVorlanView::OnGetFieldValue(WPARAM field, LPARAM out) {
    // The number travels through the pointer and the return value is 0 in every case. A field with
    // neither formula nor text leaves the target untouched, so the caller must give it a starting
    // value.
    auto *value = platform::FromLParam<double>(out);
    if (!value)
        return 0;
    const FieldAttrRec *rec = m_attrList.FindField(int32_t(field));
    // A formula takes precedence over a stored text: the cell is not read at all for such a field.
    if (rec && rec->pFormula) {
        // A cycle from a damaged file ends at the formula's depth limit with 0.
        *value = rec->pFormula->Evaluate(this);
        return 0;
    }
    std::optional<std::string> text = m_records.GetCell(m_nCurRecord, int(field));
    if (!text || text->empty())
        return 0;
    // ReadDecimal knows only single-byte blanks, signs and digits, so full-width input is narrowed
    // and the number marks are stripped before it runs. Both steps work on the local copy, not on
    // the stored text.
    ToHalfWidth(*text);
    StripNumberMarks(*text, 2, 2);
    *value = ReadDecimal(*text);
    return 0;
}

LRESULT CVorlanView::OnGetRecordValue(LPARAM request) {
    auto *req = platform::FromLParam<RecordValueRequest>(request);
    if (!req)
        return 0;
    // OnGetFieldValue reads from m_nCurRecord, so the requested record is made current for the
    // call and the old index restored afterwards. There is no redraw in between, and the user's
    // place in the list does not change.
    const int saved = m_nCurRecord;
    m_nCurRecord = req->record;
    OnGetFieldValue(WPARAM(req->field), platform::ToLParam(&req->value));
    m_nCurRecord = saved;
    return 0;
}

// Answers 0 only when the owner has a formula and CheckRefs returns 0 for the referenced field. An
// owner without a record or formula gets 1.
LRESULT CVorlanView::OnCheckFormulaRef(WPARAM owner, LPARAM referenced) {
    const FieldAttrRec *rec = m_attrList.FindField(int32_t(owner));
    if (!rec || !rec->pFormula)
        return 1;
    return rec->pFormula->CheckRefs(this, int32_t(referenced)) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------- messages

LRESULT CVorlanView::OnRecordsMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Positions in this list are the input order, which is separate from the field numbers stored
    // in it. Below, pos and ref are positions, while the values read from order are field numbers.
    const std::vector<int32_t> &order = m_attrList.m_arrOrder;
    const int n = int(order.size());
    auto isInput = [this](int32_t field) {
        const FieldAttrRec *r = m_attrList.FindField(field);
        return r && IsInputField(*r);
    };
    switch (msg) {
    case UM_GETNEXTINPUTFIELD:
    case UM_GETPREVINPUTFIELD: {
        const int pos = m_attrList.GetOrderIndex(int32_t(lParam));
        if (pos < 0)
            return -1;
        // Going back one place is done as going forward n - 1 places, which keeps the remainder
        // from turning negative. With n = 4 and pos = 1, the previous search visits 0, 3, 2 and
        // then 1.
        const int step = msg == UM_GETNEXTINPUTFIELD ? 1 : n - 1;
        // The loop runs up to and including n, so the last position tried is the starting one. A
        // form with a single input field therefore gets that same field back, and -1 means that no
        // input field exists.
        for (int i = 1; i <= n; ++i) {
            const int32_t field = order[size_t((pos + step * i) % n)];
            if (isInput(field))
                return field;
        }
        return -1;
    }
    case UM_GETORDERINDEX:
        return m_attrList.GetOrderIndex(int32_t(lParam));
    case UM_NEXTFIELD:
    case UM_PREVFIELD: {
        if (m_nMode != MODE_FIELD_CREATE || n == 0)
            return 0;
        // With several fields selected, the one earliest in the order is the reference. For
        // positions 2 and 5 of 6, next goes to 3 and previous to 1. Fields without a position are
        // ignored.
        int ref = INT_MAX;
        for (DWORD f : m_dwaSelection) {
            const int pos = m_attrList.GetOrderIndex(int32_t(f));
            if (pos >= 0)
                ref = std::min(ref, pos);
        }
        // Nothing selected: no reference position, so nothing moves.
        if (ref == INT_MAX)
            return 0;
        // Both directions wrap. Adding n before subtracting 1 keeps the value from going negative:
        // ref 0 with n = 5 gives 4.
        const int pos = msg == UM_NEXTFIELD ? (ref + 1) % n : (ref + n - 1) % n;
        // As a click on the field: the name box and the format bar follow.
        OnSelectField(int(order[size_t(pos)]));
        if (CPictView *canvas = m_wndPictFrame.Canvas())
            canvas->EnsureSelectionVisible();
        return 0;
    }
    case UM_GETFIELDVALUE:
        return OnGetFieldValue(wParam, lParam);
    case UM_GETRECORDVALUE:
        return OnGetRecordValue(lParam);
    case UM_CHECKFORMULAREF:
        return OnCheckFormulaRef(wParam, lParam);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- find and replace

int CVorlanView::SearchRecords(int kind, const FindRequest &request) {
    // The members are filled by position, so this list must keep the order in which FindState
    // declares them. The search works on this state and the results are copied back below.
    FindState st{m_nFindRecord,      m_nFindField,      m_nHitStart,      m_nHitLength,
                 m_nFindStartRecord, m_nFindStartField, m_nFindStartPos, m_bFindWrapped};
    const std::vector<int32_t> selection(m_dwaSelection.begin(), m_dwaSelection.end());
    bool snapshotTried = false;
    SearchScope scope;
    scope.store = &m_records;
    scope.order = &m_attrList.m_arrOrder;
    scope.recordCount = m_nRecordCount;
    scope.curRecord = m_nCurRecord;
    // The callback captures locals by reference and is only good during this call. It marks the
    // document modified each time it runs, but tries the snapshot once, and an undo record that
    // already exists is kept.
    scope.beforeWrite = [&] {
        // One snapshot before the first change of the run: all its
        // replacements are undone together.
        if (!snapshotTried && m_undo.GetType() == UNDO_NONE)
            m_undo.SetFieldsAction(UNDO_SNAPSHOT, selection);
        snapshotTried = true;
        SetModified();
    };
    // A store failure is reported apart from the result, since the result only says whether the
    // search had success. The positions are copied back in either case.
    int storeError = 0;
    const int result = ::SearchRecords(kind, request, st, scope, &storeError);
    m_nFindRecord = st.nFindRecord;
    m_nFindField = st.nFindField;
    m_nHitStart = st.nHitStart;
    m_nHitLength = st.nHitLength;
    m_nFindStartPos = st.nFindStartPos;
    if (storeError != 0)
        Say("置換処理でエラーが発生しました");
    return result;
}

namespace {

bool Usable(const FindRequest *r) { return r && r->pszFind && *r->pszFind; }

} // namespace

LRESULT CVorlanView::RunFind(int kind, bool fromReplaceDialog, LPARAM request) {
    const auto *req = platform::FromLParam<FindRequest>(request);
    // An empty text would match nowhere and everywhere: it is refused.
    if (!Usable(req))
        return 0;
    // Runs at most two searches. The first goes on from the last hit; if it fails, the position is
    // reset to the start of record 0 and the search repeated. A second failure finds
    // m_bFindWrapped set and ends the run.
    while (!SearchRecords(kind, *req)) {
        if (m_bFindWrapped) {
            SendEditor(FE_CANCEL);
            Say(kind == SEARCH_REPLACE ? kReplaceEndText : kFindEndText, MB_OK | MB_ICONINFORMATION);
            m_nCurRecord = m_nFindStartRecord;
            SetSelection(m_nFindStartField >= 0 ? std::vector<DWORD>{DWORD(m_nFindStartField)}
                                                : std::vector<DWORD>{});
            // The next press starts a new run where this one started.
            m_bFindWrapped = 0;
            m_nFindRecord = m_nFindStartRecord;
            m_nFindField = m_nFindStartField;
            m_nHitStart = m_nFindStartPos;
            m_nHitLength = 0;
            platform::SendMessage(FrameTarget(), fromReplaceDialog ? UM_ENDREPLACE : UM_ENDFIND);
            return 0;
        }
        m_bFindWrapped = 1;
        m_nFindRecord = 0;
        // A search limited to the current field keeps its field when it wraps; otherwise it starts
        // again at the first field in the input order.
        if (!req->bCurFieldOnly)
            m_nFindField = m_attrList.GetOrderField(0);
        m_nHitStart = 0;
        m_nHitLength = 0;
        m_nCurRecord = 0;
    }
    // The view follows the hit in a fixed order: record, selection, redraw, then the editor. The
    // editor opens on the current record and field, so these must be set first.
    m_nCurRecord = m_nFindRecord;
    m_wndPictFrame.ClearSelection();
    SetSelection({DWORD(m_nFindField)});
    SendAttrSelection();
    m_wndPictFrame.Redraw();
    if (CPictView *canvas = m_wndPictFrame.Canvas()) {
        // The hit range is handed to the canvas before the editor is told to open.
        canvas->m_nEditSelStart = m_nHitStart;
        canvas->m_nEditSelLength = m_nHitLength;
    }
    SendEditor(FE_OPEN_READONLY, m_nFindField);
    platform::SendMessage(FrameTarget(), UM_FINDHIT);
    return 0;
}

// The flag does not change the search. It only decides whether the end of the run is announced
// with UM_ENDREPLACE or UM_ENDFIND.
LRESULT CVorlanView::OnFindNext(WPARAM fromReplace, LPARAM request) {
    return RunFind(SEARCH_FIND_NEXT, fromReplace != 0, request);
}

LRESULT CVorlanView::OnReplace(LPARAM request) { return RunFind(SEARCH_REPLACE, true, request); }

LRESULT CVorlanView::OnReplaceAll(LPARAM request) {
    const auto *req = platform::FromLParam<FindRequest>(request);
    if (!Usable(req))
        return 0;
    // An open editor is cancelled before the store is rewritten.
    SendEditor(FE_CANCEL);
    // Every record is searched, whatever an earlier find of the run did.
    m_bFindWrapped = 0;
    if (SearchRecords(SEARCH_REPLACE_ALL, *req))
        m_wndPictFrame.Redraw();
    // The end text appears whether or not anything was replaced; only the redraw depends on the
    // result.
    Say(kReplaceEndText, MB_OK | MB_ICONINFORMATION);
    // Returns to the record, field and position where the run started, with an empty hit, so a
    // following find begins there. A negative start field means that no field was selected, and
    // the selection is emptied.
    m_nCurRecord = m_nFindStartRecord;
    m_nFindRecord = m_nFindStartRecord;
    m_nFindField = m_nFindStartField;
    m_nHitStart = m_nFindStartPos;
    m_nHitLength = 0;
    SetSelection(m_nFindStartField >= 0 ? std::vector<DWORD>{DWORD(m_nFindStartField)} : std::vector<DWORD>{});
    platform::SendMessage(FrameTarget(), UM_ENDREPLACE);
    return 0;
}

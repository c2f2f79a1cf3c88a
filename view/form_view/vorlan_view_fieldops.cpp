// Field operations: the selection messages of the canvas, creating a field
// from a dragged box, deleting, copying and pasting fields, growing,
// shrinking and nudging them, automatic creation, and the relays from the
// attribute panel.
#include "view/form_view/vorlan_view.h"

#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/logfont.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "platform/wait_cursor.h"
#include "view/commands/command_ids.h"
#include "view/draw/units.h"
#include "view/form_view/view_host.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {

// OnCreateField refuses a new field once nFieldCount has reached this number, so the 999th can
// still be made and the 1000th cannot.
constexpr int kMaxFields = 999;
// Windows virtual-key codes as OnNudgeSelection receives them in wParam; the four values run left,
// up, right, down.
constexpr int VK_LEFT_KEY = 0x25, VK_UP_KEY = 0x26, VK_RIGHT_KEY = 0x27, VK_DOWN_KEY = 0x28;


// A box dragged up or to the left arrives with its edges swapped. {50, 40, 10, 20} becomes {10,
// 20, 50, 40}, so that widths are not negative and the containment test in OnSelectInRect works
// for every drag direction.
RECT Normalised(const RECT &r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

void MarkModified() {
    if (CViewHost *app = GetViewHost())
        app->m_bModified = TRUE;
}

std::vector<int32_t> Numbers(const std::vector<DWORD> &selection) {
    return std::vector<int32_t>(selection.begin(), selection.end());
}

// The template's fields by number, walked once.
std::unordered_map<int, CField *> FieldsByNumber(const CTmpl &tmpl) {
    // The list is a ring that starts and ends at tmpl.pFields, which is itself no field; the walk
    // therefore begins at its pNext and stops on coming back to it. The map is a snapshot: it
    // holds bare pointers under the numbers of this moment and does not follow later renumbering
    // or freeing.
    std::unordered_map<int, CField *> map;
    if (!tmpl.pFields)
        return map;
    for (CField *f = tmpl.pFields->pNext; f && f != tmpl.pFields; f = f->pNext)
        map.emplace(f->attr.nFieldNo, f);
    return map;
}

} // namespace

const char *CVorlanView::FieldsMimeType() { return "application/x-luminaris-fields"; }

// Sets handled to true first and takes it back only for an unknown message, so a return value of 0
// alone does not tell the caller whether the message was dealt with.
LRESULT CVorlanView::OnFieldOpsMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool &handled) {
    handled = true;
    switch (msg) {
    case UM_SELECTFIELD: return OnSelectField(int(lParam));
    case UM_TOGGLESELECT: return OnToggleSelect(int(lParam));
    case UM_ADDTOSELECTION: return OnAddToSelection(int(lParam));
    case UM_SELECTINRECT: return OnSelectInRect(platform::FromLParam<RECT>(lParam));
    case UM_CREATEFIELD: return OnCreateField(platform::FromLParam<RECT>(lParam));
    case UM_ATTRCHANGED: return OnAttrChanged();
    case UM_RESETATTRGROUP: return OnResetAttrGroup(int(wParam));
    case UM_NUDGESELECTION: return OnNudgeSelection(int(wParam));
    default: handled = false; return 0;
    }
}

bool CVorlanView::CanvasHasFocus() const {
    const CPictView *canvas = m_wndPictFrame.Canvas();
    return canvas && canvas->hasFocus();
}

void CVorlanView::SendToPane(UINT msg, LPARAM lParam) {
    platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg, 0, lParam);
}

// The message carries the address of a local vector, so the list itself is valid only during the
// call; the records it points to belong to m_attrList. Selected numbers without a record are left
// out, and an empty list is sent too, which is how the panel learns that nothing is selected.
void CVorlanView::SendAttrSelection() {
    AttrSelection records;
    records.reserve(m_dwaSelection.size());
    for (DWORD n : m_dwaSelection)
        if (FieldAttrRec *rec = m_attrList.FindField(int32_t(n)))
            records.push_back(rec);
    SendToPane(UM_SETATTRSELECTION, platform::ToLParam(&records));
}

// Any negative number, or one without a record, sends an empty text. A field that has no name of
// its own is shown by its place in the field order, not by its number: order index 0 gives " f1",
// with a leading blank.
void CVorlanView::ShowFieldName(int field) {
    std::string text;
    if (field >= 0) {
        if (const FieldAttrRec *rec = m_attrList.FindField(field)) {
            if (rec->wNameFlags & ATTR_NAME_SET)
                text = rec->szName;
            else
                text = " f" + std::to_string(m_attrList.GetOrderIndex(field) + 1);
        }
    }
    SendToPane(UM_SETFIELDNAME, platform::ToLParam(text.c_str()));
}

// Once per change: canvas, name, mode, panel, toolbar.
void CVorlanView::RefreshSelection(bool switchMode) {
    // Callers change m_dwaSelection directly and then come here, so that the canvas and the panes
    // are told once about the finished selection. A name is shown only for exactly one selected
    // field; -1 blanks it.
    SetSelection(m_dwaSelection);
    m_wndPictFrame.Redraw();
    ShowFieldName(m_dwaSelection.size() == 1 ? int(m_dwaSelection.front()) : -1);
    // Selecting a field while field creation runs with mode value 0 moves on to value 1.
    // OnToggleSelect passes false when it takes a field out, because a shrinking selection is no
    // reason to switch.
    if (switchMode && m_nMode == MODE_FIELD_CREATE && m_nModeValue == 0)
        SetMode(MODE_FIELD_CREATE, 1);
    SendAttrSelection();
    SyncFontToolbar();
}

// The old selection goes first, whatever follows. -1 or an unknown number then means no field: the
// mode is entered again with value 0 and nothing is selected. Otherwise the selection becomes this
// one field.
LRESULT CVorlanView::OnSelectField(int field) {
    SetSelection({});
    if (field == -1 || !FindFieldByNumber(field, m_tmpl)) {
        SetMode(m_nMode, 0);
        m_wndPictFrame.Redraw();
        return 0;
    }
    m_dwaSelection = {DWORD(field)};
    RefreshSelection(true);
    return 0;
}

// An unselected field is handed to OnAddToSelection, which also checks that it exists. Removal
// keeps the order of the remaining selection.
LRESULT CVorlanView::OnToggleSelect(int field) {
    auto it = std::find(m_dwaSelection.begin(), m_dwaSelection.end(), DWORD(field));
    if (it == m_dwaSelection.end())
        return OnAddToSelection(field);
    if (m_dwaSelection.size() == 1)
        return 0; // the only selected field stays selected
    m_dwaSelection.erase(it);
    RefreshSelection(false);
    return 0;
}

// A number may stand in the selection only once, since RemoveSelectedFields refuses a selection
// with duplicates; an unknown or already selected field is therefore ignored without any refresh.
LRESULT CVorlanView::OnAddToSelection(int field) {
    if (!FindFieldByNumber(field, m_tmpl) ||
        std::find(m_dwaSelection.begin(), m_dwaSelection.end(), DWORD(field)) != m_dwaSelection.end())
        return 0;
    m_dwaSelection.push_back(DWORD(field));
    RefreshSelection(true);
    return 0;
}

// Only fields lying wholly within the box count, with touching edges allowed; partly covered ones
// do not. The hits replace the selection and 1 is returned, while a box without hits leaves the
// old selection untouched and returns 0.
LRESULT CVorlanView::OnSelectInRect(const RECT *rc) {
    if (!rc || !m_tmpl.pFields)
        return 0;
    const RECT R = Normalised(*rc);
    std::vector<DWORD> inside;
    for (const CField *f = m_tmpl.pFields->pNext; f && f != m_tmpl.pFields; f = f->pNext) {
        const RECT &r = f->rcField;
        if (r.left >= R.left && r.top >= R.top && r.right <= R.right && r.bottom <= R.bottom)
            inside.push_back(DWORD(f->attr.nFieldNo));
    }
    if (inside.empty())
        return 0;
    m_dwaSelection = std::move(inside);
    RefreshSelection(true);
    return 1;
}

LRESULT CVorlanView::OnCreateField(const RECT *rc) {
    if (!rc || g_wImageDpi == 0)
        return 0;
    const RECT R = Normalised(*rc);
    // Both sides must measure at least 2 mm on the image, which keeps a mere click or a slip of
    // the mouse from making a field. At 200 dpi a side of 15 pixels is about 1.9 mm and is
    // refused, 16 pixels are about 2.03 mm and pass.
    if (units::PixelsToMm(R.right - R.left, g_wImageDpi) < 2.0 || units::PixelsToMm(R.bottom - R.top, g_wImageDpi) < 2.0)
        return 0;
    if (m_tmpl.nFieldCount >= kMaxFields) {
        platform::AfxMessageBox(QStringLiteral("作成できるフィールドは999個までです"), MB_OK);
        return 0;
    }
    CField *field = create_fld(&m_tmpl.pFields);
    if (!field)
        return 0;
    ++m_tmpl.nFieldCount;
    MarkModified();
    field->rcField = R;
    field->attr.nKind = 2;
    // The new field takes the number after that of its predecessor in the list. Removal closes
    // gaps in the numbering, so this continues the run without reusing a number.
    field->attr.nFieldNo = int16_t(field->pPrev ? field->pPrev->attr.nFieldNo + 1 : 1);
    const int number = field->attr.nFieldNo;

    CViewHost *app = GetViewHost();
    const FieldAttrRec defaults = app ? app->m_defFieldAttr : FieldAttrRec{};
    m_strDefFontFace = defaults.lfFont.lfFaceName;
    m_crDefColor = defaults.crText;
    m_nDefWeight = defaults.lfFont.lfWeight;
    m_bDefItalic = defaults.lfFont.lfItalic;
    // With the setting nonzero the new field simply gets the default size. Otherwise a size is
    // derived from its box: the canvas proposes one, the default steps in when the proposal is not
    // positive, and AutoFitFontSize then adjusts it, which needs the attribute record to exist
    // already.
    if (app && app->m_env.nNewFieldFontSize != 0) {
        m_attrList.AddNewField(field, defaults.nFontSize);
    } else {
        const int initial = m_wndPictFrame.InitialFontSize(number);
        m_attrList.AddNewField(field, initial > 0 ? initial : defaults.nFontSize);
        m_wndPictFrame.AutoFitFontSize(number);
        if (FieldAttrRec *rec = m_attrList.FindField(number)) {
            // The fit may have changed nFontSize, so the LOGFONT is built again from it, in tenths
            // of a point: size 12 is passed as 120. Weight and slant are set afterwards because
            // the rebuilt font replaces the whole structure.
            rec->lfFont = MakePointLogFont(m_strDefFontFace.c_str(), rec->nFontSize * 10);
            rec->lfFont.lfWeight = m_nDefWeight;
            rec->lfFont.lfItalic = m_bDefItalic;
            rec->crText = m_crDefColor;
        }
    }
    // The panel gets the list with the new record before OnSelectField selects that field.
    SendToPane(UM_SETATTRLIST, platform::ToLParam(&m_attrList));
    return OnSelectField(number);
}

void CVorlanView::ResetRecordsToOneEmpty() {
    KeepStoreDocument same(m_records); // still the same document's records
    // AppendRecord is tried only if Open returned 0; either failure leads to the same message, and
    // the count and current record are still brought up to date below.
    if (m_records.Open() != 0 || m_records.AppendRecord() != 0)
        platform::AfxMessageBox(QStringLiteral("新規レコードが作成できません"), MB_OK | MB_ICONEXCLAMATION);
    // The count is always the store's: a failed append leaves no record.
    m_nRecordCount = m_records.GetRecordCount();
    m_nCurRecord = 0;
}

// Returns 0 with nothing changed if the selection is empty, has a duplicate or names a missing
// field, and 1 after removal. It takes no undo snapshot and does not mark the document modified;
// OnEditClear does both around the call.
int CVorlanView::RemoveSelectedFields(BOOL withRecords) {
    platform::WaitCursor wait;
    // Everything is checked before anything changes: a missing field or a
    // number given twice would otherwise stop the removal half-way, with the
    // values of the records left in the wrong fields.
    std::vector<int> numbers(m_dwaSelection.begin(), m_dwaSelection.end());
    std::sort(numbers.begin(), numbers.end());
    if (numbers.empty() || std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end())
        return 0;
    auto fields = FieldsByNumber(m_tmpl);
    for (int n : numbers)
        if (!fields.count(n) || !m_attrList.FindField(n))
            return 0;

    // From the highest number down, so that the numbers still to remove do
    // not move.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const int n = *it;
        CField *field = fields[n];
        field->pPrev->pNext = field->pNext;
        field->pNext->pPrev = field->pPrev;
        // Every field above the removed one moves down by one, keeping the numbers free of gaps.
        // Removing 2 and 5 of six fields first turns 6 into 5, then 3, 4 and 5 into 2, 3 and 4.
        // Lower numbers stay put, so the keys of the map are still right for the fields to come.
        for (CField *f = m_tmpl.pFields->pNext; f != m_tmpl.pFields; f = f->pNext)
            if (f->attr.nFieldNo > n)
                --f->attr.nFieldNo;
        --m_tmpl.nFieldCount;
        m_attrList.RemoveField(n);
        // Formulas held in the field clipboard refer to fields by number and have to follow each
        // step of the renumbering.
        if (m_fieldClip.m_bHasContent)
            m_fieldClip.RenumberFormulas(n);
        ReleaseFieldString(field->attr.pszText2);
        free_fld(field);
    }
    if (withRecords) {
        // The store gets the original numbers in one call, ascending, not the shifted ones of the
        // loop. If no field is left, the records would have no cells at all, so they are replaced
        // by a single empty one.
        if (m_tmpl.nFieldCount > 0)
            m_records.DeleteFields(numbers);
        else
            ResetRecordsToOneEmpty();
    }
    m_dwaSelection.clear();
    m_wndPictFrame.ClearSelection();
    // The panel may hold pointers into the records just freed.
    SendAttrSelection();
    return 1;
}

void CVorlanView::OnEditClear() {
    // Without focus on the canvas the command belongs to whichever widget has it, such as a text
    // box, and its "cut" slot is called by name. No field is touched then.
    if (!CanvasHasFocus()) {
        if (QWidget *focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, "cut");
        return;
    }
    if (m_dwaSelection.empty())
        return;
    const int records = m_records.GetRecordCount();
    // One filled cell in any record is enough to ask the user, so both loops stop at the first.
    // Cancel is the preselected button.
    bool hasData = false;
    for (int r = 0; r < records && !hasData; ++r)
        for (DWORD n : m_dwaSelection) {
            const auto cell = m_records.GetCell(r, int(n));
            if (cell && !cell->empty()) {
                hasData = true;
                break;
            }
        }
    if (hasData &&
        platform::AfxMessageBox(
            QStringLiteral("削除するフィールドにデータが入力してあるレコードがあります\r\n削除を実行しますか？"),
            MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    // The snapshot has to be taken while the fields still exist, and is dropped again if
    // RemoveSelectedFields refuses.
    m_undo.SetFieldsAction(UNDO_SNAPSHOT, Numbers(m_dwaSelection));
    // The smallest order index among the deleted fields decides what is selected next. Deleting
    // indexes 2 and 4 of six leaves four, and index 2 is selected; deleting 4 and 5 gives position
    // 4, which is clamped to 3, the last one.
    int position = INT_MAX;
    for (DWORD n : m_dwaSelection)
        position = std::min(position, int(m_attrList.GetOrderIndex(int32_t(n))));
    if (!RemoveSelectedFields(TRUE)) {
        m_undo.Reset();
        return;
    }
    SetSelection({});
    const int count = m_attrList.GetCount();
    if (count > 0) {
        const int32_t next = m_attrList.GetOrderField(std::clamp(position, 0, count - 1));
        SetSelection({DWORD(next)});
        SendAttrSelection();
        SendToPane(UM_SETATTRLIST, platform::ToLParam(&m_attrList));
        ShowFieldName(next);
    } else {
        SendAttrSelection();
        ShowFieldName(-1);
        // Re-entering the mode empties the undo entry; this one must stay.
        CUndoRecord kept;
        kept.CopyFrom(m_undo);
        SetMode(m_nMode, 0);
        m_undo.CopyFrom(kept);
    }
    MarkModified();
    SyncFontToolbar();
    m_wndPictFrame.Redraw();
    if (CPictView *canvas = m_wndPictFrame.Canvas())
        canvas->EnsureSelectionVisible();
}

void CVorlanView::OnEditCopy() {
    if (m_dwaSelection.empty())
        return;
    // A failed copy only marks the field clipboard as empty; the system clipboard and its mark are
    // left as they were.
    if (!m_fieldClip.CopyFields(Numbers(m_dwaSelection), m_tmpl, m_attrList, m_records, m_nCurRecord)) {
        m_fieldClip.m_bHasContent = 0;
        return;
    }
    // The copy is marked on the system clipboard instead of emptying it: the
    // user's text stays there for other programs, and a text copied later
    // anywhere replaces the mark, so that pasting then takes the text.
    QClipboard *clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    auto *data = new QMimeData;
    // setMimeData replaces the clipboard's whole content, so the old text is carried over into the
    // new object first. Formats other than text are not kept. The clipboard takes ownership of the
    // object, which is why it is not deleted here.
    if (const QMimeData *old = clipboard->mimeData(); old && old->hasText())
        data->setText(old->text());
    // A new token for each copy means that a mark left by an earlier copy, or by another running
    // instance, does not match in OnEditPaste.
    m_clipToken = QUuid::createUuid().toByteArray();
    data->setData(QString::fromLatin1(FieldsMimeType()), m_clipToken);
    clipboard->setMimeData(data);
}

// Chooses between text and copied fields. Text without our mark wins and discards the copied
// fields; an editor inside the canvas pastes it itself, while the canvas turns it into records.
// Copied fields are pasted only with the canvas itself focused, either when the mark matches or
// when the clipboard holds no text.
void CVorlanView::OnEditPaste() {
    CPictView *canvas = m_wndPictFrame.Canvas();
    QWidget *focus = QApplication::focusWidget();
    const bool canvasFocused = canvas && focus == canvas;
    const bool editorFocused = canvas && focus && focus != canvas && canvas->isAncestorOf(focus);
    if (!canvasFocused && !editorFocused)
        return;
    const QClipboard *clipboard = QApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    const bool ours = data && !m_clipToken.isEmpty() &&
                      data->data(QString::fromLatin1(FieldsMimeType())) == m_clipToken;
    const QString text = data && data->hasText() ? data->text() : QString();
    if (!ours && !text.isEmpty()) {
        if (m_fieldClip.m_bHasContent) {
            m_fieldClip.Reset();
            m_fieldClip.m_bHasContent = 0;
        }
        if (editorFocused) {
            QMetaObject::invokeMethod(focus, "paste");
            return;
        }
        const std::optional<std::string> sjis = platform::QStringToSjis(text, true);
        if (!sjis) {
            // Nothing is pasted, and the user learns which character stopped it.
            platform::AfxMessageBox(QString::fromUtf8("「%1」はShift-JISで表せない文字のため、貼り付けできません")
                                        .arg(platform::FirstUnencodableChar(text, true)),
                                    MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Taken only after the conversion succeeded, so that a refused text does not replace the
        // previous undo entry.
        m_undo.SetFieldsAction(UNDO_SNAPSHOT, Numbers(m_dwaSelection));
        PasteTextRecords(*sjis);
        m_wndPictFrame.Redraw();
        return;
    }
    if (!canvasFocused || !m_fieldClip.m_bHasContent)
        return;
    m_undo.SetFieldsAction(UNDO_SNAPSHOT, Numbers(m_dwaSelection));
    SendEditor(FE_COMMIT);
    SetSelection({});
    RECT visible{};
    canvas->GetVisibleImageRect(&visible);
    std::vector<int32_t> pasted;
    m_fieldClip.PasteFields(pasted, m_tmpl, m_attrList, m_records, m_pictInfo.nWidth, m_pictInfo.nHeight,
                            g_wImageDpi, visible, m_nCurRecord);
    SetSelection(std::vector<DWORD>(pasted.begin(), pasted.end()));
    SendAttrSelection();
    SendToPane(UM_SETATTRLIST, platform::ToLParam(&m_attrList));
    MarkModified();
    ShowFieldName(m_dwaSelection.size() == 1 ? int(m_dwaSelection.front()) : -1);
    SyncFontToolbar();
    // Pasted fields are meant to be worked on in field creation with a nonzero mode value, so the
    // mode is switched unless it is already there.
    if (m_attrList.GetCount() > 0 && !(m_nMode == MODE_FIELD_CREATE && m_nModeValue != 0)) {
        // Switching the mode empties the undo entry; the paste stays undoable.
        CUndoRecord kept;
        kept.CopyFrom(m_undo);
        SetMode(MODE_FIELD_CREATE, 1);
        m_undo.CopyFrom(kept);
    }
    m_wndPictFrame.Redraw();
}

LRESULT CVorlanView::OnAttrChanged() {
    // Field numbers run without gaps, so the field count is also the highest number. If that field
    // is selected, its face, weight, slant and colour are kept in the view's default members until
    // OnCreateField loads them again from the host's defaults.
    const int newest = m_tmpl.nFieldCount;
    if (std::find(m_dwaSelection.begin(), m_dwaSelection.end(), DWORD(newest)) != m_dwaSelection.end())
        if (const FieldAttrRec *rec = m_attrList.FindField(newest)) {
            m_strDefFontFace = rec->lfFont.lfFaceName;
            m_nDefWeight = rec->lfFont.lfWeight;
            m_bDefItalic = rec->lfFont.lfItalic;
            m_crDefColor = rec->crText;
        }
    SyncFontToolbar();
    m_wndPictFrame.Redraw();
    return 0;
}

// Copies one group of the host's default attributes into each selected record: 0 for alignment and
// layout, 1 for font and colour, 2 for the text conversion modes.
LRESULT CVorlanView::OnResetAttrGroup(int group) {
    CViewHost *app = GetViewHost();
    if (!app)
        return 0;
    const FieldAttrRec &d = app->m_defFieldAttr;
    for (DWORD n : m_dwaSelection) {
        FieldAttrRec *rec = m_attrList.FindField(int32_t(n));
        if (!rec)
            continue;
        switch (group) {
        case 0:
            rec->nAlignH = d.nAlignH;
            rec->nAlignV = d.nAlignV;
            rec->wLayout = d.wLayout;
            rec->nDigits = d.nDigits;
            rec->nLines = d.nLines;
            // The digit count is stored twice, in the record and in the template's field, and both
            // must be changed together.
            if (CField *f = FindFieldByNumber(int(n), m_tmpl))
                f->attr.nCells = int16_t(d.nDigits);
            break;
        case 1:
            rec->nFontSize = d.nFontSize;
            rec->crText = d.crText;
            rec->lfFont = d.lfFont;
            break;
        case 2:
            rec->wTrim = d.wTrim;
            rec->nYenMode = d.nYenMode;
            rec->nCommaMode = d.nCommaMode;
            rec->nKanaMode = d.nKanaMode;
            rec->nNumeralMode = d.nNumeralMode;
            rec->nWidthMode = d.nWidthMode;
            break;
        default: break;
        }
    }
    SendAttrSelection();
    MarkModified();
    m_wndPictFrame.Redraw();
    SyncFontToolbar();
    return 0;
}

void CVorlanView::OnFieldResize(UINT id) {
    if (m_dwaSelection.empty())
        return;
    m_wndPictFrame.ClearSelection();
    const LONG W = m_pictInfo.nWidth, H = m_pictInfo.nHeight;
    auto fields = FieldsByNumber(m_tmpl);
    std::vector<RECT> saved;
    for (DWORD n : m_dwaSelection) {
        CField *f = fields.count(int(n)) ? fields[int(n)] : nullptr;
        // One rectangle is saved for each selected number, an empty one for a missing field,
        // because the undo entry takes numbers and rectangles as two parallel lists.
        saved.push_back(f ? f->rcField : RECT{});
        if (!f)
            continue;
        RECT &r = f->rcField;
        if (id != ID_FIELD_ENLARGE) {
            // Shrinking takes a pixel off each side, and only while both width and height are
            // above 2 mm.
            if (units::PixelsToMm(r.right - r.left, g_wImageDpi) > 2.0 && units::PixelsToMm(r.bottom - r.top, g_wImageDpi) > 2.0)
                r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            continue;
        }
        // A box that would reach the full width or height of the image is left alone. This also
        // guarantees that pushing it back from one edge cannot drive it over the opposite one.
        if (r.right - r.left + 2 >= W || r.bottom - r.top + 2 >= H)
            continue;
        // One pixel out on every side, pushed back inside at the image's edges.
        auto grow = [](LONG &lo, LONG &hi, LONG limit) {
            --lo;
            ++hi;
            // The size still grows by two at an edge: 0..10 becomes -1..11 and is pushed to 0..12;
            // with a limit of 100, 90..100 becomes 89..101 and is pushed to 88..100.
            if (lo < 0) {
                hi -= lo;
                lo = 0;
            }
            if (hi > limit) {
                lo -= hi - limit;
                hi = limit;
            }
        };
        grow(r.left, r.right, W);
        grow(r.top, r.bottom, H);
    }
    m_undo.SetRectsAction(UNDO_RECTS, Numbers(m_dwaSelection), std::move(saved));
    SetSelection(m_dwaSelection);
    m_wndPictFrame.Redraw();
    MarkModified();
}

// Moves each selected field by one image pixel and returns 1; an empty selection or another key
// returns 0 and changes nothing. The old rectangles are saved in step with the selection, as in
// OnFieldResize, so one undo entry covers the whole move.
LRESULT CVorlanView::OnNudgeSelection(int key) {
    if (m_dwaSelection.empty())
        return 0;
    int dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT_KEY: dx = -1; break;
    case VK_UP_KEY: dy = -1; break;
    case VK_RIGHT_KEY: dx = 1; break;
    case VK_DOWN_KEY: dy = 1; break;
    default: return 0;
    }
    m_wndPictFrame.ClearSelection();
    auto fields = FieldsByNumber(m_tmpl);
    std::vector<RECT> saved;
    for (DWORD n : m_dwaSelection) {
        CField *f = fields.count(int(n)) ? fields[int(n)] : nullptr;
        saved.push_back(f ? f->rcField : RECT{});
        if (f)
            f->rcField = RECT{f->rcField.left + dx, f->rcField.top + dy, f->rcField.right + dx,
                              f->rcField.bottom + dy};
    }
    m_undo.SetRectsAction(UNDO_RECTS, Numbers(m_dwaSelection), std::move(saved));
    SetSelection(m_dwaSelection);
    m_wndPictFrame.Redraw();
    MarkModified();
    return 1;
}

void CVorlanView::OnFieldAutoCreate() {
    if (!m_wndPictFrame.HasImage())
        return;
    platform::WaitCursor wait;
    m_undo.Reset();
    if (m_wndPictFrame.IsBandShown()) {
        // The band is copied because GetBand returns a pointer to the frame's own rectangle, and
        // the band is cleared before the fields are created from it.
        const RECT band = *m_wndPictFrame.GetBand();
        m_wndPictFrame.ClearBand();
        CreateFieldsInRect(&band);
    } else {
        CreateFieldsOverImage();
    }
    m_wndPictFrame.Redraw();
}

// Field fonts, colours and field commands, and the display toggles of the
// canvas (zoom, fit, tools, sample text, printable area, attribute pane).
#include "view/form_view/vorlan_view.h"

#include "model/format/number_text.h"
#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/logfont.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "view/canvas/canvas_modes.h"
#include "view/commands/command_ids.h"
#include "view/dialogs/field_order_dlg.h"
#include "view/form_view/view_host.h"
#include "view/print/record_printer.h"
#include "view/print/record_value_request.h"
#include "widgets/controls/named_colors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Shown by OnFontAutoFit when SetFontSize reports that at least one selected field could not be
// fitted.
const char *const kMsgCannotFit = "行数または桁数を指定しているフィールドで、指定行数以上の改行が入力されているか\r\n"
                                  "指定桁数以上の文字数が入力されています\r\n"
                                  "このフィールドは、最適なフォントサイズの調整はできません";
const char *const kMsgResetNames = "全フィールドのフィールド名称をフィールド順序に合わせた名称に変更します\r\n"
                                   "この操作は取消しできません\r\n"
                                   "名称リセット機能を実行しますか？";

void MarkModified() {
    if (CViewHost *app = GetViewHost())
        app->m_bModified = TRUE;
}

// The LOGFONT of size points in face, with the old weight and slant.
void RebuildFont(FieldAttrRec &rec, const char *face) {
    const LONG weight = rec.lfFont.lfWeight;
    const BYTE italic = rec.lfFont.lfItalic;
    // Callers pass the face name stored in rec.lfFont itself, so it is copied before that
    // structure is overwritten. The size goes over in tenths of a point, 12 as 120.
    std::string name = face ? face : "";
    rec.lfFont = MakePointLogFont(name.c_str(), rec.nFontSize * 10);
    rec.lfFont.lfWeight = weight;
    rec.lfFont.lfItalic = italic;
}

} // namespace

// Returns the size the canvas finds for this text in the box, or 0 if there is no canvas or
// nothing fits. The canvas works on a copy of the record, so trying a size leaves the field's own
// attributes unchanged.
int CVorlanView::FitFontSize(const RECT &rc, const FieldAttrRec &rec, const std::string &text) const {
    const CPictView *canvas = m_wndPictFrame.Canvas();
    if (!canvas)
        return 0;
    FieldAttrRec probe = rec;
    int size = rec.nFontSize;
    return canvas->AutoFitFontSize(probe, rc, size, false, &text, -1) ? size : 0;
}

// Differs from FitFontSize in its source: no text is passed, and the record number tells the
// canvas which content to measure.
int CVorlanView::FitRecordFontSize(const RECT &rc, const FieldAttrRec &rec, int record) const {
    const CPictView *canvas = m_wndPictFrame.Canvas();
    if (!canvas)
        return 0;
    FieldAttrRec probe = rec;
    int size = rec.nFontSize;
    return canvas->AutoFitFontSize(probe, rc, size, false, nullptr, record) ? size : 0;
}

// A formula field has no text of its own: OnGetRecordValue writes the result into the request
// through the pointer, and it is then formatted with the field's decimals. For other fields a
// missing cell counts as empty text.
std::string CVorlanView::FieldTextOf(const FieldAttrRec &rec, int record) {
    std::string text;
    if (rec.pFormula) {
        RecordValueRequest request{record, rec.nFieldNo, 0.0};
        OnGetRecordValue(platform::ToLParam(&request));
        FormatDecimal(request.value, text, FormulaDecimals(rec.nDecimals));
    } else {
        text = m_records.GetCell(record, rec.nFieldNo).value_or(std::string());
    }
    return text;
}

void CVorlanView::SyncFontToolbar() {
    // Reduces the selection to one state for the toolbar. The first record found sets the values,
    // and each later one that differs turns its value into a marker: an empty face, size 5, or 2
    // for bold and italic. Size 5 cannot be mistaken for a real one, as SetFontSize accepts 6 to
    // 72. Without a selected record the size sent is -1.
    m_wToolFlags = 0;
    std::string face;
    int size = -1, bold = 0, italic = 0;
    bool first = true;
    for (DWORD number : m_dwaSelection) {
        const FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
        if (!rec)
            continue;
        // LOGFONT's face name is a fixed array, so the length is bounded by LF_FACESIZE in case no
        // terminator is found within it.
        const std::string f(rec->lfFont.lfFaceName, strnlen(rec->lfFont.lfFaceName, LF_FACESIZE));
        const int b = rec->lfFont.lfWeight == FW_BOLD ? 1 : 0;
        const int it = rec->lfFont.lfItalic ? 1 : 0;
        if (first) {
            face = f;
            size = rec->nFontSize;
            bold = b;
            italic = it;
            first = false;
            continue;
        }
        if (face != f)
            face.clear();
        if (size != rec->nFontSize)
            size = 5;
        if (bold != b)
            bold = 2;
        if (italic != it)
            italic = 2;
    }
    platform::MessageTarget *frame = FrameTarget();
    platform::SendMessage(frame, UM_SHOWFONTNAME, 0, platform::ToLParam(face.c_str()));
    platform::SendMessage(frame, UM_SHOWFONTSIZE, WPARAM(size), 0);
    platform::SendMessage(frame, UM_CHECKBOLD, WPARAM(bold), 0);
    platform::SendMessage(frame, UM_CHECKITALIC, WPARAM(italic), 0);
}

// The toolbar button's state decides, not the fields' own weight, so a mixed selection comes out
// uniform instead of each field being flipped.
void CVorlanView::OnFormatBold() {
    const bool checked = platform::SendMessage(FrameTarget(), UM_ISBOLDCHECKED) != 0;
    for (DWORD number : m_dwaSelection) {
        FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
        if (!rec)
            continue;
        rec->lfFont.lfWeight = checked ? FW_BOLD : FW_NORMAL;
        // The field whose number equals the field count is the last one made; its weight is also
        // kept as the view's default. The italic, colour and face commands follow the same rule.
        if (rec->nFieldNo == m_tmpl.nFieldCount)
            m_nDefWeight = rec->lfFont.lfWeight;
    }
    SendAttrSelection();
    MarkModified();
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnFormatItalic() {
    const bool checked = platform::SendMessage(FrameTarget(), UM_ISITALICCHECKED) != 0;
    for (DWORD number : m_dwaSelection) {
        FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
        if (!rec)
            continue;
        rec->lfFont.lfItalic = checked ? 1 : 0;
        if (rec->nFieldNo == m_tmpl.nFieldCount)
            m_bDefItalic = rec->lfFont.lfItalic;
    }
    SendAttrSelection();
    MarkModified();
    m_wndPictFrame.Redraw();
}

// Colours 32900..32915; 32916 (another colour) has none and does nothing.
void CVorlanView::OnTextColor(UINT id) {
    // The command id is turned into an index into kNamedColors, so ids below the first colour or
    // past the table's end have to be turned away before the lookup.
    if (id < ID_COLOR_BLACK || id >= ID_COLOR_BLACK + kNamedColors.size())
        return;
    const COLORREF colour = kNamedColors[id - ID_COLOR_BLACK].crColor;
    for (DWORD number : m_dwaSelection) {
        FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
        if (!rec)
            continue;
        rec->crText = colour;
        if (rec->nFieldNo == m_tmpl.nFieldCount)
            m_crDefColor = colour;
    }
    SendAttrSelection();
    MarkModified();
    m_wndPictFrame.Redraw();
}

// The open editor shows the field's new font at once, not after it closes.
void CVorlanView::ApplyEditFontInInput(const FieldAttrRec &rec) {
    if (m_nMode != MODE_INPUT)
        return;
    if (CPictView *canvas = m_wndPictFrame.Canvas())
        canvas->ApplyEditFont(&rec);
}

LRESULT CVorlanView::OnSetFontName(LPARAM faceParam) {
    m_wToolFlags = 0;
    const char *face = platform::FromLParam<const char>(faceParam);
    if (!face)
        return 0;
    // Only the face changes: RebuildFont uses the record's own size and keeps its weight and
    // slant, so a selection with different sizes stays different.
    for (DWORD number : m_dwaSelection) {
        FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
        if (!rec)
            continue;
        if (rec->nFieldNo == m_tmpl.nFieldCount)
            m_strDefFontFace = face;
        RebuildFont(*rec, face);
        ApplyEditFontInInput(*rec);
    }
    SendAttrSelection();
    MarkModified();
    m_wndPictFrame.Redraw();
    return 0;
}

LRESULT CVorlanView::OnSetFontSize(WPARAM size) {
    m_wToolFlags = 0;
    SetFontSize(int(size));
    return 0;
}

// Takes a size from 6 to 72, a step of 1 or -1, or -2 for fitting the text of all records. Returns
// 0 only if a fit failed for some field; a number outside these values returns 1. The toolbar is
// not updated here, so the grow, shrink and fit commands call SyncFontToolbar afterwards.
int CVorlanView::SetFontSize(int size) {
    const bool step = size == 1 || size == -1;
    if (!(size >= 6 && size <= 72) && !step && size != -2)
        return 1; // not a size: nothing changes and nothing is marked
    int result = 1;
    if (size != -2) {
        for (DWORD number : m_dwaSelection) {
            FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
            if (!rec)
                continue;
            // Steps are applied to each field's own size and stop at the limits: with sizes 10 and
            // 72, growing gives 11 and 72.
            if (size == 1)
                rec->nFontSize = std::min(rec->nFontSize + 1, 72);
            else if (size == -1)
                rec->nFontSize = std::max(rec->nFontSize - 1, 6);
            else
                rec->nFontSize = size;
            // nFontSize and the LOGFONT both hold the size, so one must not change without the
            // other.
            RebuildFont(*rec, rec->lfFont.lfFaceName);
            ApplyEditFontInInput(*rec);
        }
    } else {
        // Collects the smallest fitting size of one field over the records. Results of 14, 11 and
        // 20 leave 11, which suits all three; one record that cannot be fitted rules the field out
        // for good.
        struct Fit {
            FieldAttrRec *rec;
            RECT rc;
            int best = 72;
            bool unfit = false;
        };
        std::vector<Fit> fits;
        for (DWORD number : m_dwaSelection) {
            FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
            const CField *field = FindFieldByNumber(int(number), m_tmpl);
            if (rec && field)
                fits.push_back(Fit{rec, field->rcField});
        }
        // The loop moves the current record through the whole store, so the user's position is
        // kept here and put back before anything is redrawn.
        const int savedRecord = m_nCurRecord;
        for (int r = 0; r < m_nRecordCount; ++r) {
            // A formula's value is that of the current record.
            m_nCurRecord = r;
            for (Fit &fit : fits) {
                if (fit.unfit)
                    continue;
                // The canvas's fit reads the record itself: an empty field
                // is fitted to the sample character, a formula to its value.
                const int fitted = FitRecordFontSize(fit.rc, *fit.rec, r);
                if (fitted > 0)
                    fit.best = std::min(fit.best, fitted);
                else
                    fit.unfit = true;
            }
        }
        m_nCurRecord = savedRecord;
        for (Fit &fit : fits) {
            // A field that failed keeps its old size and font, while the others still get theirs;
            // the return value of 0 then makes OnFontAutoFit show the message.
            if (fit.unfit) {
                result = 0;
                continue;
            }
            fit.rec->nFontSize = fit.best;
            // The stored font follows the size it is drawn with.
            RebuildFont(*fit.rec, fit.rec->lfFont.lfFaceName);
        }
    }
    SendAttrSelection();
    MarkModified();
    m_wndPictFrame.Redraw();
    return result;
}

void CVorlanView::OnFontGrow() {
    SetFontSize(1);
    SyncFontToolbar();
}

void CVorlanView::OnFontShrink() {
    SetFontSize(-1);
    SyncFontToolbar();
}

void CVorlanView::OnFontAutoFit() {
    if (SetFontSize(-2) == 0)
        platform::AfxMessageBox(QString::fromUtf8(kMsgCannotFit));
    SyncFontToolbar();
}

void CVorlanView::OnFixErrorFields() {
    // One pass is enough: every field takes at once the smallest size that
    // fits all its records, instead of repeating whole passes until nothing
    // changes (records x records x fields).
    for (FieldAttrRec *rec : m_attrList.m_arrFields) {
        const CField *field = FindFieldByNumber(rec->nFieldNo, m_tmpl);
        if (!field)
            continue;
        // Starts from the present size and only goes down, so fields that already fit are not
        // enlarged. Empty texts and failed fits are passed over. The record is changed after all
        // its texts were measured, so each fit starts from the same size.
        int size = rec->nFontSize;
        for (int r = 0; r < m_nRecordCount; ++r) {
            // A total is checked by its value, as it is printed.
            const std::string text = FieldTextOf(*rec, r);
            if (text.empty())
                continue;
            const int fitted = FitFontSize(field->rcField, *rec, text);
            if (fitted > 0 && fitted < size)
                size = fitted;
        }
        if (size != rec->nFontSize) {
            rec->nFontSize = size;
            RebuildFont(*rec, rec->lfFont.lfFaceName);
        }
    }
    SendAttrSelection();
    m_wndPictFrame.Redraw();
    SyncFontToolbar();
    MarkModified();
}

void CVorlanView::DropFields(std::vector<int32_t> numbers, bool records) {
    // The record store is given the numbers as they were before the removal, so they are kept
    // apart from the list that is sorted and stripped of duplicates.
    std::vector<int> before(numbers.begin(), numbers.end());
    // Highest first, so the numbers still to go stay valid.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int32_t number : numbers) {
        CField *field = FindFieldByNumber(number, m_tmpl);
        if (!field)
            continue;
        ReleaseFieldString(field->attr.pszText2);
        free_fld(field);
        // Fields above the removed one move down by one, keeping the numbers without gaps. The
        // attribute list and any copied formulas are told of the same number in the same step, so
        // that all of them agree before the next removal.
        if (m_tmpl.pFields)
            for (CField *f = m_tmpl.pFields->pNext; f && f != m_tmpl.pFields; f = f->pNext)
                if (f->attr.nFieldNo > number)
                    --f->attr.nFieldNo;
        --m_tmpl.nFieldCount;
        m_attrList.RemoveField(number);
        // Formulas waiting on the field clipboard follow the renumbering.
        if (m_fieldClip.m_bHasContent)
            m_fieldClip.RenumberFormulas(number);
    }
    if (records)
        m_records.DeleteFields(before);
}

// Joins the selected fields into the one that comes first in the field order: it gets the
// rectangle around all of them and their texts one after another, and the others are dropped.
// Fewer than two selected fields do nothing.
void CVorlanView::OnFieldMerge() {
    if (m_dwaSelection.size() < 2)
        return;
    std::vector<int32_t> fields(m_dwaSelection.begin(), m_dwaSelection.end());
    // Must come before the texts are moved and the fields freed, as it is what the merge is undone
    // from.
    m_undo.SetFieldsAction(UNDO_SNAPSHOT, fields);
    // Sorted by place in the order, not by number, since this decides both which field survives
    // and in what sequence the texts are joined.
    std::sort(fields.begin(), fields.end(),
              [this](int32_t a, int32_t b) { return m_attrList.GetOrderIndex(a) < m_attrList.GetOrderIndex(b); });
    const int32_t survivor = fields.front();
    CField *kept = FindFieldByNumber(survivor, m_tmpl);
    FieldAttrRec *rec = m_attrList.FindField(survivor);
    if (!kept || !rec)
        return;
    RECT u = kept->rcField;
    std::string joined;
    for (int32_t number : fields) {
        const CField *f = FindFieldByNumber(number, m_tmpl);
        FieldAttrRec *r = m_attrList.FindField(number);
        if (f) {
            u.left = std::min(u.left, f->rcField.left);
            u.top = std::min(u.top, f->rcField.top);
            u.right = std::max(u.right, f->rcField.right);
            u.bottom = std::max(u.bottom, f->rcField.bottom);
        }
        // The survivor's own text is moved out as well and comes back as part of the joined one.
        // Each pointer is cleared after the delete, so no record is left holding freed memory.
        if (r && r->pszText) {
            joined += r->pszText;
            delete[] r->pszText;
            r->pszText = nullptr;
        }
    }
    kept->rcField = u;
    if (!joined.empty()) {
        // One char more for the terminator, which the copy includes. Array new is needed because
        // these texts are released with delete[].
        rec->pszText = new char[joined.size() + 1];
        std::copy(joined.c_str(), joined.c_str() + joined.size() + 1, rec->pszText);
        // If no size fits the joined text, the field keeps its old one; the font is rebuilt either
        // way.
        if (const int size = FitFontSize(u, *rec, joined); size > 0)
            rec->nFontSize = size;
        RebuildFont(*rec, rec->lfFont.lfFaceName);
    }
    std::vector<int32_t> others(fields.begin() + 1, fields.end());
    // Dropping lower-numbered fields shifts the survivor down, so its new number is worked out
    // beforehand. With 5 surviving and 2 and 7 dropped, one lies below it and it ends up as 4.
    const int32_t below = int32_t(std::count_if(others.begin(), others.end(), [survivor](int32_t n) { return n < survivor; }));
    DropFields(others);
    const int32_t number = survivor - below;
    SetSelection({DWORD(number)});
    SendAttrSelection();
    SendAttrList();
    ShowFieldName(number);
    MarkModified();
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnSelectAll() {
    // The open editor is told to commit before the selection changes.
    SendEditor(FE_COMMIT);
    m_undo.Reset();
    std::vector<DWORD> all;
    for (const FieldAttrRec *rec : m_attrList.m_arrFields)
        all.push_back(DWORD(rec->nFieldNo));
    SetSelection(all);
    if (m_nMode == MODE_FIELD_CREATE && m_nModeValue == 0)
        SetMode(MODE_FIELD_CREATE, 1);
    SendAttrSelection();
    SyncFontToolbar();
}

void CVorlanView::OnResetFieldNames() {
    if (platform::AfxMessageBox(QString::fromUtf8(kMsgResetNames), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Names follow the field order, not the field numbers: with the order 3, 1, 2, field 3 becomes
    // f1, field 1 becomes f2 and field 2 becomes f3. The flag makes ShowFieldName use the stored
    // name from then on.
    for (size_t p = 0; p < m_attrList.m_arrOrder.size(); ++p) {
        FieldAttrRec *rec = m_attrList.FindField(m_attrList.m_arrOrder[p]);
        if (!rec)
            continue;
        std::snprintf(rec->szName, sizeof rec->szName, "f%d", int(p + 1));
        rec->wNameFlags |= ATTR_NAME_SET;
    }
    SendAttrList();
    // Renamed fields are a change to save.
    MarkModified();
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnFieldOrder() {
    // The order is saved before the first assignment so that OnEndFieldOrder can restore it if the
    // user gives up. Assigning starts at position 0.
    m_attrList.SaveOrder();
    m_attrList.m_nOrderPos = 0;
    auto *dlg = new CFieldOrderDlg(window() != this ? window() : this);
    dlg->m_pOwner = this;
    m_pFieldOrderDlg = dlg;
    dlg->show();
    // The mode message returns the previous mode and its value packed into one number, which
    // OnEndFieldOrder takes apart to go back.
    m_nSavedMode = int(platform::SendMessage(this, UM_SETMODE, MODE_FIELD_ORDER, 0));
    dlg->raise();
}

LRESULT CVorlanView::OnAssignOrder(LPARAM field) {
    const int32_t result = m_attrList.AssignOrder(int32_t(field));
    // The dialog shows the number that comes next, counted from 1, while the result is a position
    // counted from 0: -1 shows 1, and 4 shows 6. Results below -1 leave the dialog as it is.
    if (result >= -1)
        if (auto *dlg = dynamic_cast<CFieldOrderDlg *>(m_pFieldOrderDlg.data()))
            dlg->SetStartNumber(result + 2);
    m_wndPictFrame.Redraw();
    return result;
}

LRESULT CVorlanView::OnSetOrderStart(LPARAM start) {
    // A number beyond the fields would leave positions nobody can reach.
    const int count = std::max<int>(m_attrList.GetCount(), 1);
    // The dialog counts from 1 and m_nOrderPos from 0. With five fields, 0 becomes 1 and 9 becomes
    // 5; the number really used is returned. The count is raised to at least 1 above because
    // std::clamp needs an upper bound not below the lower one.
    const int n = std::clamp(int(start), 1, count);
    m_attrList.m_nOrderPos = n - 1;
    m_wndPictFrame.Redraw();
    return n;
}

LRESULT CVorlanView::OnEndFieldOrder(WPARAM keep) {
    // The dialog is still in its own button handler: it goes once that returns.
    if (m_pFieldOrderDlg) {
        m_pFieldOrderDlg->hide();
        m_pFieldOrderDlg->deleteLater();
        m_pFieldOrderDlg = nullptr;
    }
    // Keeping the order sends the list to the panel again, since unnamed fields are shown by their
    // place in it, and marks the document. Otherwise the order saved by OnFieldOrder comes back
    // and nothing is marked.
    if (keep) {
        ShowFieldName(m_dwaSelection.size() == 1 ? int(m_dwaSelection.front()) : -1);
        SendAttrSelection();
        SendAttrList();
        MarkModified();
    } else {
        m_attrList.RestoreOrder();
    }
    // The low 16 bits are the mode and the high 16 bits its value, read as signed: 0x00010003
    // gives mode 3 with value 1, and a high half of 0xFFFF gives -1.
    platform::SendMessage(this, UM_SETMODE, WPARAM(m_nSavedMode & 0xFFFF), LPARAM(int16_t(uint32_t(m_nSavedMode) >> 16)));
    return 0;
}

void CVorlanView::OnZoomIn() {
    // Zooming in or out and fitting to the window each discard the pending undo entry before the
    // view changes.
    m_undo.Reset();
    m_wndPictFrame.ZoomIn();
}

void CVorlanView::OnZoomOut() {
    m_undo.Reset();
    m_wndPictFrame.ZoomOut();
}

void CVorlanView::OnFitWindow() {
    m_undo.Reset();
    m_wndPictFrame.FitToWindow();
}

void CVorlanView::OnZoomTool() {
    // Flips the zoom tool and always switches the scroll tool off, so the two are never on
    // together. The editor is opened again only when the tool is switched off.
    m_wToolFlags = WORD((m_wToolFlags ^ TOOL_ZOOM) & ~TOOL_SCROLL);
    if (!(m_wToolFlags & TOOL_ZOOM))
        ReopenEditor();
}

void CVorlanView::OnScrollTool() {
    if (CPictView *canvas = m_wndPictFrame.Canvas())
        canvas->setFocus(Qt::OtherFocusReason);
    // The counterpart of OnZoomTool, with the roles of the two flags exchanged; it also gives the
    // canvas the keyboard focus first.
    m_wToolFlags = WORD((m_wToolFlags ^ TOOL_SCROLL) & ~TOOL_ZOOM);
    if (!(m_wToolFlags & TOOL_SCROLL))
        ReopenEditor();
}

void CVorlanView::OnCanvasFieldEdit() { m_wndPictFrame.SetCanvasMode(CANVAS_FRAME_EDIT); }

void CVorlanView::OnSampleText() {
    // Only ever switched on here; choosing the command again does not turn it off.
    g_bSampleText = 1;
    m_wndPictFrame.Redraw();
}

void CVorlanView::OnCheckToggle() { m_bCheckToggle = !m_bCheckToggle; }

void CVorlanView::OnViewPrintableArea() {
    if (CViewHost *app = GetViewHost())
        app->m_env.bShowPrintArea = !app->m_env.bShowPrintArea;
    // The image is opened again from its file after the setting has changed; without an image only
    // the setting is flipped.
    if (m_wndPictFrame.HasImage())
        m_wndPictFrame.OpenImage(m_strImageFile, 0);
}

void CVorlanView::OnViewAttrPanel() {
    CViewHost *app = GetViewHost();
    // Enters the current mode again with the opposite of the stored panel setting as its value;
    // without a host the value is 1.
    SetMode(m_nMode, app && app->m_env.bAttrPanel ? 0 : 1);
}

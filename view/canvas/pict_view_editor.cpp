// The canvas's side of the in-place editor: opening it exactly over a field
// in the field's font at the zoom, committing its text into the record store
// with a text undo, and moving on by input order.
#include "model/attr/field_attr_rec.h"
#include "model/clipboard/undo_record.h"
#include "model/records/record_store.h"
#include "model/template/template_access.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paint/color.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "view/canvas/field_editor_codes.h"
#include "view/canvas/field_rich_edit.h"
#include "view/canvas/pict_view.h"
#include "view/canvas/vertical_field_edit.h"
#include "view/form_view/view_host.h"
#include "view/form_view/view_modes.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::SendMessage;
using platform::ToLParam;

namespace {

// Byte offset in the stored text <-> index in the editor's QString.
int BytesToChars(const QString &text, int bytes) {
    // Counts the encoded bytes character by character. An offset inside a two-byte character moves
    // on to the next one: in "aあb", byte 2 gives index 2. Offsets past the end give the text
    // length.
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (used >= bytes)
            return i;
        const std::optional<std::string> one = platform::QStringToSjis(QString(text[i]), true);
        used += one ? int(one->size()) : 2;
    }
    return int(text.size());
}

int CharsToBytes(const QString &text, int chars) {
    const QString head = text.left(chars);
    if (const std::optional<std::string> s = platform::QStringToSjis(head, true))
        return int(s->size());
    // When the whole head cannot be encoded, it is counted singly, with 2 bytes for each character
    // that fails. BytesToChars uses the same estimate, so the two stay consistent.
    int used = 0;
    for (QChar ch : head) {
        const std::optional<std::string> one = platform::QStringToSjis(QString(ch), true);
        used += one ? int(one->size()) : 2;
    }
    return used;
}

void SetModified() {
    if (CViewHost *app = GetViewHost())
        app->m_bModified = TRUE;
}

} // namespace

// The QPointer turns null if the widget is destroyed elsewhere, and the cast then yields null as
// well.
IFieldEditor *CPictView::Editor() const { return dynamic_cast<IFieldEditor *>(m_pEditor.data()); }

int CPictView::ScreenDpi() const { return m_nScreenDpiOverride > 0 ? m_nScreenDpiOverride : logicalDpiY(); }

QFont CPictView::EditorFont(const FieldAttrRec &rec) const {
    // One height rule for opening and for a later font change: the size the
    // text has on the form, at the current zoom, in twips; then screen pixels.
    const double s = m_nZoomDivisor <= 1 ? 1.0 : Scale();
    const double ratio = m_dScreenRatio > 0 ? m_dScreenRatio : 1.0;
    // Dividing by screen/image dpi cancels the screen resolution used in the next step. For size
    // 12, a 96 dpi screen, a 200 dpi image and scale 0.5 this is 240 / 0.48 * 0.5 = 250 twips,
    // then 250 * 96 / 1440 = 16.7, rounded to 17 pixels.
    const double twips = std::trunc(double(rec.nFontSize) * 20.0 / ratio * s + 0.5);
    const double pixels = twips * ScreenDpi() / 1440.0;
    FieldFontDesc desc;
    const char *face = rec.lfFont.lfFaceName;
    // strnlen bounds the read, so a face name that fills its array without a terminator is
    // handled.
    desc.face = std::string(PlainFaceName(std::string_view(face, strnlen(face, sizeof rec.lfFont.lfFaceName))));
    desc.height = -std::clamp(int(std::lround(pixels)), 1, kMaxFieldFontHeight);
    desc.weight = rec.lfFont.lfWeight == 700 ? 700 : 400;
    desc.italic = rec.lfFont.lfItalic != 0;
    return MakeFieldFont(desc);
}

// Closes whatever editor is open, then opens the next one if the code asks for it. The
// open-if-closed and reopen codes leave an open editor untouched.
LRESULT CPictView::OnEditField(int code, int f) {
    int closed = -1;
    if (IFieldEditor *editor = Editor()) {
        if (code == FE_OPEN_IF_CLOSED || code == FE_REOPEN)
            return 0;
        // Kept before CloseEditor resets m_nEditField to -1, because next and previous start from
        // this field when none is given.
        closed = m_nEditField;
        // Cancel, opening read-only and an editor that is itself read-only all close without
        // storing.
        const bool commit = code != FE_CANCEL && code != FE_OPEN_READONLY && !editor->IsReadOnly();
        if (!CloseEditor(commit))
            return 0; // the text stays in the editor for correction
    }
    if (code == FE_COMMIT || code == FE_CANCEL)
        return 0;
    if (code == FE_NEXT || code == FE_PREV) {
        if (f == -1)
            f = closed;
        f = int(SendMessage(m_hWndView, code == FE_NEXT ? UM_GETNEXTINPUTFIELD : UM_GETPREVINPUTFIELD, 0, f));
    }
    // A negative field number from the view ends the move with no editor open.
    if (f >= 0)
        OpenEditor(code, f);
    return 0;
}

bool CPictView::CloseEditor(bool commit) {
    IFieldEditor *editor = Editor();
    if (!editor)
        return true;
    QWidget *w = editor->Widget();
    const QRect where = w->geometry();
    const int field = m_nEditField;
    if (commit) {
        auto *rec = reinterpret_cast<FieldAttrRec *>(SendMessage(m_hWndView, UM_GETFIELDATTR, 0, field));
        auto *store = reinterpret_cast<CRecordStore *>(SendMessage(m_hWndView, UM_GETRECORDSTORE));
        if (rec && store) {
            const std::optional<std::string> text = platform::QStringToSjis(editor->EditText(), true);
            if (!text) {
                field_editor::CheckEncodable(editor->EditText());
                w->setFocus();
                return false;
            }
            const int record = int(SendMessage(m_hWndView, UM_GETCURRECORD));
            const std::optional<std::string> old = store->GetCell(record, field);
            auto *undo = reinterpret_cast<CUndoRecord *>(SendMessage(m_hWndView, UM_GETUNDO));
            // The entry before this edit, put back when the write fails: a
            // failed write changed nothing and must not be undoable.
            CUndoRecord before;
            if (undo)
                before.CopyFrom(*undo);
            int rc = 0;
            bool recorded = false;
            if (!text->empty()) {
                if (!old || *old != *text) {
                    SendMessage(m_hWndView, UM_RECORDUNDO, WPARAM(UNDO_TEXT), field);
                    recorded = true;
                    rc = store->SetCell(record, field, *text);
                    if (rc == 0)
                        SetModified();
                }
            } else {
                if (old && !old->empty()) {
                    SendMessage(m_hWndView, UM_RECORDUNDO, WPARAM(UNDO_TEXT), field);
                    recorded = true;
                }
                rc = store->DeleteCell(record, field);
                if (rc == 0)
                    SetModified();
                else if (rc == RSE_NO_CELL)
                    rc = 0; // a field that had no cell changes nothing
            }
            if (rc != 0) {
                if (undo && recorded)
                    undo->CopyFrom(before);
                platform::AfxMessageBox(QString::fromUtf8("入力した文字を保存できません"), MB_OK | MB_ICONEXCLAMATION);
                w->setFocus();
                return false;
            }
        }
    }
    m_pEditor = nullptr;
    m_nEditField = -1;
    // The keys come back to the canvas, not to whatever is next in the
    // focus chain when the focused editor is hidden.
    if (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // Deleted once control is back in the event loop: the close may be asked
    // from inside the editor's own handlers (its context menu's commands).
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
    update(where.adjusted(-1, -1, 1, 1));
    return true;
}

void CPictView::OpenEditor(int code, int f) {
    CTmpl *tmpl = nullptr;
    SendMessage(m_hWndView, UM_GETTEMPLATE, 0, ToLParam(&tmpl));
    const CField *field = FindFieldByNumber(f, tmpl);
    auto *rec = reinterpret_cast<FieldAttrRec *>(SendMessage(m_hWndView, UM_GETFIELDATTR, 0, f));
    if (!field || !rec)
        return;
    const bool multi = rec->wLayout & ATTR_LAYOUT_MULTILINE;
    const bool vertical = rec->wLayout & ATTR_LAYOUT_VERTICAL;

    std::string stored;
    if (auto *store = reinterpret_cast<CRecordStore *>(SendMessage(m_hWndView, UM_GETRECORDSTORE))) {
        const int record = int(SendMessage(m_hWndView, UM_GETCURRECORD));
        stored = store->GetCell(record, f).value_or(std::string());
    }
    const QString text = platform::SjisToQString(stored, true);

    const QPoint tl = ImageToCanvas(field->rcField.left, field->rcField.top) + QPoint(1, 1);
    const QPoint br = ImageToCanvas(field->rcField.right, field->rcField.bottom);
    const QRect where(tl, QSize(std::max(1, br.x() - tl.x()), std::max(1, br.y() - tl.y())));
    update(where);

    IFieldEditor *editor = nullptr;
    if (vertical)
        editor = new CVerticalFieldEdit(this, multi);
    else
        editor = new CFieldRichEdit(this, multi);
    QWidget *w = editor->Widget();
    w->setGeometry(where);
    editor->SetEnterNext(!multi);
    editor->SetOwner(this);
    editor->SetReadOnly(code == FE_OPEN_READONLY);
    editor->SetEditFont(EditorFont(*rec), ToQColor(rec->crText));
    editor->SetEditText(text);
    if (!text.isEmpty()) {
        if (m_nEditSelLength < 0) {
            editor->SetEditSelection(0, -1);
        } else {
            const int a = BytesToChars(text, m_nEditSelStart);
            const int b = BytesToChars(text, m_nEditSelStart + m_nEditSelLength);
            editor->SetEditSelection(a, b - a);
        }
        m_nEditSelLength = -1;
    }
    m_pEditor = w;
    m_nEditField = f;
    WatchEditor(w);
    w->show();
    w->setFocus(Qt::OtherFocusReason);
    if (code != FE_REOPEN)
        SendMessage(m_hWndView, UM_SELECTFIELD, 0, f);
    EnsureSelectionVisible();
}

bool CPictView::CloseEditorForRescale(EditorSpot &spot) {
    spot = EditorSpot{};
    IFieldEditor *editor = Editor();
    if (!editor)
        return true;
    spot.field = m_nEditField;
    spot.readOnly = editor->IsReadOnly();
    // Typing goes on where it was: the reopened editor gets the same caret
    // or selection, not the whole text selected.
    int start = 0, length = 0;
    GetEditSel(start, length);
    const int savedStart = m_nEditSelStart, savedLength = m_nEditSelLength;
    if (!editor->EditText().isEmpty()) {
        m_nEditSelStart = start;
        m_nEditSelLength = length;
    }
    if (!CloseEditor(!spot.readOnly)) {
        m_nEditSelStart = savedStart;
        m_nEditSelLength = savedLength;
        spot = EditorSpot{};
        return false;
    }
    return true;
}

void CPictView::ReopenEditorAfterRescale(const EditorSpot &spot) {
    if (spot.field < 0)
        return;
    OpenEditor(FE_REOPEN, spot.field);
    if (IFieldEditor *editor = Editor(); editor && spot.readOnly)
        editor->SetReadOnly(true);
}

void CPictView::WatchEditor(QWidget *editor) {
    // The editor's own children (a text edit's viewport) get the mouse first.
    editor->installEventFilter(this);
    for (QWidget *child : editor->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void CPictView::ApplyEditFont(const FieldAttrRec *rec) {
    IFieldEditor *editor = Editor();
    if (!rec || !editor || rec->nFieldNo != m_nEditField)
        return;
    // The whole text takes the font, but the caret and selection stay where
    // the user left them: typing on must not replace what was typed.
    editor->SetEditFont(EditorFont(*rec), ToQColor(rec->crText));
    editor->Widget()->setFocus();
}

void CPictView::GetEditSel(int &start, int &length) const {
    start = 0;
    length = 0;
    IFieldEditor *editor = Editor();
    if (!editor)
        return;
    int a = 0, b = 0;
    editor->GetEditSelection(a, b);
    const QString text = editor->EditText();
    b = std::min(b, int(text.size()));
    start = CharsToBytes(text, a);
    // The length is the difference of two byte offsets: selecting the middle character of "aあb"
    // gives start 1 and length 3 - 1 = 2.
    length = CharsToBytes(text, b) - start;
}

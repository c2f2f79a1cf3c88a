// Command states: whether each command is enabled (and checked) as the view
// stands now. Plain reads of the view's state, so menus and toolbars can be
// tested without showing them.
#include "view/form_view/vorlan_view.h"

#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "view/draw/units.h"
#include "view/form_view/view_host.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>

namespace {

// Must equal the limit that OnRecordNew tests. With a higher value here the command would look
// enabled and then be refused with a message.
constexpr int kMaxRecords = 300;

CommandState Enabled(bool enabled, bool checked = false) { return CommandState{enabled, checked}; }

// Gives null when there is no host, so callers must test the pointer before reading a setting.
const EnvSettings *Env() {
    CViewHost *app = GetViewHost();
    return app ? &app->m_env : nullptr;
}

// A field with a picture, a figure or a formula can be neither merged nor split; both rules below
// ask this one question.
bool HasImageOrFigureOrFormula(const FieldAttrRec &rec) {
    return (rec.wImageFlags & (ATTR_IMAGE_BITMAP | ATTR_IMAGE_FIGURE)) || rec.pFormula;
}


} // namespace

// Import needs at least one field that takes input; a form made only of other fields leaves it
// disabled.
CommandState CVorlanView::OnUpdateImport() const {
    return Enabled(m_attrList.GetInputFieldCount() > 0 && !m_nBusy);
}

CommandState CVorlanView::OnUpdateTextInput() const {
    const std::vector<int32_t> numbers(m_dwaSelection.begin(), m_dwaSelection.end());
    // One input field among the selected ones is enough, as a negative answer means there is none.
    // The check mark depends on the mode alone, so the item can be checked while it is disabled.
    return Enabled(m_wndPictFrame.HasImage() && m_attrList.GetFirstInputFieldOf(numbers) >= 0 && !m_nBusy,
                   m_nMode == MODE_INPUT);
}

CommandState CVorlanView::OnUpdateFieldCreate() const {
    return Enabled(m_wndPictFrame.HasImage() && !m_nBusy, m_nMode == MODE_FIELD_CREATE);
}

CommandState CVorlanView::OnUpdateZoomTool() const {
    // The flag test yields a bit mask, and its conversion to bool makes any nonzero value count as
    // checked. Zooming and scrolling change no fields, and these rules do not look at the busy
    // state.
    return Enabled(m_wndPictFrame.HasImage(), m_wToolFlags & TOOL_ZOOM);
}

CommandState CVorlanView::OnUpdateFitWindow() const { return Enabled(m_wndPictFrame.HasImage()); }

CommandState CVorlanView::OnUpdateScrollTool() const {
    return Enabled(m_wndPictFrame.HasImage(), m_wToolFlags & TOOL_SCROLL);
}

CommandState CVorlanView::OnUpdateFieldResize() const {
    return Enabled(m_nMode == MODE_FIELD_CREATE && !m_dwaSelection.empty() && !m_nBusy);
}

// One selected field with room to grow enables the command for the whole selection.
CommandState CVorlanView::OnUpdateFieldGrow() const {
    if (m_nBusy)
        return Enabled(false);
    const LONG width = m_pictInfo.nWidth, height = m_pictInfo.nHeight;
    for (DWORD number : m_dwaSelection) {
        const CField *f = FindFieldByNumber(int(number), m_tmpl);
        // The 2 added pixels and the strict comparison keep the grown field smaller than the image
        // in both directions. In an image 102 wide, a field of 99 passes with 101, while one of
        // 100 gives 102 and does not.
        if (f && f->rcField.right - f->rcField.left + 2 < width && f->rcField.bottom - f->rcField.top + 2 < height)
            return Enabled(true);
    }
    return Enabled(false);
}

// The counterpart of OnUpdateFieldGrow, but measured in millimetres so that the limit does not
// depend on the image's resolution.
CommandState CVorlanView::OnUpdateFieldShrink() const {
    if (m_nBusy)
        return Enabled(false);
    for (DWORD number : m_dwaSelection) {
        const CField *f = FindFieldByNumber(int(number), m_tmpl);
        // Both sides of the same field must be over 2 mm. At 200 dpi, 16 pixels are about 2.03 mm
        // and pass, while 15 are about 1.9 mm and do not.
        if (f && units::PixelsToMm(f->rcField.right - f->rcField.left, g_wImageDpi) > 2.0 &&
            units::PixelsToMm(f->rcField.bottom - f->rcField.top, g_wImageDpi) > 2.0)
            return Enabled(true);
    }
    return Enabled(false);
}

// Aligning compares fields with each other, so a single selected field has nothing to align to.
CommandState CVorlanView::OnUpdateFieldAlign() const {
    return Enabled(m_nMode == MODE_FIELD_CREATE && m_dwaSelection.size() >= 2 && !m_nBusy);
}

CommandState CVorlanView::OnUpdateFieldFont() const { return Enabled(!m_dwaSelection.empty() && !m_nBusy); }

CommandState CVorlanView::OnUpdateNeedImage() const { return Enabled(m_wndPictFrame.HasImage() && !m_nBusy); }

CommandState CVorlanView::OnUpdateImageEdit() const {
    return Enabled(m_nMode == MODE_FIELD_CREATE && m_wndPictFrame.HasImage() && !m_nBusy);
}

CommandState CVorlanView::OnUpdateNeedFields() const { return Enabled(m_attrList.GetCount() > 0 && !m_nBusy); }

// Asks for exactly one field, the same condition under which OnCopyAttr does its work.
CommandState CVorlanView::OnUpdateCopyAttr() const {
    return Enabled(m_nMode == MODE_FIELD_CREATE && m_dwaSelection.size() == 1 && !m_nBusy);
}

CommandState CVorlanView::OnUpdatePasteAttr() const {
    // m_bAttrClipValid is set by the first successful copy, so paste stays disabled until then.
    return Enabled(m_nMode == MODE_FIELD_CREATE && !m_dwaSelection.empty() && m_bAttrClipValid && !m_nBusy);
}

CommandState CVorlanView::OnUpdateEditUndo() const { return Enabled(m_undo.GetType() != UNDO_NONE && !m_nBusy); }

// The canvas must have the keyboard focus, so that the copy command is not offered for fields
// while the user works in another widget.
CommandState CVorlanView::OnUpdateEditCopy() const {
    const CPictView *canvas = m_wndPictFrame.Canvas();
    return Enabled(canvas && canvas->hasFocus() && !m_dwaSelection.empty() && !m_nBusy);
}

// Paste depends on the system clipboard. A state rule may not change
// anything, so where the paste command would first empty the field
// clipboard (text waiting on the system clipboard) the rule only reads; and
// where the original leaves the item as it was (busy with fields) the item
// is disabled, which is what the busy state disables everywhere else.
CommandState CVorlanView::OnUpdateEditPaste() const {
    const CPictView *canvas = m_wndPictFrame.Canvas();
    // The order of the tests below matters: focus first, then the form without fields, then the
    // busy state, and the system clipboard last.
    if (!canvas || !canvas->hasFocus())
        return Enabled(false);
    // Without fields there is no place for a text, so only copied fields count and the system
    // clipboard is not consulted.
    if (m_attrList.GetCount() == 0)
        return Enabled(m_fieldClip.m_bHasContent != 0);
    if (m_nBusy)
        return Enabled(false);
    // Both the clipboard and its data may be null, so each is tested before use. A text that is
    // present but empty does not count as something to paste.
    const QMimeData *data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    const bool text = data && data->hasText() && !data->text().isEmpty();
    return Enabled(text || m_fieldClip.m_bHasContent != 0);
}

CommandState CVorlanView::OnUpdateFieldOrder() const {
    return Enabled(m_nMode == MODE_FIELD_CREATE && m_attrList.GetCount() > 0 && !m_nBusy);
}

CommandState CVorlanView::OnUpdateAttrPanel() const {
    const EnvSettings *env = Env();
    // The check mark shows the saved setting for the panel, not whether it can be opened now.
    // Without a host it is unchecked.
    return Enabled(m_nMode == MODE_FIELD_CREATE && !m_nBusy && !m_dwaSelection.empty(), env && env->bAttrPanel);
}

CommandState CVorlanView::OnUpdateFontStyle() const { return Enabled(!m_dwaSelection.empty() && !m_nBusy); }

CommandState CVorlanView::OnUpdateNotBusy() const { return Enabled(!m_nBusy); }

CommandState CVorlanView::OnUpdateFileSave() const {
    // A store opened read-only cannot be saved, so it disables the command even when there are
    // fields.
    return Enabled(m_attrList.GetCount() > 0 && !m_nBusy && !m_records.m_bReadOnly);
}

CommandState CVorlanView::OnUpdateRecordNew() const {
    // Enabled for 1 to 299 records: at 300 the limit is reached, and at 0 there is no record list
    // to extend.
    return Enabled(m_nRecordCount > 0 && m_nRecordCount < kMaxRecords && m_attrList.GetCount() > 0 && !m_nBusy);
}

// Mirrors the lower bound in OnRecordPrev, so the button goes grey on the first record.
CommandState CVorlanView::OnUpdateRecordPrev() const { return Enabled(m_nRecordCount >= 2 && m_nCurRecord > 0); }

CommandState CVorlanView::OnUpdateRecordNext() const {
    // The upper bound is the last index: with 3 records the command is enabled at 0 and 1 and
    // disabled at 2.
    return Enabled(m_nRecordCount >= 2 && m_nCurRecord < m_nRecordCount - 1);
}

// A single field with a picture, figure or formula blocks the whole merge. A selected number
// without a record is passed over and does not block it.
CommandState CVorlanView::OnUpdateFieldMerge() const {
    if (m_nMode != MODE_FIELD_CREATE || m_dwaSelection.size() < 2)
        return Enabled(false);
    for (DWORD number : m_dwaSelection) {
        const FieldAttrRec *rec = m_attrList.FindField(int32_t(number));
        if (rec && HasImageOrFigureOrFormula(*rec))
            return Enabled(false);
    }
    return Enabled(true);
}

CommandState CVorlanView::OnUpdateFieldSplit() const {
    // Splitting works on one field only, so any other number of selected fields disables it before
    // the record is looked up.
    if (m_nMode != MODE_FIELD_CREATE || m_dwaSelection.size() != 1 || m_nBusy)
        return Enabled(false);
    const FieldAttrRec *rec = m_attrList.FindField(int32_t(m_dwaSelection.front()));
    // The null test comes first and short-circuits, so a number without a record gives a disabled
    // command and is never dereferenced.
    return Enabled(rec && !HasImageOrFigureOrFormula(*rec));
}

CommandState CVorlanView::OnUpdateCheckToggle() const { return Enabled(true, m_bCheckToggle != 0); }

// The single entry for menus and toolbars: it maps a rule to its method and changes nothing. A new
// rule needs both an enumerator and a case here.
CommandState CVorlanView::UpdateState(ViewStateRule rule) const {
    switch (rule) {
    case ViewStateRule::Import: return OnUpdateImport();
    case ViewStateRule::TextInput: return OnUpdateTextInput();
    case ViewStateRule::FieldCreate: return OnUpdateFieldCreate();
    case ViewStateRule::ZoomTool: return OnUpdateZoomTool();
    case ViewStateRule::FitWindow: return OnUpdateFitWindow();
    case ViewStateRule::ScrollTool: return OnUpdateScrollTool();
    case ViewStateRule::FieldResize: return OnUpdateFieldResize();
    case ViewStateRule::FieldGrow: return OnUpdateFieldGrow();
    case ViewStateRule::FieldShrink: return OnUpdateFieldShrink();
    case ViewStateRule::FieldAlign: return OnUpdateFieldAlign();
    case ViewStateRule::FieldFont: return OnUpdateFieldFont();
    case ViewStateRule::NeedImage: return OnUpdateNeedImage();
    case ViewStateRule::ImageEdit: return OnUpdateImageEdit();
    case ViewStateRule::NeedFields: return OnUpdateNeedFields();
    case ViewStateRule::CopyAttr: return OnUpdateCopyAttr();
    case ViewStateRule::PasteAttr: return OnUpdatePasteAttr();
    case ViewStateRule::EditUndo: return OnUpdateEditUndo();
    case ViewStateRule::EditCopy: return OnUpdateEditCopy();
    case ViewStateRule::EditPaste: return OnUpdateEditPaste();
    case ViewStateRule::FieldOrder: return OnUpdateFieldOrder();
    case ViewStateRule::AttrPanel: return OnUpdateAttrPanel();
    case ViewStateRule::FontStyle: return OnUpdateFontStyle();
    case ViewStateRule::NotBusy: return OnUpdateNotBusy();
    case ViewStateRule::FileSave: return OnUpdateFileSave();
    case ViewStateRule::RecordNew: return OnUpdateRecordNew();
    case ViewStateRule::RecordPrev: return OnUpdateRecordPrev();
    case ViewStateRule::RecordNext: return OnUpdateRecordNext();
    case ViewStateRule::FieldMerge: return OnUpdateFieldMerge();
    case ViewStateRule::FieldSplit: return OnUpdateFieldSplit();
    case ViewStateRule::CheckToggle: return OnUpdateCheckToggle();
    }
    // Reached only by a value with no case above; the command is then disabled. As the switch has
    // no default, compilers can warn about a forgotten enumerator.
    return Enabled(false);
}

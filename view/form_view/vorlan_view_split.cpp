// Splitting a field with dividers.
#include "view/form_view/vorlan_view.h"

#include "model/template/template_access.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "view/dialogs/guide_line_dlg.h"
#include "view/form_view/view_host.h"

#include <QGuiApplication>

#include <algorithm>
#include <set>

namespace {
// Shown when a split would take the form past 999 fields; nothing has been changed at that point.
const char *const kMsgTooMany = "作成できるフィールドは999個までです";
const char *const kMsgDataKept = "フィールドのデータは、分割された１番目のフィールドに保持されます";

// The divider positions strictly inside (low, high), once each: a divider
// on an edge or a second one at the same place would make an empty piece.
std::vector<LONG> Inner(const std::vector<LONG> &dividers, LONG low, LONG high) {
    // The set sorts and removes repeats in one step: for the range 0 to 100, dividers 50, 0, 30,
    // 50 and 100 leave 30 and 50. SplitFieldAlong relies on the ascending order when it pairs
    // neighbouring edges.
    std::set<LONG> kept;
    for (LONG d : dividers)
        if (d > low && d < high)
            kept.insert(d);
    return {kept.begin(), kept.end()};
}
} // namespace

void CVorlanView::OnFieldSplit() {
    // A non-null pointer means that a split is already under way, so a second command does not
    // open a second dialog.
    if (m_pSplitDlg)
        return;
    SetMode(MODE_SPLIT, 0);
    auto *dlg = new CGuideLineDlg(this);
    dlg->setWindowFlag(Qt::Window);
    dlg->m_hWndNotify = this;
    m_pSplitDlg = dlg;
    dlg->show();
    m_wndPictFrame.SetDividerMode(1, 0);
    // The busy state is set after SetMode and stays until OnEndSplit clears it. Until then the
    // command rules that test m_nBusy keep their commands disabled.
    m_nBusy = BUSY_SPLIT;
}

LRESULT CVorlanView::OnSetGuideMode(WPARAM subMode) {
    m_wndPictFrame.SetDividerMode(1, int(subMode));
    m_nBusy = BUSY_SPLIT;
    return 0;
}

// Ends the split whether it was confirmed or given up; a zero argument skips the cutting but still
// closes the dialog and returns to field creation.
LRESULT CVorlanView::OnEndSplit(WPARAM split) {
    if (m_pSplitDlg) {
        m_pSplitDlg->hide();
        // The dialog is hidden at once but destroyed later by Qt's event loop, so it still exists
        // if this call came from one of its own handlers.
        m_pSplitDlg->deleteLater();
        m_pSplitDlg = nullptr;
    }
    m_nBusy = BUSY_NONE;
    if (split && !m_dwaSelection.empty()) {
        // The canvas's cells give its dividers back: the cells' inner right
        // and bottom edges.
        std::vector<RECT> cells;
        m_wndPictFrame.GetDividerCells(&cells);
        std::vector<LONG> v, h;
        // Each cell adds its right and bottom edge, so outer edges and repeats are in the lists
        // too. Inner drops them: a 2 by 2 grid over 0 to 100 cut at 40 gives 40, 100, 40, 100, and
        // only 40 is kept.
        for (const RECT &c : cells) {
            v.push_back(c.right);
            h.push_back(c.bottom);
        }
        SplitFieldAlong(v, h);
    }
    m_wndPictFrame.SetDividerMode(0, 0);
    CUndoRecord kept;
    // The undo record is set aside across SetMode and put back, so the split can still be undone
    // whatever the mode change does to it.
    kept.CopyFrom(m_undo);
    SetMode(MODE_FIELD_CREATE, 1);
    m_undo.CopyFrom(kept);
    return 0;
}

// Cuts the first selected field into a grid of cells. The original field shrinks to the top left
// cell and keeps its number, and so its texts; the other cells become new fields. Returns 1 after
// a split and 0 when nothing was done.
int CVorlanView::SplitFieldAlong(const std::vector<LONG> &vDividers, const std::vector<LONG> &hDividers) {
    if (m_dwaSelection.empty())
        return 0;
    const int32_t number = int32_t(m_dwaSelection.front());
    CField *field = FindFieldByNumber(number, m_tmpl);
    FieldAttrRec *rec = m_attrList.FindField(number);
    if (!field || !rec)
        return 0;
    // A copy is needed because the first pass of the loop overwrites the field's own rectangle.
    const RECT f = field->rcField;
    const std::vector<LONG> v = Inner(vDividers, f.left, f.right);
    const std::vector<LONG> h = Inner(hDividers, f.top, f.bottom);
    const int cols = int(v.size()) + 1;
    const int rows = int(h.size()) + 1;
    // One cell reuses the existing field, so only cols * rows - 1 fields are added. A 2 by 3 split
    // on 994 fields gives 999 and passes; on 995 it gives 1000 and is refused.
    if (m_attrList.GetCount() + cols * rows - 1 > 999) {
        platform::AfxMessageBox(QString::fromUtf8(kMsgTooMany));
        return 0;
    }
    // One cell means that no divider lay inside the field. Leaving here keeps the existing undo
    // record and the modified mark as they were.
    if (cols * rows == 1)
        return 0;

    platform::WaitCursor wait;
    m_undo.SetFieldsAction(UNDO_SNAPSHOT, std::vector<int32_t>(m_dwaSelection.begin(), m_dwaSelection.end()));
    CViewHost *app = GetViewHost();
    if (app)
        app->m_bModified = TRUE;
    // The attributes are copied by value, as the list grows in the loop below. The copy must not
    // share the owned text and formula, so both pointers are cleared and no piece inherits them.
    FieldAttrRec source = *rec;
    source.pszText = nullptr;
    source.pFormula = nullptr;
    // Only informs the user, and only looks at the current record.
    if (std::optional<std::string> text = m_records.GetCell(m_nCurRecord, number); text && !text->empty())
        platform::AfxMessageBox(QString::fromUtf8(kMsgDataKept));
    const int32_t group = m_attrList.NextSplitGroup();

    // The outer edges are added around the sorted dividers, giving one more edge than there are
    // cells. A field from 0 to 90 cut at 30 and 60 gives 0, 30, 60, 90, and column j spans xs[j]
    // to xs[j + 1].
    std::vector<LONG> xs{f.left};
    xs.insert(xs.end(), v.begin(), v.end());
    xs.push_back(f.right);
    std::vector<LONG> ys{f.top};
    ys.insert(ys.end(), h.begin(), h.end());
    ys.push_back(f.bottom);

    std::vector<DWORD> selection{DWORD(number)};
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const RECT cell{xs[size_t(j)], ys[size_t(i)], xs[size_t(j) + 1], ys[size_t(i) + 1]};
            if (i == 0 && j == 0) {
                field->rcField = cell;
                continue;
            }
            CField *piece = create_fld(&m_tmpl.pFields);
            if (!piece)
                break;
            piece->rcField = cell;
            piece->attr.nKind = 2;
            // The template's counter is raised first and its new value becomes the piece's number,
            // so it must go up once for each created field.
            piece->attr.nFieldNo = int16_t(++m_tmpl.nFieldCount);
            // The source's size is the fallback. A nonzero environment setting selects the default
            // attributes' size instead, and otherwise the canvas, if there is one, is asked.
            int size = source.nFontSize;
            if (app && app->m_env.nNewFieldFontSize != 0) {
                size = app->m_defFieldAttr.nFontSize;
            } else if (const CPictView *canvas = m_wndPictFrame.Canvas()) {
                // Each piece is sized by its own cell, as a new field is.
                canvas->InitialFontSize(cell, size, source.lfFont.lfFaceName, source.lfFont.lfWeight,
                                        source.lfFont.lfItalic != 0);
            }
            m_attrList.AddField(piece, source.lfFont.lfFaceName, source.crText, source.lfFont.lfWeight,
                                source.lfFont.lfItalic, size, 2, group, j, i);
            // AddField sets the font, colour and place in the group; the remaining attributes are
            // copied by hand here. A new attribute that pieces should inherit has to be added to
            // this list.
            if (FieldAttrRec *r = m_attrList.FindField(piece->attr.nFieldNo)) {
                r->nAlignH = source.nAlignH;
                r->nAlignV = source.nAlignV;
                r->wLayout = source.wLayout;
                r->nDigits = source.nDigits;
                r->nLines = source.nLines;
                r->wTrim = source.wTrim;
                r->nYenMode = source.nYenMode;
                r->nCommaMode = source.nCommaMode;
                r->nKanaMode = source.nKanaMode;
                r->nNumeralMode = source.nNumeralMode;
                r->nWidthMode = source.nWidthMode;
                r->nShape = source.nShape;
                r->nLineWidth = source.nLineWidth;
                r->crShape = source.crShape;
                r->wImageFlags = source.wImageFlags;
                std::copy(std::begin(source.szImagePath), std::end(source.szImagePath), r->szImagePath);
            }
            selection.push_back(DWORD(piece->attr.nFieldNo));
        }
    }
    SetSelection(selection);
    SendAttrSelection();
    SendAttrList();
    ShowFieldName(-1);
    m_wndPictFrame.Redraw();
    if (app)
        app->m_bModified = TRUE;
    return 1;
}

// The return value says whether the message belongs here, and result carries the answer. For an
// unknown message result is left as it was, so the caller can go on to other handlers.
bool CVorlanView::OnFieldMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (msg) {
    case UM_SETFONTNAME: result = OnSetFontName(lParam); return true;
    case UM_SETFONTSIZE: result = OnSetFontSize(wParam); return true;
    case UM_ASSIGNORDER: result = OnAssignOrder(lParam); return true;
    case UM_ISORDERASSIGNED: result = m_attrList.IsOrderAssigned(int32_t(lParam)) ? 1 : 0; return true;
    case UM_SETORDERSTART: result = OnSetOrderStart(lParam); return true;
    case UM_ENDFIELDORDER: result = OnEndFieldOrder(wParam); return true;
    case UM_SETGUIDEMODE: result = OnSetGuideMode(wParam); return true;
    case UM_ENDSPLIT: result = OnEndSplit(wParam); return true;
    case UM_SCANNEDIMAGE: result = OnScannedImage(wParam, lParam); return true;
    default: return false;
    }
}

// The view modes: what each does to the canvas, the busy state, the
// attribute pane, the selection and the undo entry, and the save and
// restore of a mode around modeless tasks.
#include "view/form_view/vorlan_view.h"

#include "view/canvas/canvas_modes.h"
#include "view/form_view/view_host.h"

#include <algorithm>
#include <climits>

namespace {

// A mode without a case passes through unchanged, so its number must already be the canvas's
// number for the same state. MODE_SPLIT also lands here, but SetMode never hands that result to
// the canvas.
int CanvasModeOf(int mode) {
    switch (mode) {
    case MODE_INPUT: return CANVAS_INPUT;
    case MODE_FIELD_CREATE: return CANVAS_FIELD_EDIT;
    case MODE_IMPORT_PREVIEW: return CANVAS_IMPORT_PREVIEW;
    case MODE_FIELD_ORDER: return CANVAS_FIELD_ORDER;
    case MODE_FIND: return CANVAS_FIND;
    case MODE_SKEW: return CANVAS_SKEW_LINE;
    case MODE_PRINT_SCALE: return CANVAS_PRINT_SCALE;
    default: return mode; // MODE_FRAME_EDIT: the canvas's field edit (2)
    }
}

// Called only for the five modes that share one branch in SetMode, so the default stands for
// MODE_SPLIT. Another mode added to that branch needs its own case here, or it reports a split.
int BusyOf(int mode) {
    switch (mode) {
    case MODE_IMPORT_PREVIEW: return BUSY_IMPORT_PREVIEW;
    case MODE_FIELD_ORDER: return BUSY_FIELD_ORDER;
    case MODE_SKEW: return BUSY_SKEW;
    case MODE_PRINT_SCALE: return BUSY_PRINT_SCALE;
    default: return BUSY_SPLIT;
    }
}

} // namespace

// The switch runs while m_nMode still holds the old mode; the new one is stored afterwards, then
// the layout and the canvas follow. Whether the undo entry survives depends on the mode being
// left, not the one entered: going from input to find drops it, going from find to input keeps it.
void CVorlanView::SetMode(int mode, int value) {
    m_wToolFlags = 0;
    const int oldMode = m_nMode;
    IAttrPaneHost *pane = PaneHost();
    IViewFrame *frame = Frame();
    CPictView *canvas = m_wndPictFrame.Canvas();
    const bool fields = m_attrList.GetCount() > 0;
    const int canvasMode = CanvasModeOf(mode);

    switch (mode) {
    case MODE_INPUT: {
        if (frame)
            frame->EnableCloseItem(true);
        if (canvas) {
            // Coming back from a search, the last hit becomes the editor's selection.
            canvas->m_nEditSelStart = oldMode == MODE_FIND ? m_nHitStart : 0;
            canvas->m_nEditSelLength = oldMode == MODE_FIND ? m_nHitLength : -1;
        }
        m_nBusy = BUSY_NONE;
        if (pane)
            pane->HideAttrPane(0, 1);
        m_nModeValue = 0;
        // Input works on one field at most: a multiple selection shrinks to the field the list
        // picks, and a negative answer empties it.
        std::vector<int32_t> numbers(m_dwaSelection.begin(), m_dwaSelection.end());
        const int32_t first = m_attrList.GetFirstInputFieldOf(numbers);
        SetSelection(first >= 0 ? std::vector<DWORD>{DWORD(first)} : std::vector<DWORD>{});
        break;
    }
    case MODE_FIELD_CREATE:
        if (frame)
            frame->EnableCloseItem(true);
        m_nBusy = BUSY_NONE;
        // A nonzero value counts only when there are fields; with an empty list, value 1 ends up
        // as 0 with the pane hidden.
        if (value != 0 && fields) {
            if (pane)
                pane->ShowAttrPane(1, 1);
            m_nModeValue = value;
        } else {
            if (pane)
                pane->HideAttrPane(fields ? 1 : 0, 0);
            m_nModeValue = 0;
        }
        break;
    case MODE_IMPORT_PREVIEW:
    case MODE_SKEW:
    case MODE_PRINT_SCALE:
    case MODE_FIELD_ORDER:
    case MODE_SPLIT:
        if (mode == MODE_FIELD_ORDER || mode == MODE_SKEW || mode == MODE_PRINT_SCALE)
            SendEditor(FE_COMMIT);
        if (frame)
            frame->EnableCloseItem(false);
        if (pane)
            pane->HideAttrPane(0, 1);
        m_nBusy = BusyOf(mode);
        m_nModeValue = 0;
        break;
    case MODE_FIND:
        if (frame)
            frame->EnableCloseItem(false);
        m_nBusy = BUSY_FIND;
        // Must come before m_dwaSelection or the editor changes, as the search start is taken from
        // both.
        InitFindState(oldMode);
        break;
    default:
        // MODE_FRAME_EDIT: busy state, pane and mode value stay.
        break;
    }

    m_nMode = mode;
    m_wndPictFrame.setGeometry(0, 0, width(), height());
    m_wndPictFrame.RecalcLayout();
    if (mode != MODE_SPLIT)
        m_wndPictFrame.SetCanvasMode(canvasMode);
    if ((mode == MODE_INPUT || mode == MODE_FIELD_CREATE) && canvas)
        canvas->EnsureSelectionVisible();
    // Replacements and an import stay undoable after their dialogs close.
    if (oldMode != MODE_FIND && oldMode != MODE_IMPORT_PREVIEW)
        m_undo.Reset();
}

// The search starts in the selected field that comes first in field order, not the one selected
// first. With fields 7 and 3 at positions 4 and 1, field 3 wins.
void CVorlanView::InitFindState(int oldMode) {
    int field = -1;
    int bestPos = INT_MAX;
    for (DWORD number : m_dwaSelection) {
        const int32_t pos = m_attrList.GetOrderIndex(int32_t(number));
        if (pos >= 0 && pos < bestPos) {
            bestPos = pos;
            field = int(number);
        }
    }
    // Nothing selected, or nothing selected has a place in the order: start at the first field in
    // order.
    if (field < 0)
        field = m_attrList.GetOrderField(0);
    m_nFindField = field;
    m_nFindRecord = m_nCurRecord;
    CPictView *canvas = m_wndPictFrame.Canvas();
    if (oldMode == MODE_INPUT && canvas) {
        // What the user selected in the editor is the current hit: the
        // search starts after it and a replace replaces it first. The editor
        // reopens read-only on the search field with that hit selected.
        canvas->GetEditSel(m_nHitStart, m_nHitLength);
        SendEditor(FE_COMMIT);
        canvas->m_nEditSelStart = m_nHitStart;
        canvas->m_nEditSelLength = m_nHitLength;
        SendEditor(FE_OPEN_READONLY, field);
    } else {
        m_nHitStart = 0;
        m_nHitLength = 0;
    }
    m_nFindStartRecord = m_nFindRecord;
    m_nFindStartField = m_nFindField;
    // The position just past the hit: start 5 and length 3 give 8, no hit gives 0.
    m_nFindStartPos = m_nHitStart + m_nHitLength;
    m_bFindWrapped = 0;
}

LRESULT CVorlanView::OnSetModeMsg(WPARAM mode, LPARAM value) {
    const int oldMode = m_nMode;
    const int oldValue = m_nModeValue;
    // A value of -1 keeps the current mode value, though modes that clear it still do so.
    SetMode(int(mode), value == -1 ? oldValue : int(value));
    // The previous state, mode in the low word and value in the high word: mode 2 with value 3
    // returns 0x00030002.
    return LRESULT(uint32_t(oldMode & 0xFFFF) | (uint32_t(oldValue) << 16));
}

// The command dispatcher: every forwarded command runs inside the same
// prologue (tools off, focus to the canvas, the open editor committed, the
// undo entry emptied) and, in text-input mode, the same epilogue (the editor
// reopened), around the view's handler of the id.
#include "view/form_view/vorlan_view.h"

#include "view/canvas/canvas_modes.h"
#include "view/commands/command_ids.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace {

bool IsToolCommand(UINT id) { return id == ID_TOOL_ZOOM || id == ID_TOOL_SCROLL; }

bool IsEditCommand(UINT id) { return id >= 57632 && id <= 57644; }

// Commands that keep the open editor and the undo entry until their own
// handlers act on them.
bool KeepsEditorAndUndo(UINT id) {
    return id == ID_VIEW_ZOOM_IN || id == ID_VIEW_ZOOM_OUT || IsToolCommand(id) || id == ID_UNDO_BUTTON ||
           id == ID_EDIT_PASTE;
}

} // namespace

int CVorlanView::ExecuteCommand(UINT id) {
    if (!IsToolCommand(id)) {
        m_wToolFlags = 0;
        // Paint what the tool change left invalid before the command runs.
        if (QWidget *top = window())
            QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
    }

    // The window that had the focus may be destroyed by the command itself
    // (committing the editor destroys it): it is held weakly and given the
    // focus back only while it still exists.
    QPointer<QWidget> previousFocus;
    if (id == ID_FILE_PRINT_PREVIEW) {
        SendEditor(FE_COMMIT);
        m_undo.Reset();
    } else {
        if (!IsEditCommand(id)) {
            previousFocus = QApplication::focusWidget();
            if (CPictView *canvas = m_wndPictFrame.Canvas())
                canvas->setFocus(Qt::OtherFocusReason);
        }
        if (!KeepsEditorAndUndo(id)) {
            SendEditor(FE_COMMIT);
            m_undo.Reset();
        }
    }

    if (id >= ID_COLOR_BLACK && id <= ID_COLOR_OTHER) {
        OnTextColor(id);
    } else {
        switch (id) {
        case ID_FILE_SAVE_IMAGE: OnFileSaveImage(); break;
        case ID_FILE_OPEN_DOCUMENT: OnFileOpen(); break;
        case ID_FILE_SAVE_DOCUMENT: OnFileSave(); break;
        case ID_FILE_OPEN_TEMPLATE: OnFileOpenTemplate(); break;
        case ID_FILE_SAVE_TEMPLATE: OnFileSaveTemplate(); break;
        case ID_FILE_IMPORT: OnFileImport(); break;
        case ID_SELECT_ALL: OnSelectAll(); break;
        case ID_EDIT_COPY_ATTR: OnCopyAttr(); break;
        case ID_EDIT_PASTE_ATTR: OnPasteAttr(); break;
        case ID_MODE_INPUT: SetMode(MODE_INPUT, 1); break;
        case ID_MODE_FIELD: SetMode(MODE_FIELD_CREATE, 1); break;
        case ID_MODE_FIELD_ORDER: OnFieldOrder(); break;
        case ID_FIELD_AUTOCREATE: OnFieldAutoCreate(); break;
        case ID_FIELD_ENLARGE:
        case ID_FIELD_SHRINK: OnFieldResize(id); break;
        case ID_FIELD_ALIGN_TOP:
        case ID_FIELD_ALIGN_BOTTOM:
        case ID_FIELD_ALIGN_RIGHT:
        case ID_FIELD_ALIGN_LEFT: OnFieldAlign(id); break;
        case ID_FIELD_SAME_HEIGHT:
        case ID_FIELD_SAME_WIDTH: OnFieldSameSize(id); break;
        case ID_FONT_GROW: OnFontGrow(); break;
        case ID_FONT_SHRINK: OnFontShrink(); break;
        case ID_FONT_AUTOFIT: OnFontAutoFit(); break;
        case ID_FIELD_MERGE: OnFieldMerge(); break;
        case ID_FIELD_CLEAR_TEXT: OnClearText(); break;
        case ID_FIELD_FIX_ERRORS: OnFixErrorFields(); break;
        case ID_RECORD_NEW: OnRecordNew(); break;
        case ID_RECORD_DUPLICATE: OnRecordDuplicate(); break;
        case ID_RECORD_DELETE: OnRecordDelete(); break;
        case ID_RECORD_FIRST: OnRecordFirst(); break;
        case ID_RECORD_PREV: OnRecordPrev(); break;
        case ID_RECORD_NEXT: OnRecordNext(); break;
        case ID_RECORD_LAST: OnRecordLast(); break;
        case ID_IMAGE_ROTATE_RIGHT:
        case ID_IMAGE_ROTATE_LEFT:
        case ID_IMAGE_ROTATE_180: OnRotateImage(id); break;
        case ID_IMAGE_DESKEW_AUTO: OnAutoDeskew(); break;
        case ID_VIEW_ATTR_PANEL: OnViewAttrPanel(); break;
        case ID_VIEW_PRINTABLE_AREA: OnViewPrintableArea(); break;
        case ID_VIEW_ZOOM_IN: OnZoomIn(); break;
        case ID_VIEW_ZOOM_OUT: OnZoomOut(); break;
        case ID_CANVAS_FIELD_EDIT: OnCanvasFieldEdit(); break;
        case ID_FIELD_SPLIT: OnFieldSplit(); break;
        case ID_TOOL_ZOOM: OnZoomTool(); break;
        case ID_TOOL_SCROLL: OnScrollTool(); break;
        case ID_IMAGE_ERASE: OnEraseImage(); break;
        case ID_IMAGE_DENOISE: OnDenoiseImage(); break;
        case ID_UNDO_BUTTON: OnEditUndo(); break;
        case ID_VIEW_FIT_WINDOW: OnFitWindow(); break;
        case ID_FORMAT_FONTNAME: break; // the face box sends its own message
        case ID_FORMAT_BOLD: OnFormatBold(); break;
        case ID_FORMAT_ITALIC: OnFormatItalic(); break;
        case ID_RECORD_DELETE_ALL: OnRecordDeleteAll(); break;
        case ID_FILE_SAVE_DOCUMENT_AS: OnFileSaveAs(); break;
        case ID_FIELD_RESET_NAMES: OnResetFieldNames(); break;
        case ID_FILE_PRINT_TEST: OnTestPrint(); break;
        case ID_FILE_OPEN: OnFileOpenImage(); break;
        case ID_FILE_PRINT: OnFilePrint(); break;
        case ID_FILE_PRINT_DIRECT: OnFilePrintDirect(); break;
        case ID_FILE_PRINT_PREVIEW: OnFilePrintPreview(); break;
        case ID_EDIT_CLEAR: OnEditClear(); break;
        case ID_EDIT_COPY: OnEditCopy(); break;
        case ID_EDIT_PASTE: OnEditPaste(); break;
        default:
            if (previousFocus)
                previousFocus->setFocus(Qt::OtherFocusReason);
            return 0;
        }
    }

    // The print preview reopens the editor itself when it ends.
    if (id != ID_FILE_PRINT_PREVIEW)
        ReopenEditor();
    return 1;
}

bool CVorlanView::OnViewCommand(UINT id) {
    switch (id) {
    case ID_VIEW_FIT_WINDOW2: OnFitWindow(); return true;
    case ID_VIEW_SAMPLE_TEXT: OnSampleText(); return true;
    case ID_CHECK_TOGGLE: OnCheckToggle(); return true;
    case ID_APP_EXIT: OnAppExit(); return true;
    default: return false;
    }
}

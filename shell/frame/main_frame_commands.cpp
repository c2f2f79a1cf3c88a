// The frame's own command handlers and their menu-state rules. The dialogs
// (scanner, settings, printer set-up, position correction, find and replace,
// manual skew, print scale, help, update) arrive with their own windows; their
// handlers are the entry points those windows fill.
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window_layer/popup_menu.h"
#include "shell/frame/color_menu.h"
#include "shell/frame/edit_window.h"
#include "shell/frame/frame_toolbars.h"
#include "shell/dialogs/settings_dlg.h"
#include "shell/frame/main_frame.h"
#include "shell/app/vorlan_app.h"
#include "platform/window_layer/modal_dialog.h"
#include "view/commands/view_flags.h"
#include "view/form_view/view_modes.h"
#include "view/print_dialogs/paper_offset_run.h"
#include "view/print_dialogs/print_scale_dlg.h"
#include "view/print_dialogs/printer_setup_dlg.h"
#include "view/print/printer_setup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPrinter>
#include <QToolButton>

namespace {

// Null when no widget of this program has the keyboard focus, so callers test the result or pass
// it on to a helper before using it.
QWidget *focusWindow() {
    return QApplication::focusWidget();
}

} // namespace

// Runs the handler behind one of the frame's single entries. An id without a case is ignored
// silently, so a new frame entry needs a case here and, for its menu state, one in frameRule.
void CMainFrame::runFrameEntry(UINT id) {
    switch (id) {
    case ID_FILE_SCAN:
        OnFileScan();
        break;
    case ID_NEW_FROM_FILE:
        OnNewFromSource(0);
        break;
    case ID_NEW_FROM_SCANNER:
        OnNewFromSource(1);
        break;
    case ID_FORMAT_COLOR:
        OnFormatColor();
        break;
    case ID_SCANNER_SETUP:
        OnScannerSetup();
        break;
    case ID_IMAGE_ROTATE_MENU:
        OnImageRotateMenu();
        break;
    case ID_PAPER_OFFSET:
        OnPaperOffset();
        break;
    case ID_SETTINGS:
        OnSettings();
        break;
    case ID_VIEW_TRANSPARENT:
        OnToggleTransparent();
        break;
    case ID_FIELD_TEXT_INSET:
        OnToggleTextInset();
        break;
    case ID_EDIT_FIND:
        OnEditFind();
        break;
    case ID_EDIT_REPLACE:
        OnEditReplace();
        break;
    case ID_FILE_PRINT_SETUP:
        OnFilePrintSetup();
        break;
    case ID_PRINT_TEXT_ONLY:
        OnPrintTextOnly(TRUE);
        break;
    case ID_PRINT_WITH_IMAGE:
        OnPrintTextOnly(FALSE);
        break;
    case ID_IMAGE_DESKEW_MANUAL:
        OnDeskewManual();
        break;
    case ID_EDIT_CLEAR:
        OnEditClear();
        break;
    case ID_EDIT_COPY:
        OnEditCopy();
        break;
    case ID_EDIT_CUT:
        OnEditCut();
        break;
    case ID_EDIT_PASTE:
        OnEditPaste();
        break;
    case ID_EDIT_UNDO:
    case ID_UNDO_BUTTON:
        OnEditUndo();
        break;
    case ID_VIEW_FIELD_BAR:
    case ID_VIEW_OPERATION_BAR:
    case ID_VIEW_IMAGE_BAR:
    case ID_VIEW_RECORD_BAR:
    case ID_VIEW_FORMAT_BAR:
        OnToggleBar(id);
        break;
    case ID_VIEW_BUTTON_TEXT:
        OnToggleButtonText();
        break;
    case ID_SELECT_ALL:
        OnSelectAll();
        break;
    case ID_PRINT_SCALE:
        OnPrintScale();
        break;
    case ID_HELP_TOPICS:
        OnHelpTopics();
        break;
    case ID_VIEW_FIELD_ORDER:
        OnToggleFieldOrder();
        break;
    case ID_AUTO_UPDATE:
        OnAutoUpdate();
        break;
    // Frame entries that only pass the id on.
    case ID_FIELD_RESET_NAMES:
    case ID_FILE_PRINT_TEST:
    case ID_FIELD_SPLIT:
        OnForwardCommand(id);
        break;
    default:
        break;
    }
}

// Works out the enabled and checked state, in that order, from the current focus, the busy and
// front tests and the stored flags; it changes nothing. The edit rules mirror the branches of
// their handlers, so a change in one usually needs the same change in the other.
CommandState CMainFrame::frameRule(UINT id) const {
    const bool busy = isBusy();
    const bool front = isFront();
    const bool viewIdle = m_view.target && !busy;
    QWidget *focus = focusWindow();
    QWidget *edit = AsEditWindow(focus);
    // Asks the view for the states that only it can judge; without a command interface the default
    // state is returned.
    auto viewRule = [this](ViewStateRule rule) {
        return m_view.commands ? m_view.commands->UpdateState(rule) : CommandState{};
    };
    auto enabled = [](bool on) { return CommandState{on, false}; };
    switch (id) {
    case ID_EDIT_COPY:
        // This test comes before the busy one, so Copy stays enabled when the frame is not in
        // front, even during a task. OnEditCopy then serves only a focused edit window and
        // forwards nothing.
        if (!front)
            return enabled(true);
        if (busy)
            return {};
        if (edit)
            return enabled(EditHasSelection(edit));
        return focus ? viewRule(ViewStateRule::EditCopy) : CommandState{};
    case ID_EDIT_CUT:
        if (!front)
            return enabled(true);
        if (busy)
            return {};
        // The view is never asked, because OnEditCut acts only on edit windows.
        return enabled(edit && IsEditWritable(edit) && EditHasSelection(edit));
    case ID_EDIT_CLEAR:
        if (busy)
            return {};
        if (edit)
            return enabled(IsEditWritable(edit) && EditHasSelection(edit));
        // Clearing on the view follows the same rule as copying there. With no focus OnEditClear
        // does nothing, so the view is not asked either.
        return focus ? viewRule(ViewStateRule::EditCopy) : CommandState{};
    case ID_EDIT_PASTE:
        if (!front)
            return enabled(true);
        if (busy)
            return {};
        if (edit) {
            const QMimeData *data = QApplication::clipboard()->mimeData();
            // For an edit window only text counts: a clipboard holding just an image leaves Paste
            // disabled. This also covers the in-place field editor, although its paste is later
            // forwarded to the view.
            return enabled(IsEditWritable(edit) && data && data->hasText());
        }
        return viewRule(ViewStateRule::EditPaste);
    case ID_EDIT_UNDO:
    case ID_UNDO_BUTTON:
        if (busy)
            return {};
        // An edit window with nothing to undo does not block the command; the view's own undo is
        // offered instead, and OnEditUndo makes the same choice.
        if (edit && EditCanUndo(edit))
            return enabled(true);
        return viewRule(ViewStateRule::EditUndo);
    case ID_SELECT_ALL:
        if (busy || !front)
            return {};
        // Without a focus the action's present state is handed back, so a pass that runs while the
        // focus is away does not make the entry flicker.
        if (!focus)
            return enabled(Action(id) && Action(id)->isEnabled()); // left as it is
        if (edit)
            return enabled(true);
        return viewRule(ViewStateRule::NeedFields);
    case ID_VIEW_TRANSPARENT:
        return {true, m_app.m_env.bTransparent != 0};
    case ID_FIELD_TEXT_INSET:
        return {viewIdle, m_app.m_env.bAutoFitText != 0};
    case ID_VIEW_FIELD_ORDER:
        return {true, g_bShowFieldOrder != 0};
    case ID_PRINT_TEXT_ONLY:
        // The two print entries act as a pair on one flag: with bPrintTextOnly at 1 this one is
        // checked and the next is not, at 0 the reverse.
        return {viewIdle, m_app.m_env.bPrintTextOnly != 0};
    case ID_PRINT_WITH_IMAGE:
        return {viewIdle, m_app.m_env.bPrintTextOnly == 0};
    case ID_VIEW_BUTTON_TEXT:
        return {true, m_bToolbarText != 0};
    case ID_VIEW_OPERATION_BAR:
    case ID_VIEW_FIELD_BAR:
    case ID_VIEW_IMAGE_BAR:
    case ID_VIEW_RECORD_BAR:
    case ID_VIEW_FORMAT_BAR:
        // isHidden tells whether the bar itself was hidden, while isVisible would also be false
        // whenever the main window is not shown. Each id in this group must have a bar in
        // barOfToggle, since the result is used directly.
        return {true, !barOfToggle(id)->isHidden()};
    case ID_SETTINGS:
    case ID_SCANNER_SETUP:
        return enabled(viewIdle);
    case ID_NEW_FROM_SCANNER:
        // The check mark also depends on viewIdle, so while the view is missing or busy neither
        // source entry is checked, whatever m_nOpenSource holds.
        return {viewIdle, viewIdle && m_nOpenSource == 1};
    case ID_NEW_FROM_FILE:
        return {viewIdle, viewIdle && m_nOpenSource == 0};
    case ID_AUTO_UPDATE:
        return enabled(!m_app.m_bModified && !m_app.m_bImageModified);
    default:
        return {};
    }
}

// Clipboard and undo: an edit window with the focus handles them itself,
// anything else passes them on to the view.

void CMainFrame::OnEditClear() {
    QWidget *focus = focusWindow();
    if (!focus)
        return;
    if (QWidget *edit = AsEditWindow(focus))
        EditClear(edit);
    else
        OnForwardCommand(ID_EDIT_CLEAR);
}

void CMainFrame::OnEditCopy() {
    QWidget *focus = focusWindow();
    if (!focus)
        return;
    // An edit window is served whether or not the frame is in front; only the copy meant for the
    // view needs the frame in front.
    if (QWidget *edit = AsEditWindow(focus))
        EditCopy(edit);
    else if (isFront())
        OnForwardCommand(ID_EDIT_COPY);
}

void CMainFrame::OnEditCut() {
    // Cut never reaches the view.
    if (QWidget *edit = AsEditWindow(focusWindow()))
        EditCut(edit);
}

void CMainFrame::OnEditPaste() {
    QWidget *focus = focusWindow();
    QWidget *edit = AsEditWindow(focus);
    // When the frame is not in front, the paste goes straight into the focused edit window and
    // never reaches the view.
    if (!isFront()) {
        if (edit)
            EditPaste(edit);
        return;
    }
    // The in-place field editor's paste goes through the view, which checks
    // what may be pasted into a field.
    if (edit && focus->objectName() != QLatin1String(kFieldEditorObjectName))
        EditPaste(edit);
    else
        OnForwardCommand(ID_EDIT_PASTE);
}

void CMainFrame::OnEditUndo() {
    QWidget *edit = AsEditWindow(focusWindow());
    if (edit && EditCanUndo(edit))
        EditUndo(edit);
    else
        OnForwardCommand(ID_UNDO_BUTTON); // the dispatcher keeps its undo entry for this id
}

void CMainFrame::OnSelectAll() {
    QWidget *focus = focusWindow();
    if (!focus)
        return;
    if (QWidget *edit = AsEditWindow(focus))
        EditSelectAll(edit);
    else
        OnForwardCommand(ID_SELECT_ALL);
}

// Display and toolbar toggles.

void CMainFrame::OnToggleTransparent() {
    // The flag has to change before the message goes out, because the redraw should already show
    // the new setting.
    m_app.m_env.bTransparent = !m_app.m_env.bTransparent;
    platform::SendMessage(m_view.target, UM_REDRAW);
}

void CMainFrame::OnToggleTextInset() {
    m_app.m_env.bAutoFitText = !m_app.m_env.bAutoFitText;
    platform::SendMessage(m_view.target, UM_REDRAW);
}

void CMainFrame::OnToggleFieldOrder() {
    // The one flag the canvas draws the order numbers from.
    g_bShowFieldOrder = !g_bShowFieldOrder;
    platform::SendMessage(m_view.target, UM_REDRAW);
}

void CMainFrame::OnPrintTextOnly(BOOL textOnly) {
    // Stored as exactly 0 or 1 for both print entries; nothing is redrawn or printed here.
    m_app.m_env.bPrintTextOnly = textOnly ? 1 : 0;
}

void CMainFrame::OnToggleButtonText() {
    m_bToolbarText = !m_bToolbarText;
    SetupMainToolBarButtons();
}

void CMainFrame::OnToggleBar(UINT id) {
    // A hidden bar gives isHidden true and so setVisible(true); a shown one gives false and is
    // hidden.
    if (QToolBar *bar = barOfToggle(id))
        bar->setVisible(bar->isHidden());
}

void CMainFrame::OnNewFromSource(int source) {
    // Only records the choice, 0 for a file and 1 for the scanner, and refreshes the main bar;
    // nothing is opened or scanned here.
    m_nOpenSource = source;
    SetupMainToolBarButtons();
}

void CMainFrame::OnFormatColor() {
    QAction *action = Action(ID_FORMAT_COLOR);
    auto *button = qobject_cast<QToolButton *>(m_wndFormatBar->widgetForAction(action));
    CColorMenu menu(this);
    // The menu opens at the button's lower left corner in screen coordinates. If the format bar
    // has no tool button for the action, the window's own top left corner is used.
    QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 0));
    // The button is held down while the menu is open and released before the chosen command runs,
    // so it does not look pressed during that command.
    if (button)
        button->setDown(true);
    QAction *chosen = platform::TrackPopupMenu(menu, at);
    if (button)
        button->setDown(false);
    // Each menu action carries a command id as its data, which takes the normal routing; a menu
    // closed without a choice gives null and runs nothing.
    if (chosen)
        OnCommand(chosen->data().toUInt());
}

// Entry points of the dialogs that come with their own windows.

void CMainFrame::OnPaperOffset() {
    // The dialog's test print comes back through the frame's routing.
    // Cancel has the display reloaded already; OK needs it too, or the
    // fields stay at the old place until the next zoom.
    if (RunPaperOffsetDialog(this, m_view.target, [this](unsigned id) { OnCommand(id); }))
        platform::SendMessage(m_view.target, UM_RELOADDISPLAY);
}
void CMainFrame::OnSettings() {
    CEnvSettingsDlg dlg(m_app, this);
    // The view hears of the settings only after OK; any other result sends it nothing.
    if (dlg.DoModal() == IDOK)
        platform::SendMessage(m_view.target, UM_SETTINGSCHANGED);
}
void CMainFrame::OnFilePrintSetup() {
    CPrinterSetupDlg dlg(AppPrinter(), this);
    // Leaving the dialog without accepting keeps both the application's printer and the view's
    // copy as they were.
    if (platform::RunModalDialog(dlg) != QDialog::Accepted)
        return;
    // The application's printer and the view's copy of it.
    PrinterSetup chosen = dlg.choice();
    AppPrinter() = chosen;
    // The message carries the address of a local variable, so the view must copy the set-up while
    // handling it; the pointer is dead once this handler returns. The display is reloaded
    // afterwards, when the new printer is in place.
    platform::SendMessage(m_view.target, UM_PRINTERCHANGED, 0, platform::ToLParam(&chosen));
    platform::SendMessage(m_view.target, UM_RELOADDISPLAY);
}
// The dialog keeps the mode its opening replaced, so that it is the one put
// back whichever modeless dialog ends first.
static constexpr char kSavedModeProperty[] = "savedViewMode";

void CMainFrame::OnPrintScale() {
    // Only one such dialog exists at a time. Opening a second would save the print scale mode
    // itself as the mode to return to.
    if (m_pPrintScaleDlg) {
        m_pPrintScaleDlg->raise();
        m_pPrintScaleDlg->activateWindow();
        return;
    }
    auto *dlg = new CPrintScaleDlg(this);
    dlg->SetNotifyWnd(m_view.target);
    // The reply is the mode being replaced, packed into one value that OnEndPrintScale takes apart
    // again.
    const LRESULT saved = platform::SendMessage(m_view.target, UM_SETMODE, MODE_PRINT_SCALE, LPARAM(-1));
    dlg->setProperty(kSavedModeProperty, qlonglong(saved));
    m_pPrintScaleDlg = dlg;
    dlg->show();
}
// Closes the print scale dialog and puts back the mode it replaced. A repeated call finds the
// pointer empty and returns without touching the view's mode.
LRESULT CMainFrame::OnEndPrintScale() {
    QWidget *dlg = m_pPrintScaleDlg.data();
    if (!dlg)
        return 0;
    // Read before the delete, since the saved mode lives in the dialog's own property.
    const LRESULT saved = LRESULT(dlg->property(kSavedModeProperty).toLongLong());
    m_pPrintScaleDlg = nullptr;
    delete dlg;
    // The low 16 bits are the mode and the next 16 its signed parameter. For example, 0xFFFF0003
    // gives mode 3 and parameter -1; without the int16_t cast the parameter would arrive as 65535.
    platform::SendMessage(m_view.target, UM_SETMODE, WPARAM(saved & 0xFFFF), LPARAM(int16_t(saved >> 16)));
    return 0;
}

#pragma once
// What the main frame asks the form view about its commands: run one, and
// whether one is enabled or checked. The frame holds only this interface, so
// its menus, keys and toolbars can be tested against a stand-in view.
#include "platform/win_types.h"

struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandState &) const = default;
};

// The form view's command-state rules; each names the view's OnUpdate helper
// of the same name.
enum class ViewStateRule {
    Import,        // OnUpdateImport
    TextInput,     // OnUpdateTextInput
    FieldCreate,   // OnUpdateFieldCreate
    ZoomTool,      // OnUpdateZoomTool
    FitWindow,     // OnUpdateFitWindow
    ScrollTool,    // OnUpdateScrollTool
    FieldResize,   // OnUpdateFieldResize
    FieldGrow,     // OnUpdateFieldGrow
    FieldShrink,   // OnUpdateFieldShrink
    FieldAlign,    // OnUpdateFieldAlign
    FieldFont,     // OnUpdateFieldFont
    NeedImage,     // OnUpdateNeedImage
    ImageEdit,     // OnUpdateImageEdit
    NeedFields,    // OnUpdateNeedFields
    CopyAttr,      // OnUpdateCopyAttr
    PasteAttr,     // OnUpdatePasteAttr
    EditUndo,      // OnUpdateEditUndo
    EditCopy,      // OnUpdateEditCopy
    EditPaste,     // OnUpdateEditPaste
    FieldOrder,    // OnUpdateFieldOrder
    AttrPanel,     // OnUpdateAttrPanel
    FontStyle,     // OnUpdateFontStyle
    NotBusy,       // OnUpdateNotBusy
    FileSave,      // OnUpdateFileSave
    RecordNew,     // OnUpdateRecordNew
    RecordPrev,    // OnUpdateRecordPrev
    RecordNext,    // OnUpdateRecordNext
    FieldMerge,    // OnUpdateFieldMerge
    FieldSplit,    // OnUpdateFieldSplit
    CheckToggle,   // OnUpdateCheckToggle
};

class ICommandView {
public:
    virtual ~ICommandView() = default;
    // The dispatcher: 1 when the id has a case, 0 when it has none.
    virtual int ExecuteCommand(UINT id) = 0;
    // The view's own command entries (fit, sample text, check toggle, exit),
    // which the frame's routing offers the view before its own map; false
    // when the view has no entry for the id.
    virtual bool OnViewCommand(UINT id) = 0;
    // The state of one rule as the view sees it now; never changes anything.
    virtual CommandState UpdateState(ViewStateRule rule) const = 0;
    // Asks whether the open form may be replaced (saving it when the user
    // says so); FALSE when the user cancelled.
    virtual BOOL ConfirmDiscard() = 0;
};

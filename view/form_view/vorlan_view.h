#pragma once
// The form view: the one owner of the open form. The working image and its
// files, the detected cells, the template, the selection, the attribute list,
// the records, the display image, the undo entry, both clipboards and the
// view's printer choices live here; other windows reach them only through the
// private messages (OnMessage) and the command interface (ICommandView).
//
// The members are split by concern over several sources:
//   vorlan_view.cpp            lifetime, layout, message handlers and getters
//   vorlan_view_modes.cpp      SetMode and the mode save/restore message
//   vorlan_view_display.cpp    the display image
//   vorlan_view_dispatch.cpp   the command dispatcher
//   vorlan_view_states.cpp     command states
//   vorlan_view_documents.cpp, _records, _undo, _fields, _fieldops, _split,
//   _print, _image_open, _image_edit, _import: the command handlers.
#include "model/field_attr_list.h"
#include "model/field_attr_rec.h"
#include "model/field_clipboard.h"
#include "model/record_store.h"
#include "model/undo_record.h"
#include "platform/formdef.h"
#include "platform/global_memory.h"
#include "platform/message_target.h"
#include "platform/outline.h"
#include "platform/rastio.h"
#include "platform/win_types.h"
#include "view/canvas/pict_frame.h"
#include "view/commands/command_state.h"
#include "view/form_view/import_settings.h"
#include "view/form_view/view_modes.h"
#include "view/printer_setup.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include <string>
#include <vector>

class IAttrPaneHost;
class IViewFrame;
class QPrinter;
struct PrintPass;

class CVorlanView : public QWidget, public platform::MessageTarget, public ICommandView {
public:
    explicit CVorlanView(QWidget *parent = nullptr);
    ~CVorlanView() override;
    CVorlanView(const CVorlanView &) = delete;
    CVorlanView &operator=(const CVorlanView &) = delete;

    // The first update; later calls do nothing.
    void OnInitialUpdate();

    // ---- modes (vorlan_view_modes.cpp)
    void SetMode(int mode, int value);
    LRESULT OnSetModeMsg(WPARAM mode, LPARAM value);

    // ---- display image (vorlan_view_display.cpp)
    // Builds the display image of path and shows it; 0 (with the message
    // shown, the canvas and the old display kept) when it cannot be read.
    int LoadDisplayImage(const std::string &path, int reset);
    LRESULT OnSettingsChanged();
    LRESULT OnReloadDisplay();

    // 1 when rc (image pixels) meets the rectangle of any field.
    int RectOverlapsField(const RECT *rc) const;

    // ---- commands (vorlan_view_dispatch.cpp, vorlan_view_states.cpp)
    int ExecuteCommand(UINT id) override;
    bool OnViewCommand(UINT id) override;
    CommandState UpdateState(ViewStateRule rule) const override;

    CommandState OnUpdateImport() const;
    CommandState OnUpdateTextInput() const;
    CommandState OnUpdateFieldCreate() const;
    CommandState OnUpdateZoomTool() const;
    CommandState OnUpdateFitWindow() const;
    CommandState OnUpdateScrollTool() const;
    CommandState OnUpdateFieldResize() const;
    CommandState OnUpdateFieldGrow() const;
    CommandState OnUpdateFieldShrink() const;
    CommandState OnUpdateFieldAlign() const;
    CommandState OnUpdateFieldFont() const;
    CommandState OnUpdateNeedImage() const;
    CommandState OnUpdateImageEdit() const;
    CommandState OnUpdateNeedFields() const;
    CommandState OnUpdateCopyAttr() const;
    CommandState OnUpdatePasteAttr() const;
    CommandState OnUpdateEditUndo() const;
    CommandState OnUpdateEditCopy() const;
    CommandState OnUpdateEditPaste() const;
    CommandState OnUpdateFieldOrder() const;
    CommandState OnUpdateAttrPanel() const;
    CommandState OnUpdateFontStyle() const;
    CommandState OnUpdateNotBusy() const;
    CommandState OnUpdateFileSave() const;
    CommandState OnUpdateRecordNew() const;
    CommandState OnUpdateRecordPrev() const;
    CommandState OnUpdateRecordNext() const;
    CommandState OnUpdateFieldMerge() const;
    CommandState OnUpdateFieldSplit() const;
    CommandState OnUpdateCheckToggle() const;

    // ---- documents (vorlan_view_documents.cpp)
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileSaveImage();
    void OnFileOpenTemplate();
    void OnFileSaveTemplate();
    void OnAppExit();
    BOOL ConfirmDiscard();
    LRESULT OnQueryClose();

    // ---- records, alignment, attribute clipboard, find (vorlan_view_records.cpp)
    void OnRecordNew();
    void OnRecordDuplicate();
    void OnRecordDelete();
    void OnRecordDeleteAll();
    void OnRecordFirst();
    void OnRecordPrev();
    void OnRecordNext();
    void OnRecordLast();
    void OnFieldAlign(UINT id);
    void OnFieldSameSize(UINT id);
    void OnCopyAttr();
    void OnPasteAttr();
    void OnClearText();
    LRESULT OnFindNext(WPARAM fromReplace, LPARAM request);
    LRESULT OnReplace(LPARAM request);
    LRESULT OnReplaceAll(LPARAM request);

    // ---- undo (vorlan_view_undo.cpp)
    void OnEditUndo();

    // ---- fonts, field commands and display toggles (vorlan_view_fields.cpp)
    void OnFontGrow();
    void OnFontShrink();
    void OnFontAutoFit();
    void OnTextColor(UINT id);
    void OnFormatBold();
    void OnFormatItalic();
    void OnFieldMerge();
    void OnFieldOrder();
    void OnSelectAll();
    void OnResetFieldNames();
    void OnFixErrorFields();
    void OnZoomIn();
    void OnZoomOut();
    void OnFitWindow();
    void OnZoomTool();
    void OnScrollTool();
    void OnCanvasFieldEdit();
    void OnSampleText();
    void OnCheckToggle();
    void OnViewPrintableArea();
    void OnViewAttrPanel();

    // ---- field operations (vorlan_view_fieldops.cpp)
    void OnEditClear();
    void OnEditCopy();
    void OnEditPaste();
    void OnFieldAutoCreate();
    void OnFieldResize(UINT id);

    // ---- field split (vorlan_view_split.cpp)
    void OnFieldSplit();

    // ---- printing (vorlan_view_print.cpp)
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintDirect();
    void OnTestPrint();
    void ReadPrinterMetrics();
    LRESULT OnGetPrintMargins(LPARAM rect);
    LRESULT OnGetPaperSize(LPARAM size);
    LRESULT OnGetPaperOffset(LPARAM offset);
    LRESULT OnSetPaperOffset(WPARAM markModified, LPARAM offset);

    // ---- print path (vorlan_view_print.cpp): the view's own printer copy,
    // replaced and read as values, and the job's steps.
    void SetPrinter(const PrinterSetup &setup);
    PrinterSetup CopyPrinter() const;
    LRESULT OnPrinterChanged(LPARAM setup);
    // A print on the view's printer with the stored choices (or the test
    // print while the correction dialog is open); a PrintJobOutcome.
    int RunPrintJob();
    bool OnPreparePrinting(PrintPass &pass);
    void OnBeginPrinting(PrintPass &pass);
    int PrintPages(QPrinter &printer, const PrintPass &pass);
    void OnEndPrinting(const PrintPass &pass);
    std::optional<PrinterSetup> m_printer; // none until the first print or set-up

    // ---- opening a form image (vorlan_view_image_open.cpp)
    void OnFileOpenImage();
    int LoadFormImage(const std::string &path);

    // ---- image corrections (vorlan_view_image_edit.cpp)
    void OnRotateImage(UINT id);
    void OnAutoDeskew();
    void OnEraseImage();
    void OnDenoiseImage();

    // ---- import (vorlan_view_import.cpp)
    void OnFileImport();

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Where UM_FIELDEDITOR goes: the canvas, unless another target listens
    // in front of it (a test that records the editor requests).
    void SetEditorTarget(platform::MessageTarget *target) { m_pEditorTarget = target; }

    // ---- members, in the order the form view declares them
    CPictFrame m_wndPictFrame;
    int m_bReadOnlyDoc = 0;
    int m_nMode = MODE_FIELD_CREATE;
    int m_nSavedMode = 0;
    int m_bLayoutReady = 0;
    std::string m_strImageFile;
    std::string m_strPrevImageFile;
    std::string m_strUndoDataFile;
    std::string m_strUndoTmplFile;
    std::string m_strUndoAttrFile;
    std::string m_strDocPath;
    HGLOBAL m_hImageBits = nullptr;
    HGLOBAL m_hImageHeader = nullptr;
    OutLine *m_pOuterCells = nullptr;
    OutLine *m_pInnerCells = nullptr;
    CTmpl m_tmpl;
    std::vector<DWORD> m_dwaSelection; // field numbers in selection order
    CFieldAttrList m_attrList;
    CRecordStore m_records;
    int m_nCurRecord = 0;
    int m_nRecordCount = 0;
    int m_nModeValue = 0;
    QPointer<QWidget> m_pSplitDlg; // guide-line dialog of MODE_SPLIT
    int m_bCheckToggle = 0;
    CPictInfo m_pictInfo;
    HGLOBAL m_hDisplayDib = nullptr; // 44-byte bitmap header block of the display image
    WORD m_wToolFlags = 0;           // TOOL_ZOOM, TOOL_SCROLL
    CImportSettings m_importSettings;
    QPointer<QWidget> m_pImportPreviewDlg;
    int m_nImportFirstOrder = 0;
    int m_nBusy = BUSY_NONE;
    POINT m_ptPrinterOffset{};  // 0.001 inch
    SIZE m_sizeUnprintable{};   // 0.001 inch
    SIZE m_sizePaper{};         // 0.001 inch
    int m_nPaperOffsetX = 0;    // 0.1 mm
    int m_nPaperOffsetY = 0;
    int m_bFirstUpdate = 1;
    int m_nImageWidthMM = 0;
    int m_nImageHeightMM = 0;
    int m_bAttrClipValid = 0;
    FieldAttrRec m_attrClip;
    int m_nFindRecord = 0;
    int m_nFindField = -1;
    int m_nHitStart = 0;
    int m_nHitLength = 0;
    int m_nFindStartRecord = 0;
    int m_nFindStartField = -1;
    int m_nFindStartPos = 0;
    int m_bFindWrapped = 0;
    QPointer<QWidget> m_pFieldOrderDlg;
    CUndoRecord m_undo;
    CFieldClipboard m_fieldClip;
    std::string m_strDefFontFace;
    COLORREF m_crDefColor = 0;
    int m_nDefWeight = 0;
    BYTE m_bDefItalic = 0;
    int m_nPrintRange = 1;
    int m_nPrintFrom = 1;
    int m_nPrintTo = -1;
    int m_nPrintCopies = 1;
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

    // The windows around the view (null when there are none).
    IAttrPaneHost *PaneHost() const;
    IViewFrame *Frame() const;
    platform::MessageTarget *FrameTarget() const;

    // The in-place editor request to the canvas.
    LRESULT SendEditor(int code, LPARAM field = -1);
    // The selection becomes fields (selection order) and the canvas shows it.
    void SetSelection(std::vector<DWORD> fields);
    // In text-input mode with fields and no tool on: a field is selected
    // (position 0 when none is) and the editor opens on the first one.
    void ReopenEditor();

private:
    void InitFindState(int oldMode);

    platform::MessageTarget *m_pEditorTarget = nullptr;
    // The file m_pictInfo names (its pszFileName points here).
    std::string m_strDisplayFile;
};

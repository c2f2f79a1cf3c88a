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
#include "model/attr/field_attr_list.h"
#include "model/attr/field_attr_rec.h"
#include "model/clipboard/field_clipboard.h"
#include "model/records/record_store.h"
#include "model/clipboard/undo_record.h"
#include "platform/formdef/formdef.h"
#include "platform/global_memory.h"
#include "platform/message_target.h"
#include "platform/outline.h"
#include "platform/imaging/rastio.h"
#include "platform/win_types.h"
#include "view/canvas/pict_frame.h"
#include "view/commands/command_state.h"
#include "view/form_view/import_settings.h"
#include "view/form_view/view_modes.h"
#include "view/print/printer_setup.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <string>
#include <functional>
#include <vector>

class CorrectionResult; // image corrections
class IAttrPaneHost;
struct FindRequest;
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
    BOOL ConfirmDiscard() override;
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
    void ReshapeSelectedFields(const std::function<void(const std::vector<CField *> &)> &reshape);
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
    // The print command; rangeShown, when given, is the range the dialog
    // starts with (the stored one stays until OK).
    void OnFilePrint(int rangeShown = -1);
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
    // ---- opening a form image: cell lists and fields on cells (vorlan_view_image_open.cpp)
    // Replaces the form image (rotate: the load rotation applies; dpi: the
    // resolution for a file without a usable one, -1 to ask); 1 shown, 0 not
    // (the view is then left without image, cells, fields or work files).
    int LoadFormImage(const std::string &path, int rotate, int dpi);
    void ExtractCells();
    // Fields on the detected cells inside band (image pixels); 0.
    LRESULT CreateFieldsInRect(const RECT *band);
    // Fields on every detected cell; the kept ones are appended to out.
    void CreateFieldsOnCells(std::vector<CField *> *out);
    // Fields on the cells of the whole image, as automatic creation makes
    // them when no band is shown.
    void CreateFieldsOverImage();
    // Frees both detected cell lists and sets them to null.
    void FreeCellLists();

    // ---- image corrections (vorlan_view_image_edit.cpp)
    // Each returns 1 when the image was corrected, 0 when the user declined
    // or the correction failed (then nothing of the form has changed).
    // 32816 right, 32817 left, 32818 half turn; 32820 by `angle` degrees,
    // a rule at atan(dy / dx) (y down) comes out level.
    int OnRotateImage(UINT id, double angle = 0);
    int OnAutoDeskew();
    void OnEraseImage();
    void OnDenoiseImage();
    LRESULT OnApplySkew();
    LRESULT OnEndSkew();
    LRESULT OnUndoImage(WPARAM reanalyse);
    // The image-opening code calls this once a new image is shown: the
    // automatic deskew when the settings ask for it. 1 when straightened.
    int AutoDeskewOnOpen();

    // ---- import (vorlan_view_import.cpp)
    void OnFileImport();
    // Runs the wizard from page (0 first, 2 third; -1 keeps the settings'
    // page); IDOK or IDCANCEL.
    int RunImportWizard(int page);
    void StartImportPreview();
    // UM_ENDIMPORTPREVIEW: 1 runs the import, 0 goes back to the wizard.
    LRESULT OnEndImportPreview(WPARAM run);
    // Writes the open import file into the records: 0, -1 after a read error
    // or a start field that names no input field, or the store's error code.
    // The whole file is read and checked before anything is written.
    int RunImport();
    // The check pass of an import: 0 when the whole file reads, every value
    // fits and the start and the store answer; lineCount gets the records.
    int CheckImport(int *lineCount);
    // The writing pass after a check; lines sizes the progress.
    int WriteImport(int lines);
    // Tab-separated text (Shift-JIS) into the records from the selection's
    // first input field on; the paste command calls it after its snapshot.
    void PasteTextRecords(const std::string &sjis);
    // The next cell of pasted text from pos: 0 it ended at a tab, 1 at a line
    // end, 2 at the end of the text.
    static int NextTextCell(std::string &cell, size_t &pos, const std::string &text);
    // Input-order position the import starts at, -1 when it names no input field.
    int ImportStartPosition() const;
    // Snapshot of the whole form before an import writes: false (nothing to
    // undo to, so the import must not run) when it cannot be written.
    bool TakeImportSnapshot();
    LRESULT OnGetPreviewText(WPARAM field, LPARAM text) const;

    // ---- typing records: input order, values, the undo fall-back and the
    // find engine (vorlan_view_records.cpp)
    // The messages of this concern; 0 for any other.
    LRESULT OnRecordsMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    int SearchRecords(int kind, const FindRequest &request);
    // Find next (kind 0) or replace (kind 1) until a hit or the end of the run.
    LRESULT RunFind(int kind, bool fromReplaceDialog, LPARAM request);
    LRESULT OnGetFieldValue(WPARAM field, LPARAM out);
    LRESULT OnGetRecordValue(LPARAM request);
    LRESULT OnCheckFormulaRef(WPARAM owner, LPARAM referenced);

    // ---- form documents, field fonts and commands, field order, split
    // (vorlan_view_documents.cpp, vorlan_view_fields.cpp, vorlan_view_split.cpp)
    // Writes the four files of m_strDocPath as one unit: 1 saved, 0 failed
    // (message shown; old files, title and flags untouched).
    int SaveDocument();
    // The open command after its dialog; also the command line's open. path
    // may name any of the form's four files or its base name. 1 opened.
    int OpenDocument(const std::string &path);
    // A form for printing only (the command line's): its records and fields
    // read as OpenDocument reads them, and of the image only what the job
    // reads: its work copy when `withImage`, else just its resolution. No
    // display, no cells, nothing shown. 1 opened; 0 failed (message shown,
    // the view empty).
    int OpenDocumentForPrint(const std::string &path, bool withImage);
    // The parts both opens share: the records and their paper offset, and
    // the template and attributes. Null, or the message of the failure.
    const char *ReadDocumentRecords(const std::string &vld);
    const char *ReadDocumentFields(const std::string &vlt, const std::string &vlf);
    void RemapRecords(const std::vector<int32_t> &oldOrder);
    LRESULT OnScannedImage(WPARAM dpi, LPARAM path);
    void ApplyEditFontInInput(const FieldAttrRec &rec);
    int SetFontSize(int size);
    LRESULT OnSetFontName(LPARAM face);
    LRESULT OnSetFontSize(WPARAM size);
    void SyncFontToolbar();
    LRESULT OnAssignOrder(LPARAM field);
    LRESULT OnSetOrderStart(LPARAM start);
    LRESULT OnEndFieldOrder(WPARAM keep);
    LRESULT OnSetGuideMode(WPARAM subMode);
    LRESULT OnEndSplit(WPARAM split);
    // Cuts the first selected field along the dividers (image pixels) into
    // new kind-2 fields, row-major; dividers on an edge or repeated are
    // dropped. 1 split, 0 nothing changed.
    int SplitFieldAlong(const std::vector<LONG> &vDividers, const std::vector<LONG> &hDividers);
    // Handles the messages of this block; false for any other message.
    bool OnFieldMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);
    // Removes the fields (numbers), their records, order entries and cells;
    // higher numbers move down.
    void DropFields(std::vector<int32_t> numbers, bool records = true);
    // The panel's side: the field list.
    void SendAttrList();
    // The largest size (6..72) at which text fits rc, as the canvas fits it;
    // 0 when none does.
    int FitFontSize(const RECT &rc, const FieldAttrRec &rec, const std::string &text) const;
    // The canvas's fit for the field's own value in record (sample character
    // when empty, the value of a formula); 0 when it cannot fit.
    int FitRecordFontSize(const RECT &rc, const FieldAttrRec &rec, int record) const;
    // What the field prints in record: its cell, or its formula's value.
    std::string FieldTextOf(const FieldAttrRec &rec, int record);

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

public:
    // ---- field editing (vorlan_view_fieldops.cpp) and undo (vorlan_view_undo.cpp)
    // UM_SETATTRSELECTION's lParam points at one of these: the selected
    // fields' records in selection order.
    using AttrSelection = std::vector<FieldAttrRec *>;
    // The messages of these concerns; handled = false for any other.
    LRESULT OnFieldOpsMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool &handled);
    LRESULT OnUndoMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool &handled);
    LRESULT OnSelectField(int field);
    LRESULT OnToggleSelect(int field);
    LRESULT OnAddToSelection(int field);
    LRESULT OnSelectInRect(const RECT *rc);
    LRESULT OnCreateField(const RECT *rc);
    LRESULT OnAttrChanged();
    LRESULT OnResetAttrGroup(int group);
    LRESULT OnNudgeSelection(int key);
    void ShowFieldName(int field);
    // Checks every selected field first, then removes all of them or none:
    // 1 removed, 0 nothing changed. The panel is told the empty selection.
    int RemoveSelectedFields(BOOL withRecords);
    LRESULT OnRecordUndo(int type, int field);
    LRESULT OnSaveSnapshot();
    int WriteSnapshot(std::string &dataFile, std::string &tmplFile, std::string &attrFile);
    LRESULT OnUndoText();
    LRESULT OnUndoRects();
    LRESULT OnUndoSnapshot();
    // Snapshot files left behind by a run that ended without cleaning up.
    static int RemoveStaleSnapshotFiles();
    // Marks the system clipboard's content as our field copy.
    static const char *FieldsMimeType();
    QByteArray m_clipToken; // what our last field copy put on the system clipboard

private:
    void RefreshSelection(bool switchMode);
    void SendAttrSelection();
    void SendToPane(UINT msg, LPARAM lParam);
    void ResetRecordsToOneEmpty();
    bool CanvasHasFocus() const;

private:
    void InitFindState(int oldMode);

    // Image corrections: the folder new work files go to, the question
    // before fields are discarded, and taking over a corrected image.
    std::string CorrectionFolder() const;
    bool ConfirmDiscardFields() const;
    void AdoptCorrectedImage(CorrectionResult &result, int resetDisplay);
    void DiscardFields();

    platform::MessageTarget *m_pEditorTarget = nullptr;
    // The file m_pictInfo names (its pszFileName points here).
    std::string m_strDisplayFile;
    // The display method (EnvSettings::nDisplayMode) m_pictInfo was made
    // for; -1 while nothing is shown.
    int m_nShownDisplayMode = -1;
};

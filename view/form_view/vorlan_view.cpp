// Lifetime, layout and the message handlers of the form view that only read
// or hand out its state.
#include "view/form_view/vorlan_view.h"

#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/messages.h"
#include "view/commands/view_flags.h"
#include "view/form_view/view_host.h"
#include "view/print/record_printer.h"

#include <QLayout>
#include <QResizeEvent>

#include <algorithm>
#include <cstdio>

// The view can be built with or without a host, but the link to the modified flags is made only
// here: a host set later does not get it through this constructor.
CVorlanView::CVorlanView(QWidget *parent) : QWidget(parent), m_wndPictFrame(this, this) {
    setObjectName(QStringLiteral("VorlanView"));
    InitTmpl(m_tmpl);
    InitCPictInfo(&m_pictInfo);
    m_pEditorTarget = nullptr;
    // The undo object is given the addresses of the host's own flags, so the host must outlive
    // their use.
    if (CViewHost *app = GetViewHost())
        m_undo.SetModifiedFlags(ModifiedFlags{&app->m_bModified, &app->m_bImageModified});
    g_bPrinting = 0;
    g_bShowFieldOrder = 0;
    g_bSampleText = 0;
}

CVorlanView::~CVorlanView() {
    FreeGlobal(&m_hImageBits);
    FreeGlobal(&m_hImageHeader);
    ClearCPictInfo(&m_pictInfo);
    m_pictInfo.pszFileName = nullptr;
    FreeGlobal(&m_hDisplayDib);
    // Deleting null does nothing, so a dialog that is not there needs no test.
    delete m_pFieldOrderDlg.data();
    delete m_pSplitDlg.data();
    delete m_pImportPreviewDlg.data();
    // Only the view's own work and undo files; the user's documents stay.
    for (const std::string *file :
         {&m_strUndoDataFile, &m_strUndoTmplFile, &m_strUndoAttrFile, &m_strImageFile, &m_strPrevImageFile}) {
        // An empty name means there is no such file to delete.
        if (!file->empty())
            std::remove(file->c_str());
    }
    FreeCellLists();
    free_template(&m_tmpl);
    FreeGlobal(&m_hDevMode);
    FreeGlobal(&m_hDevNames);
}

// Does its work once, guarded by m_bFirstUpdate. The picture frame's children are created before
// it is sized and laid out, and the pane host hears of it only when that is finished.
void CVorlanView::OnInitialUpdate() {
    if (!m_bFirstUpdate)
        return;
    m_undo.m_pView = this;
    RemoveStaleSnapshotFiles();
    // window() returns the view itself when it has no parent; a view on its own thus keeps its
    // title.
    if (QWidget *top = window(); top != this) {
        top->setWindowTitle(QStringLiteral("ルミナリス"));
        // Runs a pending layout now, so that rect() below is read after it.
        if (top->layout())
            top->layout()->activate();
    }
    platform::SendMessage(FrameTarget(), UM_SETMINTRACKSIZE);
    ReadPrinterMetrics();
    m_nPaperOffsetX = 0;
    m_nPaperOffsetY = 0;
    m_wndPictFrame.CreateChildren();
    m_wndPictFrame.setGeometry(rect());
    m_wndPictFrame.RecalcLayout();
    // From here on resizeEvent lays out the frame. It is set before ViewPaneReady so that a resize
    // caused by that call is followed too.
    m_bLayoutReady = 1;
    if (IAttrPaneHost *host = PaneHost())
        host->ViewPaneReady();
    m_bFirstUpdate = 0;
    if (CViewHost *app = GetViewHost()) {
        m_importSettings.m_nMethod = app->m_nImportMethod;
        m_importSettings.m_nDelimiter = app->m_nImportDelimiter;
        m_importSettings.m_nQualifier = app->m_nImportQualifier;
        m_importSettings.m_nStartKind = app->m_nImportStartKind;
        m_importSettings.m_bFirstLine = app->m_bImportFirstLine;
        // Copies the host's whole array, which must be no longer than kImportStartFieldBytes. The
        // last byte is then forced to zero, so a name filling all 32 bytes loses its last one but
        // always ends.
        std::copy(std::begin(app->m_szImportStartField), std::end(app->m_szImportStartField),
                  m_importSettings.m_szStartField);
        m_importSettings.m_szStartField[kImportStartFieldBytes - 1] = '\0';
    }
}

void CVorlanView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Resizes that come before OnInitialUpdate has created the frame's children must not reach its
    // layout.
    if (!m_bLayoutReady)
        return;
    m_wndPictFrame.setGeometry(0, 0, width(), height());
    m_wndPictFrame.RecalcLayout();
}

// Walks up from the parent, and the nearest match wins. The cast goes sideways from QWidget to an
// interface unrelated to it, so it finds a host only if the ancestor's class derives from both.
IAttrPaneHost *CVorlanView::PaneHost() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *host = dynamic_cast<IAttrPaneHost *>(w))
            return host;
    return nullptr;
}

IViewFrame *CVorlanView::Frame() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = dynamic_cast<IViewFrame *>(w))
            return frame;
    return nullptr;
}

// A null Frame() casts to null, so a view without a frame has no target either.
platform::MessageTarget *CVorlanView::FrameTarget() const {
    return dynamic_cast<platform::MessageTarget *>(Frame());
}

// m_pEditorTarget, when set, takes the canvas's place as the receiver of editor codes.
LRESULT CVorlanView::SendEditor(int code, LPARAM field) {
    platform::MessageTarget *target = m_pEditorTarget;
    if (!target)
        target = m_wndPictFrame.Canvas();
    return platform::SendMessage(target, UM_FIELDEDITOR, WPARAM(code), field);
}

// The frame is handed m_dwaSelection and not the parameter, which the move has emptied. Selection
// changes should come through here, so that the view's list and the frame's stay equal.
void CVorlanView::SetSelection(std::vector<DWORD> fields) {
    m_dwaSelection = std::move(fields);
    if (m_dwaSelection.empty())
        m_wndPictFrame.ClearSelection();
    else
        m_wndPictFrame.SetSelection(m_dwaSelection);
}

// Opens the editor only in input mode with neither the zoom nor the scroll tool on and at least
// one field present; otherwise it does nothing.
void CVorlanView::ReopenEditor() {
    if ((m_wToolFlags & (TOOL_ZOOM | TOOL_SCROLL)) || m_nMode != MODE_INPUT || m_attrList.GetCount() == 0)
        return;
    // With nothing selected, the first field in input order is selected; a negative number means
    // there is none.
    if (m_dwaSelection.empty()) {
        const int32_t first = m_attrList.GetOrderField(0);
        if (first < 0)
            return;
        SetSelection({DWORD(first)});
    }
    // The selection has at least one entry by now, so front() is valid; of several fields the
    // first is opened.
    SendEditor(FE_OPEN, LPARAM(m_dwaSelection.front()));
}

int CVorlanView::RectOverlapsField(const RECT *rc) const {
    if (!rc || !m_tmpl.pFields)
        return 0;
    // The list is a ring whose head, pFields, is no field itself: the walk starts after it and
    // ends on coming back to it, or at a null link.
    for (const CField *f = m_tmpl.pFields->pNext; f && f != m_tmpl.pFields; f = f->pNext) {
        const RECT &r = f->rcField;
        // The comparisons are strict, so rectangles that only touch do not overlap: for a field
        // from 10 to 20, a rectangle with left 20 fails 20 < 20.
        if (rc->left < r.right && r.left < rc->right && rc->top < r.bottom && r.top < rc->bottom)
            return 1;
    }
    return 0;
}

namespace {

// The address holds only until the block is freed, so it must be asked for again after the image
// is replaced.
void *BlockAddress(HGLOBAL h) {
    if (!h)
        return nullptr;
    // The blocks never move: the address stays valid after the unlock.
    void *p = GlobalLock(h);
    GlobalUnlock(h);
    return p;
}

// out must point to room for two ints; a null one gives false, which the callers below turn into
// the answer 0.
bool WritePair(LPARAM out, int a, int b) {
    int *p = platform::FromLParam<int>(out);
    if (!p)
        return false;
    p[0] = a;
    p[1] = b;
    return true;
}

} // namespace

// Messages pass through a chain: OnFieldMessage, this switch, OnFieldOpsMessage, OnUndoMessage,
// and last OnRecordsMessage. A message claimed by one link never reaches the next, so a case added
// here hides any handling of the same message further down.
LRESULT CVorlanView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Fonts, field order, split and scanned pages.
    if (LRESULT result = 0; OnFieldMessage(msg, wParam, lParam, result))
        return result;
    const bool image = m_wndPictFrame.HasImage();
    switch (msg) {
    case UM_GETINNERCELLS:
        if (auto **out = platform::FromLParam<OutLine *>(lParam))
            *out = m_pInnerCells;
        return 0;
    case UM_GETOUTERBORDERS:
        if (auto **out = platform::FromLParam<OutLine *>(lParam))
            *out = m_pOuterCells;
        return 0;
    case UM_GETCELLLIST:
        return platform::ToLParam(m_pInnerCells);
    case UM_CREATEFIELDSINRECT:
        return CreateFieldsInRect(platform::FromLParam<RECT>(lParam));
    case UM_GETTEMPLATE:
        if (auto **out = platform::FromLParam<CTmpl *>(lParam))
            *out = &m_tmpl;
        return 0;
    case UM_GETSELECTION:
        // Hands out the live vector, not a copy: a later SetSelection changes what the receiver
        // sees, and a write through the pointer would not reach the picture frame.
        if (auto **out = platform::FromLParam<std::vector<DWORD> *>(lParam))
            *out = &m_dwaSelection;
        return 0;
    case UM_ISFIELDSELECTED:
        return std::find(m_dwaSelection.begin(), m_dwaSelection.end(), DWORD(lParam)) != m_dwaSelection.end()
                   ? 1
                   : 0;
    case UM_GETFIELDATTR:
        return platform::ToLParam(m_attrList.FindField(int32_t(lParam)));
    case UM_GETATTRLIST:
        return platform::ToLParam(&m_attrList);
    case UM_GETRECORDSTORE:
        return platform::ToLParam(&m_records);
    case UM_GETCURRECORD:
        return m_nCurRecord;
    case UM_GETUNDO:
        return platform::ToLParam(&m_undo);
    case UM_CLEARUNDO:
        m_undo.Reset();
        return 0;
    case UM_GETPICTINFO:
        return platform::ToLParam(&m_pictInfo);
    case UM_GETDIB:
        // Gives the handle, while UM_GETDIBBITS gives the address of the same block.
        return platform::ToLParam(m_hDisplayDib);
    case UM_GETDIBBITS:
        return platform::ToLParam(BlockAddress(m_hDisplayDib));
    case UM_GETIMAGEBITS:
        return platform::ToLParam(BlockAddress(m_hImageBits));
    case UM_GETTOOLSTATE:
        return m_wToolFlags;
    case UM_RESETTOOLS:
        m_wToolFlags = 0;
        return 0;
    case UM_GETBUSYSTATE:
        return m_nBusy;
    case UM_SETMODE:
        return OnSetModeMsg(wParam, lParam);

    // Status bar: answered only while an image is shown.
    case UM_GETMODE:
        // Without an image the answer is -1, because 0 is already MODE_INPUT.
        return image ? m_nMode : -1;
    case UM_GETDPI:
        return image && WritePair(lParam, g_wImageDpi, g_wImageDpi) ? 1 : 0;
    case UM_GETIMAGESIZEMM:
        return image && WritePair(lParam, m_nImageWidthMM, m_nImageHeightMM) ? 1 : 0;
    case UM_GETRECORDPOS:
        // Counted from 1 for display, unlike UM_GETCURRECORD: index 0 of 12 records gives 1 and
        // 12.
        return image && WritePair(lParam, m_nCurRecord + 1, m_nRecordCount) ? 1 : 0;
    case UM_GETZOOMPERCENT:
        return image && m_wndPictFrame.Canvas() ? m_wndPictFrame.Canvas()->GetZoomPercent() : 0;

    case UM_REDRAW:
        m_wndPictFrame.Redraw();
        return 0;
    case UM_SETTINGSCHANGED:
        return OnSettingsChanged();
    case UM_RELOADDISPLAY:
        return OnReloadDisplay();
    case UM_QUERYCLOSE:
        return OnQueryClose();

    case UM_PRINTERCHANGED:
        return OnPrinterChanged(lParam);
    case UM_GETPRINTMARGINS:
        return OnGetPrintMargins(lParam);
    case UM_GETPAPERSIZE:
        return OnGetPaperSize(lParam);
    case UM_GETPAPEROFFSET:
        return OnGetPaperOffset(lParam);
    case UM_SETPAPEROFFSET:
        return OnSetPaperOffset(wParam, lParam);

    case UM_FINDNEXT:
        return OnFindNext(wParam, lParam);
    case UM_REPLACE:
        return OnReplace(lParam);
    case UM_REPLACEALL:
        return OnReplaceAll(lParam);

    // Image corrections (vorlan_view_image_edit.cpp).
    case UM_APPLYSKEW:
        return OnApplySkew();
    case UM_ENDSKEW:
        return OnEndSkew();
    case UM_UNDOIMAGE:
        return OnUndoImage(wParam);

    // Import (vorlan_view_import.cpp).
    case UM_ENDIMPORTPREVIEW:
        return OnEndImportPreview(wParam);
    case UM_GETPREVIEWTEXT:
        return OnGetPreviewText(wParam, lParam);
    default: {
        // Field editing and undo answer their own messages.
        bool handled = false;
        // The handled flag decides, not the result, since 0 is also a valid answer to a handled
        // message.
        LRESULT result = OnFieldOpsMessage(msg, wParam, lParam, handled);
        if (!handled)
            result = OnUndoMessage(msg, wParam, lParam, handled);
        if (!handled)
            return OnRecordsMessage(msg, wParam, lParam);
        return result;
    }
    }
}

// Image corrections: quarter and half turns, turning by a drawn line,
// automatic deskew, erasing a band, noise removal and their image undo.
//
// The corrections themselves work on a copy and write the new work file
// before they answer (model/image_correction); the view takes the result
// over only when all of that succeeded, so a declined or failed correction
// leaves the image, the work files, the display, the cells, the fields and
// the records exactly as they were.
#include "view/form_view/vorlan_view.h"

#include "model/analysis/form_analysis.h"
#include "model/clipboard/undo_record.h"
#include "model/image/work_image.h"
#include "model/image_correction/correction_messages.h"
#include "model/image_correction/image_corrections.h"
#include "model/image_correction/line_skew.h"
#include "model/image_correction/work_file_change.h"
#include "model/template/template_access.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "view/commands/command_ids.h"
#include "view/form_view/view_host.h"

#include <QApplication>
#include <QCursor>

namespace {

void Show(const char *text) {
    if (text)
        platform::AfxMessageBox(QString::fromUtf8(text));
}

TurnKind KindOf(UINT id) {
    switch (id) {
    case ID_IMAGE_ROTATE_RIGHT: return TurnKind::Right;
    case ID_IMAGE_ROTATE_LEFT: return TurnKind::Left;
    case ID_IMAGE_ROTATE_180: return TurnKind::Half;
    default: return TurnKind::Angle;
    }
}

} // namespace

std::string CVorlanView::CorrectionFolder() const {
    // New work files go beside the current one (the "Work" folder).
    const size_t slash = m_strImageFile.find_last_of('/');
    if (slash != std::string::npos)
        return slash == 0 ? std::string("/") : m_strImageFile.substr(0, slash);
    if (const CViewHost *app = GetViewHost())
        return app->WorkFolderPath();
    return ".";
}

bool CVorlanView::ConfirmDiscardFields() const {
    if (m_attrList.GetCount() == 0)
        return true;
    return platform::AfxMessageBox(QString::fromUtf8(kMsgDiscardFields), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CVorlanView::DiscardFields() {
    SetSelection({});
    m_attrList.RemoveAll();
    ClearTmpl(m_tmpl);
    if (auto *pane = dynamic_cast<platform::MessageTarget *>(PaneHost()))
        platform::SendMessage(pane, UM_SETATTRLIST);
}

void CVorlanView::AdoptCorrectedImage(CorrectionResult &result, int resetDisplay) {
    ChangeOverWorkFiles(m_strImageFile, m_strPrevImageFile, result.newFile);
    FreeGlobal(&m_hImageBits);
    FreeGlobal(&m_hImageHeader);
    WorkImage image = result.takeImage();
    m_hImageHeader = image.hHeader;
    m_hImageBits = image.hBits;
    // The analysis frees and rebuilds both cell rings.
    ExtractCells();
    LoadDisplayImage(m_strImageFile, resetDisplay);
}

int CVorlanView::OnRotateImage(UINT id, double angle) {
    if (m_strImageFile.empty() || !m_hImageBits)
        return 0;
    const bool hadFields = m_attrList.GetCount() > 0;
    if (!ConfirmDiscardFields())
        return 0;

    CorrectionResult result;
    {
        platform::WaitCursor wait;
        result = TurnWorkFile(m_strImageFile, CorrectionFolder(), KindOf(id), angle, g_wImageDpi);
    }
    if (!result.ok) {
        Show(result.message);
        return 0;
    }

    // The turned image is safely written: only now is the old form given up.
    m_wndPictFrame.CloseImage();
    DiscardFields();
    m_records.Open();
    m_records.AppendRecord();
    m_nCurRecord = 0;
    m_nRecordCount = m_records.GetRecordCount();
    AdoptCorrectedImage(result, 1);
    SetMode(MODE_FIELD_CREATE, 0);
    if (CViewHost *app = GetViewHost()) {
        if (hadFields)
            app->m_bModified = 1;
        app->m_bImageModified = 1;
    }
    return 1;
}

int CVorlanView::OnAutoDeskew() {
    if (!m_hImageBits || !m_hImageHeader) {
        Show(kMsgSkewNoImage);
        return 0;
    }
    const bool hadFields = m_attrList.GetCount() > 0;
    if (!ConfirmDiscardFields())
        return 0;

    CorrectionResult result;
    {
        platform::WaitCursor wait;
        result = AutoDeskew(WorkImage{m_hImageHeader, m_hImageBits}, CorrectionFolder(), g_wImageDpi);
    }
    if (!result.ok) {
        Show(result.message);
        return 0;
    }

    // The fields are removed but the records kept: the straightened page
    // keeps its data while its fields are made again on the new cells.
    m_wndPictFrame.CloseImage();
    DiscardFields();
    AdoptCorrectedImage(result, 1);
    SetMode(MODE_FIELD_CREATE, 0);
    if (CViewHost *app = GetViewHost()) {
        if (hadFields)
            app->m_bModified = 1;
        app->m_bImageModified = 1;
    }
    return 1;
}

int CVorlanView::AutoDeskewOnOpen() {
    const CViewHost *app = GetViewHost();
    if (!app || app->m_env.nSkewCorrect == 0)
        return 0;
    return OnAutoDeskew();
}

LRESULT CVorlanView::OnApplySkew() {
    const RECT *line = m_wndPictFrame.GetBand();
    const bool hasLine = line && m_wndPictFrame.IsBandShown();
    const LineSkew skew =
        AngleFromLine(hasLine, hasLine ? POINT{line->left, line->top} : POINT{},
                      hasLine ? POINT{line->right, line->bottom} : POINT{});
    if (!skew.ok) {
        Show(skew.message);
        return 0;
    }
    // Only a turn that happened ends the mode; No or a failure leaves the
    // line and the dialog for another try.
    if (!OnRotateImage(ID_IMAGE_DESKEW_MANUAL, skew.angle))
        return 0;
    if (CViewHost *app = GetViewHost())
        app->m_bImageModified = 1;
    platform::PostMessage(FrameTarget(), UM_ENDSKEW);
    return 0;
}

LRESULT CVorlanView::OnEndSkew() {
    platform::PostMessage(FrameTarget(), UM_ENDSKEW);
    return 0;
}

void CVorlanView::OnEraseImage() {
    if (!m_wndPictFrame.HasImage() || !m_wndPictFrame.IsBandShown() || m_strImageFile.empty())
        return;
    const RECT band = *m_wndPictFrame.GetBand();
    m_wndPictFrame.ClearBand();

    CorrectionResult result;
    {
        platform::WaitCursor wait;
        result = EraseBand(m_strImageFile, CorrectionFolder(), band, g_wImageDpi);
    }
    if (!result.ok) {
        Show(result.message);
        m_wndPictFrame.Redraw();
        return;
    }
    AdoptCorrectedImage(result, 0);
    m_undo.SetAction(UNDO_IMAGE_ERASE);
    if (CViewHost *app = GetViewHost())
        app->m_bImageModified = 1;
}

void CVorlanView::OnDenoiseImage() {
    if (!m_wndPictFrame.HasImage() || m_strImageFile.empty())
        return;
    CorrectionResult result;
    {
        platform::WaitCursor wait;
        result = RemoveNoise(m_strImageFile, CorrectionFolder(), g_wImageDpi);
    }
    if (!result.ok) {
        Show(result.message);
        return;
    }
    AdoptCorrectedImage(result, 0);
    m_undo.SetAction(UNDO_IMAGE_NOISE);
    if (CViewHost *app = GetViewHost())
        app->m_bImageModified = 1;
}

LRESULT CVorlanView::OnUndoImage(WPARAM reanalyse) {
    WorkImage image{m_hImageHeader, m_hImageBits};
    // The previous file is read before anything is swapped or freed: a file
    // that cannot be read leaves the image and both names as they were.
    if (!SwapToPreviousWorkFile(m_strImageFile, m_strPrevImageFile, image))
        return 0;
    m_hImageHeader = image.hHeader;
    m_hImageBits = image.hBits;
    if (reanalyse)
        ExtractCells();
    LoadDisplayImage(m_strImageFile, 0);
    return 1;
}

// The display image: the grey or bi-level copy of the working image that the
// canvas paints, rebuilt when the display settings change.
#include "view/form_view/vorlan_view.h"

#include "model/image/work_image.h"
#include "platform/message_box.h"
#include "view/form_view/view_host.h"

#include <utility>

namespace {

const char *const kMsgCannotReadImage = "画像ファイルを読み込めません";
const char *const kMsgImageNotReadable = "画像ファイルが読み込めません";

void ShowError(const char *text) { platform::AfxMessageBox(QString::fromUtf8(text)); }

int DisplayMode() {
    CViewHost *app = GetViewHost();
    return app ? app->m_env.nDisplayMode : 0;
}

// Whole millimetres of a pixel length at dpi, rounded half up; 0 without a
// resolution.
int PixelsToMM(int pixels, int dpi) { return dpi > 0 ? int(double(pixels) / dpi * 25.4 + 0.5) : 0; }

} // namespace

int CVorlanView::LoadDisplayImage(const std::string &path, int reset) {
    // The new display is built aside and replaces the shown one only when it
    // is complete, so a file that cannot be read leaves the canvas painting
    // the old display, never an emptied or half-made one.
    std::string name = path;
    CPictInfo pict;
    InitCPictInfo(&pict);
    pict.pszFileName = name.data();
    LookImageInfo(&pict);

    // A bi-level image is shown from its own bits in either method: the
    // canvas reduces them to grey levels itself, so no full-size grey copy
    // (eight times the page) is ever made.
    const int method = DisplayMode();
    const bool bilevel = method == 1 || pict.nBitCount == 1;
    if (LoadImageFileProc(&pict, bilevel ? PICT_LOAD_BILEVEL : PICT_LOAD_GRAY, 0) != 1) {
        ClearCPictInfo(&pict);
        ShowError(bilevel && method != 1 ? kMsgCannotReadImage : kMsgImageNotReadable);
        return 0;
    }

    HGLOBAL dib = GlobalAlloc(GHND, kWorkHeaderBytes);
    if (!dib || ConvertCPictToDIB(&pict, &dib) != 1) {
        FreeGlobal(&dib);
        ClearCPictInfo(&pict);
        ShowError(kMsgImageNotReadable);
        return 0;
    }

    ClearCPictInfo(&m_pictInfo);
    FreeGlobal(&m_hDisplayDib);
    m_strDisplayFile = std::move(name);
    m_pictInfo = pict;
    m_pictInfo.pszFileName = m_strDisplayFile.data();
    m_hDisplayDib = dib;
    m_nShownDisplayMode = method;

    if (CPictView *canvas = m_wndPictFrame.Canvas())
        canvas->ZoomImages().SetBilevelReduction(method == 1 ? BilevelReduction::BlackWhite
                                                             : BilevelReduction::Grey);
    m_wndPictFrame.OpenImage(path, reset);

    // The program-wide resolution is set by image loading; a display opened
    // before it (or from a file without one) uses the file's own.
    const int dpi = g_wImageDpi > 0 ? int(g_wImageDpi) : int(m_pictInfo.nDpi);
    m_nImageWidthMM = PixelsToMM(m_pictInfo.nWidth, dpi);
    m_nImageHeightMM = PixelsToMM(m_pictInfo.nHeight, dpi);
    return 1;
}

LRESULT CVorlanView::OnSettingsChanged() {
    if (!m_wndPictFrame.HasImage())
        return 0;
    if (DisplayMode() != m_nShownDisplayMode)
        LoadDisplayImage(m_strImageFile, 0);
    return 0;
}

LRESULT CVorlanView::OnReloadDisplay() {
    const bool editing = m_nMode == MODE_INPUT && !m_dwaSelection.empty();
    if (editing)
        SendEditor(FE_COMMIT);
    if (m_pictInfo.pszFileName)
        m_wndPictFrame.OpenImage(m_strDisplayFile, 0);
    if (editing && !m_dwaSelection.empty())
        SendEditor(FE_OPEN_FIELD, LPARAM(m_dwaSelection.front()));
    return 0;
}

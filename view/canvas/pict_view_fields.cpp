// The canvas's field layer: what the renderer draws from is gathered from
// the view's answers at each paint, and the font-size questions are put to
// the renderer with the same form and settings, so screen, fitting and the
// printer follow one set of rules.
#include "view/canvas/pict_view.h"

#include "model/attr/field_attr_list.h"
#include "model/image/work_image.h"
#include "model/records/record_store.h"
#include "platform/formdef/formdef.h"
#include "platform/messages.h"
#include "view/commands/view_flags.h"
#include "view/form_view/view_host.h"
#include "view/print/record_printer.h"
#include "view/render/field_fit.h"
#include "view/render/field_layer.h"

#include <QPainter>

#include <vector>

using platform::SendMessage;
using platform::ToLParam;

namespace {

// The working image's resolution, or the display's while none is set.
int LayerDpi(const CPictInfo *pi) { return g_wImageDpi ? g_wImageDpi : (pi && pi->nDpi > 0 ? pi->nDpi : 0); }

render::RenderSettings CurrentSettings(int dpi) {
    if (const CViewHost *app = GetViewHost())
        return render::RenderSettingsOf(*app, dpi, g_bShowFieldOrder != 0, g_bSampleText != 0);
    render::RenderSettings s;
    s.nImageDpi = dpi;
    s.bShowFieldOrder = g_bShowFieldOrder != 0;
    s.bSampleText = g_bSampleText != 0;
    return s;
}

// The form as the view hands it out, with storage for the spans.
struct LayerForm {
    render::FieldLayerParams params;
    std::vector<int> selected;
};

void FillForm(LayerForm &form, platform::MessageTarget *view, int dpi) {
    render::FieldLayerParams &p = form.params;
    CTmpl *tmpl = nullptr;
    SendMessage(view, UM_GETTEMPLATE, 0, ToLParam(&tmpl));
    p.tmpl = tmpl;
    p.attrs = reinterpret_cast<const CFieldAttrList *>(SendMessage(view, UM_GETATTRLIST));
    p.records = reinterpret_cast<CRecordStore *>(SendMessage(view, UM_GETRECORDSTORE));
    p.currentRecord = int(SendMessage(view, UM_GETCURRECORD));
    std::vector<DWORD> *selection = nullptr;
    SendMessage(view, UM_GETSELECTION, 0, ToLParam(&selection));
    if (selection)
        form.selected.assign(selection->begin(), selection->end());
    p.selectedFields = form.selected;
    int offset[2] = {0, 0};
    SendMessage(view, UM_GETPAPEROFFSET, 0, ToLParam(offset));
    p.paperOffset = POINT{offset[0], offset[1]};
    p.settings = CurrentSettings(dpi);
}

} // namespace

void CPictView::DrawFieldLayer(QPainter &painter, const QRect &dirty) {
    if (!m_hWndView)
        return;
    LayerForm form;
    FillForm(form, m_hWndView, LayerDpi(Pict()));
    render::FieldLayerParams &p = form.params;
    if (!p.tmpl || !p.attrs)
        return;
    p.selectionRects = m_arrSelRects;
    p.mode = m_nMode;
    p.scale = Scale();
    p.origin = POINT{m_ptOrigin.x(), m_ptOrigin.y()};
    p.hasFocus = m_bHasFocus != 0;
    render::ViewMessageCallbacks callbacks(m_hWndView);
    p.callbacks = &callbacks;
    painter.save();
    render::DrawFieldLayer(painter, p, dirty);
    painter.restore();
}

void CPictView::InitialFontSize(const RECT &rc, int &size, const char *face, int weight, bool italic) const {
    render::InitialFontSize(rc, size, face, weight, italic, CurrentSettings(LayerDpi(Pict())));
}

bool CPictView::AutoFitFontSize(FieldAttrRec &attr, const RECT &rc, int &size, bool adjust,
                                const std::string *text, int record) const {
    LayerForm form;
    FillForm(form, m_hWndView, LayerDpi(Pict()));
    form.params.mode = m_nMode;
    form.params.scale = 1.0; // fitting is measured in image pixels
    render::ViewMessageCallbacks callbacks(m_hWndView);
    form.params.callbacks = &callbacks;
    if (record < 0)
        record = form.params.currentRecord;
    return render::AutoFitFontSize(attr, rc, size, adjust, text, record, form.params);
}

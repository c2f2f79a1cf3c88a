#pragma once
// What the field layer of the canvas is drawn from: the form (template,
// attribute list, record store), the canvas's state (mode, zoom, origin,
// selection, dividers) and the settings, filled by the canvas from the
// view's answers, and the few questions it asks the view while it draws.
#include "model/attr/field_attr_list.h"
#include "model/records/record_store.h"
#include "platform/formdef/formdef.h"
#include "platform/message_target.h"
#include "platform/win_types.h"

#include <QRect>

#include <cstdint>
#include <span>
#include <string>

class QPainter;

namespace render {

// Canvas modes (the canvas's m_nMode values).
constexpr int CANVAS_FIELD_EDIT = 2;
constexpr int CANVAS_INPUT = 4;
constexpr int CANVAS_FRAME_EDIT = 5;
constexpr int CANVAS_DIVIDER = 6;
constexpr int CANVAS_IMPORT_PREVIEW = 7;
constexpr int CANVAS_FIELD_ORDER = 8;
constexpr int CANVAS_FIND = 9;
constexpr int CANVAS_SKEW_LINE = 10;
constexpr int CANVAS_PRINT_SCALE = 11;

// Fixed screen colours (0x00BBGGRR).
constexpr COLORREF kFrameColour = 0xFF0000;          // frames, cells and control rectangles
constexpr COLORREF kFormulaFrameColour = 0x008000;   // frame of a formula field
constexpr COLORREF kSelectedFieldFill = 0xC0C000;
constexpr COLORREF kFormulaFill = 0x00FF00;
constexpr COLORREF kSelectedFormulaFill = 0x00C000;
constexpr COLORREF kSelectedErrorFill = 0x0000C0;
constexpr COLORREF kOrderAssignedFill = 0xFFFF00;
constexpr COLORREF kOrderPendingFill = 0x80FFFF;

// The settings the field layer and the fitting read.
struct RenderSettings {
    COLORREF crFieldFill = 0xFFFFFF;
    COLORREF crErrorFill = 0x0000FF;
    COLORREF crCombLine = 0x808080;
    bool bTransparent = false;
    bool bAutoFitText = false;
    int32_t nMarginLeft = 0; // inner margins, micrometres (with bAutoFitText)
    int32_t nMarginTop = 0;
    int32_t nMarginRight = 0;
    int32_t nMarginBottom = 0;
    int nPrintScaleX = 100; // percent; held to 80..120 wherever it is used
    int nPrintScaleY = 100;
    int nImageDpi = 0;      // resolution of the form image
    bool bShowFieldOrder = false;
    bool bSampleText = false;
};

// The settings of an application object (its environment block and
// print-scale percentages) with the program-wide image resolution and flags.
template <typename App>
RenderSettings RenderSettingsOf(const App &app, int imageDpi, bool showFieldOrder, bool sampleText) {
    RenderSettings s;
    s.crFieldFill = app.m_env.crFieldFill;
    s.crErrorFill = app.m_env.crErrorFill;
    s.crCombLine = app.m_env.crCombLine;
    s.bTransparent = app.m_env.bTransparent;
    s.bAutoFitText = app.m_env.bAutoFitText;
    s.nMarginLeft = app.m_env.nMarginLeft;
    s.nMarginTop = app.m_env.nMarginTop;
    s.nMarginRight = app.m_env.nMarginRight;
    s.nMarginBottom = app.m_env.nMarginBottom;
    s.nPrintScaleX = app.m_nPrintScaleX;
    s.nPrintScaleY = app.m_nPrintScaleY;
    s.nImageDpi = imageDpi;
    s.bShowFieldOrder = showFieldOrder;
    s.bSampleText = sampleText;
    return s;
}

// What the canvas asks the view while the layer is drawn, and the canvas's
// own trackers and editor.
class FieldLayerCallbacks {
public:
    virtual ~FieldLayerCallbacks() = default;
    // The numeric value of a formula field in the current record.
    virtual double FieldValue(int field) { return 0.0; }
    // The import row's value for the field (Shift-JIS) while an import is
    // previewed; false when the field has none.
    virtual bool PreviewText(int field, std::string &text) { return false; }
    // The field's input-order position, -1 when it has none.
    virtual int OrderIndex(int field) { return -1; }
    // Whether the field got its position in the running order edit.
    virtual bool IsOrderAssigned(int field) { return false; }
    // Draws tracker `index` of the selection around rc (canvas pixels).
    virtual void DrawTracker(QPainter &painter, int index, const QRect &rc, int handleSize) {}
    // Gives the focus to the open in-place editor, if any.
    virtual void FocusEditor() {}
};

// The questions put to the view as its private messages.
class ViewMessageCallbacks : public FieldLayerCallbacks {
public:
    explicit ViewMessageCallbacks(platform::MessageTarget *view) : m_view(view) {}
    double FieldValue(int field) override;
    bool PreviewText(int field, std::string &text) override;
    int OrderIndex(int field) override;
    bool IsOrderAssigned(int field) override;

private:
    platform::MessageTarget *m_view;
};

struct FieldLayerParams {
    const CTmpl *tmpl = nullptr;
    const CFieldAttrList *attrs = nullptr;
    CRecordStore *records = nullptr;
    int currentRecord = 0;
    std::span<const int> selectedFields;   // field numbers
    std::span<const RECT> selectionRects;  // image pixels, in selection order
    std::span<const int> vDividers;        // split guides, image pixels
    std::span<const int> hDividers;
    int mode = CANVAS_INPUT;
    double scale = 1.0;      // display scale s
    POINT origin{};          // scroll origin, added to every position
    POINT paperOffset{};     // whole-paper position correction, 0.1 mm
    bool hasFocus = false;
    RenderSettings settings;
    FieldLayerCallbacks *callbacks = nullptr; // null: nothing is asked
};

} // namespace render

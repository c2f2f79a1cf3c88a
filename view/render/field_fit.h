#pragma once
// Font sizes of fields: whether a field's text fits at a size, the largest
// size from 6 to 72 points at which its value fits, and the size a new field
// gets from its height. Everything is measured in image pixels with fonts
// sized for the image resolution, so no answer depends on the zoom.
#include "model/attr/field_attr_rec.h"
#include "view/render/render_params.h"

#include <string>

namespace render {

constexpr int kMinFitFontSize = 6;
constexpr int kMaxFitFontSize = 72;

// The inner margins in image pixels (left, top, right, bottom), all 0 unless
// automatic fitting is on.
RECT ImageMargins(const RenderSettings &settings);
// The same at display scale s, in canvas pixels.
RECT ScreenMargins(const RenderSettings &settings, double s);

// The character height in image pixels of size points: trunc(size * dpi / 72
// + 0.5), in the print-scale mode divided by the vertical percentage.
long long ImageFontHeight(int size, const RenderSettings &settings, int mode);

// Whether text, laid out in rc (image pixels) with margins at size points
// with the field's settings, fits entirely.
bool LayoutFieldText(const RECT &rc, const RECT &margins, const std::string &text, int size,
                     const FieldAttrRec &attr, const RenderSettings &settings, int mode);

// The same with the image margins of the settings; an empty text fits.
bool TextFits(const RECT &rc, const std::string &text, int size, const FieldAttrRec &attr,
              const RenderSettings &settings, int mode);

// The largest size at which the field's value fits, searched from its
// current size (held to 6..72) and stored in size. text null: the value of
// the field in record (-1: the current record), "あ" when it has no cell.
// With line or digit counts given, a value that needs more than the field
// has returns false and leaves size alone, unless adjust grows the count in
// attr first.
bool AutoFitFontSize(FieldAttrRec &attr, const RECT &rc, int &size, bool adjust, const std::string *text,
                     int record, const FieldLayerParams &form);

// The size for a new field of rectangle rc (image pixels); face null means
// "ＭＳ ゴシック" (Shift-JIS).
void InitialFontSize(const RECT &rc, int &size, const char *face, int weight, bool italic,
                     const RenderSettings &settings);

// Whether the sample character "あ" at size points is lower than r less the
// margins across it (image pixels).
bool SampleFits(const RECT &r, const RECT &margins, int size, const char *face, int weight, bool italic,
                const RenderSettings &settings);

// The text a field shows (Shift-JIS, output rules applied): a formula's
// value, else the import row's value in the preview, else the record's
// cell (missing: `missing`). fits is cleared when a formula's integer part
// is longer than 15 characters.
std::string FieldDisplayText(const FieldAttrRec &attr, int record, const FieldLayerParams &form, bool preview,
                             const std::string &missing, bool *fits);

} // namespace render

/*
 * Measures field text in image pixels and derives font sizes from the result. LayoutFieldText is
 * the core: it cuts a field into slots, puts one line of text into each and reports whether the
 * whole text went in. AutoFitFontSize and InitialFontSize pass a size test to SearchSize, which
 * walks through whole point sizes. FieldDisplayText supplies the text, output format applied. Each
 * test selects its own font on the measuring device, so a font selected before does not survive a
 * call.
 */
#include "view/render/field_fit.h"

#include "model/format/number_text.h"
#include "model/format/text_format.h"
#include "model/layout/text_layout.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "view/draw/field_font_of.h"
#include "view/draw/field_slots.h"
#include "view/draw/units.h"
#include "view/render/measure_device.h"

#include <algorithm>

namespace render {

namespace {

constexpr char kDefaultFace[] = "ＭＳ ゴシック";
constexpr char kSampleChar[] = "あ";
// A formula result with a longer integer part does not fit any field.
constexpr size_t kMaxIntegerDigits = 15;

// Searches from start (held to 6..72): up while the next size fits, or down
// from a start that does not fit until a size fits or 6 has been tried.
template <typename Fits> int SearchSize(int start, Fits fits) {
    // The upward walk ends at the first failure: from 10, with 11 and 12 fitting and 13 not, the
    // result is 12, and sizes above 13 are not tried.
    int k = std::clamp(start, kMinFitFontSize, kMaxFitFontSize);
    if (fits(k)) {
        while (k < kMaxFitFontSize && fits(k + 1))
            ++k;
        return k;
    }
    while (k > kMinFitFontSize) {
        --k;
        if (fits(k))
            break;
    }
    return k;
}

} // namespace

RECT ImageMargins(const RenderSettings &s) { return ScreenMargins(s, 1.0); }

RECT ScreenMargins(const RenderSettings &s, double scale) {
    if (!s.bAutoFitText)
        return RECT{};
    const int dpi = s.nImageDpi;
    return RECT{units::MicrometresToPixels(s.nMarginLeft, dpi, scale), units::MicrometresToPixels(s.nMarginTop, dpi, scale),
                units::MicrometresToPixels(s.nMarginRight, dpi, scale),
                units::MicrometresToPixels(s.nMarginBottom, dpi, scale)};
}

long long ImageFontHeight(int size, const RenderSettings &s, int mode) {
    // 10 points at 300 dpi are 41.67 pixels, plus 0.5 and cut: 42. In the print-scale mode at 50
    // percent the 42.17 is doubled before it is cut, giving 84.
    const double x = std::clamp(double(size) * s.nImageDpi / 72.0, 0.0, double(kMaxFieldFontHeight));
    if (mode == CANVAS_PRINT_SCALE)
        return static_cast<long long>((x + 0.5) * 100 / units::SanePrintScale(s.nPrintScaleY));
    return static_cast<long long>(x + 0.5);
}

bool LayoutFieldText(const RECT &rc, const RECT &m, const std::string &text, int size, const FieldAttrRec &attr,
                     const RenderSettings &settings, int mode) {
    QtTextDevice &dc = MeasureDevice();
    const bool vertical = attr.wLayout & ATTR_LAYOUT_VERTICAL;
    const FieldFontDesc desc = FieldFontOf(attr, ImageFontHeight(size, settings, mode));
    dc.SelectFont(MakeFieldFont(desc), vertical);
    const int cy = dc.LineHeight();
    const int o = desc.italic ? dc.AbcOverhang() : 0;

    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    const int extent = vertical ? width : height;
    // extent is the side on which lines stack (height for rows, width for vertical columns) and
    // across the margins on that side. Each slot gives up both margins, not just the outer ones.
    const int across = vertical ? m.left + m.right : m.top + m.bottom;
    int n = 1;
    if (attr.wLayout & ATTR_LAYOUT_MULTILINE) {
        if (attr.wLayout & ATTR_LAYOUT_LINECOUNT)
            n = attr.nLines;
        else
            n = FillModeSlots(extent, cy, across, 1, false).count;
    }
    n = SaneSlotCount(n, extent);
    const int d = static_cast<int>(double(extent) / n + 0.5);
    // An extent of 100 with 3 lines gives slots of 33; with margins of 2 and 2 the line height
    // must stay below 29, and 29 itself does not fit.
    if (cy >= d - across)
        return false;

    const int along = vertical ? height - m.bottom - m.top : width - m.left - m.right;
    // The overhang of an italic font is taken off before a line is broken and counted again in the
    // width test below.
    const int available = along - o;
    int pos = 0;
    std::string line;
    for (int i = 0; i < n; ++i) {
        // -1 means the text ended in an earlier slot; the slots left over need no test.
        if (pos == -1)
            return true;
        RECT slot;
        if (!vertical) {
            // Each top is computed from i, not by adding d, so rounding does not pile up: height
            // 100 in 3 slots starts at 0, 33 and 67.
            const int top = rc.top + static_cast<int>(double(i) * height / n + 0.5);
            slot = RECT{rc.left, top, rc.right, top + d};
        } else {
            // Vertical columns run from right to left, so the first line takes the rightmost slot.
            const int left = rc.left + static_cast<int>(double(n - 1 - i) * width / n + 0.5);
            slot = RECT{left, rc.top, left + d, rc.bottom};
        }
        const int start = pos;
        pos = GetNextLine(dc, pos, text, line, available, attr);
        if (attr.wLayout & ATTR_LAYOUT_DIGITS) {
            const bool ok = vertical ? FitsDigitCellsVert(dc, line, slot, m, attr, o)
                                     : FitsDigitCellsHorz(dc, line, slot, m, attr, o);
            if (!ok)
                return false;
        } else if (dc.GetTextExtent(line).cx + o >= along) {
            return false;
        }
        // A line that takes nothing would come back the same in every slot.
        if (pos == start && line.empty())
            return false;
    }
    // The slots are used up: the text fits only if the last line also reached its end.
    return pos == -1 || static_cast<size_t>(pos) >= text.size();
}

bool TextFits(const RECT &rc, const std::string &text, int size, const FieldAttrRec &attr,
              const RenderSettings &settings, int mode) {
    if (text.empty())
        return true;
    return LayoutFieldText(rc, ImageMargins(settings), text, size, attr, settings, mode);
}

std::string FieldDisplayText(const FieldAttrRec &attr, int record, const FieldLayerParams &form, bool preview,
                             const std::string &missing, bool *fits) {
    std::string text;
    bool have = false;
    if (preview && form.callbacks)
        have = form.callbacks->PreviewText(attr.nFieldNo, text);
    if (!have) {
        std::optional<std::string> cell;
        if (form.records)
            cell = form.records->GetCell(record, attr.nFieldNo);
        // An emptied cell is no text, as a missing one.
        text = cell && !cell->empty() ? std::move(*cell) : missing;
    }
    // Comes after the preview and the cell and replaces what they gave. Without callbacks the
    // value is 0.
    if (attr.pFormula) {
        const double value = form.callbacks ? form.callbacks->FieldValue(attr.nFieldNo) : 0.0;
        FormatDecimal(value, text, FormulaDecimals(attr.nDecimals));
        // Without a point, find gives npos and the whole text is counted. fits is only ever
        // cleared here, so the caller sets it to true beforehand.
        const size_t point = text.find('.');
        if (fits && CountChars(std::string_view(text).substr(0, point)) > kMaxIntegerDigits)
            *fits = false;
    }
    ApplyOutputFormat(text, attr);
    return text;
}

bool AutoFitFontSize(FieldAttrRec &attr, const RECT &rc, int &size, bool adjust, const std::string *text, int record,
                     const FieldLayerParams &form) {
    std::string value;
    if (text) {
        value = *text;
        ApplyOutputFormat(value, attr);
    } else {
        // The sample character stands in for an empty cell, so that there is something to measure.
        value = FieldDisplayText(attr, record < 0 ? form.currentRecord : record, form, false,
                                 platform::Sjis(kSampleChar), nullptr);
    }
    // Counts are checked before sizes, as a smaller font does not make room for more characters or
    // lines than the field has. With one line of 5 digits and a value of 7 characters, adjust
    // raises nDigits to 7, and the search below already lays out with 7.
    if (attr.wLayout & ATTR_LAYOUT_LINECOUNT) {
        if (attr.wLayout & ATTR_LAYOUT_DIGITS) {
            if (attr.nLines == 1) {
                const int chars = static_cast<int>(std::min<size_t>(CountChars(value), 32767));
                if (chars > attr.nDigits) {
                    if (!adjust)
                        return false;
                    attr.nDigits = chars;
                }
            } else if (attr.nLines > 1) {
                const int lines = CountLines(value, attr.nDigits);
                if (lines > attr.nLines) {
                    if (!adjust)
                        return false;
                    attr.nLines = lines;
                }
            }
        } else if (attr.nLines > 1) {
            const int lines = CountLines(value, 0);
            if (lines > attr.nLines) {
                if (!adjust)
                    return false;
                attr.nLines = lines;
            }
        }
    }
    const RECT margins = ImageMargins(form.settings);
    size = SearchSize(attr.nFontSize, [&](int k) {
        return LayoutFieldText(rc, margins, value, k, attr, form.settings, form.mode);
    });
    return true;
}

bool SampleFits(const RECT &r, const RECT &m, int size, const char *face, int weight, bool italic,
                const RenderSettings &settings) {
    FieldFontDesc desc;
    desc.face = std::string(PlainFaceName(face ? face : platform::Sjis(kDefaultFace)));
    // Rounds to the nearest pixel in integers: 10 points at 300 dpi give (3000 + 36) / 72 = 42.
    // The lower bound keeps a resolution of 0 from giving a height of 0.
    desc.height = -static_cast<int>(std::clamp<long long>((static_cast<long long>(size) * settings.nImageDpi + 36) / 72,
                                                          1, kMaxFieldFontHeight));
    desc.weight = weight;
    desc.italic = italic;
    QtTextDevice &dc = MeasureDevice();
    dc.SelectFont(MakeFieldFont(desc), false);
    return dc.GetTextExtent(platform::Sjis(kSampleChar)).cy < r.bottom - r.top - m.bottom - m.top;
}

void InitialFontSize(const RECT &rc, int &size, const char *face, int weight, bool italic,
                     const RenderSettings &settings) {
    const RECT ms = ImageMargins(settings);
    const int dpi = settings.nImageDpi > 0 ? settings.nImageDpi : 72;
    // A cell lower than its margins still makes a font of one pixel.
    const int cell = std::max(1, int(rc.bottom - rc.top) - int(ms.bottom) - int(ms.top));
    // Only a first guess: a cell of 50 pixels at 300 dpi is 12 points, and the search moves on
    // from there by measuring.
    const int start = static_cast<int>(double(cell) * 72 / dpi + 0.5);
    const RECT r{0, 0, rc.right - rc.left, rc.bottom - rc.top};
    size = SearchSize(start, [&](int k) { return SampleFits(r, ms, k, face, weight, italic, settings); });
}

} // namespace render

/*
 * Draws the fields of a form onto a canvas: fills, pictures, texts and marks first, then frames,
 * selection, dividers and labels over them. DrawFieldLayer runs these passes over the template's
 * fields; DrawContent chooses text and colour for one field and leaves the placing to DrawText and
 * the line functions. Lines are broken and tested at image resolution and scaled afterwards, so
 * they break alike at each zoom. A static cache keeps the fit result and the recorded glyphs
 * between paints.
 */
#include "view/render/field_layer.h"

#include "model/format/text_format.h"
#include "model/layout/text_layout.h"
#include "platform/messages.h"
#include "platform/paint/color.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "view/draw/even_spacing.h"
#include "view/draw/field_font_of.h"
#include "view/draw/field_slots.h"
#include "view/draw/qt_text_device.h"
#include "view/draw/units.h"
#include "view/render/field_fit.h"
#include "view/render/field_marks.h"
#include "view/render/measure_device.h"
#include "view/render/text_plan.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render {

// ---- questions put to the view as messages --------------------------------

double ViewMessageCallbacks::FieldValue(int field) {
    // The view writes through the address of this local, so the message has to be sent, not
    // posted. A view that leaves it alone yields 0.
    double value = 0.0;
    platform::SendMessage(m_view, UM_GETFIELDVALUE, WPARAM(field), platform::ToLParam(&value));
    return value;
}

bool ViewMessageCallbacks::PreviewText(int field, std::string &text) {
    // Only an answer of 1 counts as a preview text; otherwise FieldDisplayText goes on to the
    // record's cell.
    return platform::SendMessage(m_view, UM_GETPREVIEWTEXT, WPARAM(field), platform::ToLParam(&text)) == 1;
}

int ViewMessageCallbacks::OrderIndex(int field) {
    // The field number travels in LPARAM here and in the next message, but in WPARAM in the two
    // above; the view's handler has to read the matching one.
    return static_cast<int>(platform::SendMessage(m_view, UM_GETORDERINDEX, 0, LPARAM(field)));
}

bool ViewMessageCallbacks::IsOrderAssigned(int field) {
    return platform::SendMessage(m_view, UM_ISORDERASSIGNED, 0, LPARAM(field)) == 1;
}

namespace {

constexpr char kSampleText[] = "ああ";
constexpr int kTrackerHandleSize = 6;
constexpr int kSelectionFrameWidth = 9; // image pixels at full size

int Trunc(double v) { return static_cast<int>(v); }

RECT Shrunk(const RECT &r, const RECT &m) { return RECT{r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom}; }

// A rectangle with exclusive right and bottom edges as Qt's.
QRect ToQRect(const RECT &r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

void FillRect(QPainter &p, const RECT &r, COLORREF colour) {
    if (r.right > r.left && r.bottom > r.top)
        p.fillRect(ToQRect(r), ToQColor(colour));
}

// The outline of r (1 pixel inside its exclusive edges) in colour.
void FrameRect(QPainter &p, const RECT &r, const QColor &colour) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Four solid fills: much cheaper than a pen's outline on the raster device.
    const int w = r.right - r.left, h = r.bottom - r.top;
    p.fillRect(r.left, r.top, w, 1, colour);
    if (h > 1)
        p.fillRect(r.left, r.bottom - 1, w, 1, colour);
    // The side bars leave out the corner rows, so no pixel is painted twice, and a rectangle of
    // one or two rows needs no sides.
    if (h > 2) {
        p.fillRect(r.left, r.top + 1, 1, h - 2, colour);
        if (w > 1)
            p.fillRect(r.right - 1, r.top + 1, 1, h - 2, colour);
    }
}

bool IsSelected(const FieldLayerParams &params, int field) {
    return std::find(params.selectedFields.begin(), params.selectedFields.end(), field) != params.selectedFields.end();
}

// The character height in canvas pixels of size points at scale s.
long long ZoomedFontHeight(int size, const FieldLayerParams &params) {
    const RenderSettings &st = params.settings;
    // The scale enters before the rounding: 10 points at 300 dpi are 41.67 pixels, at scale 0.25
    // 10.42, which becomes 10. The clamp bounds the height before it is converted to an integer.
    const double x = std::clamp(double(size) * st.nImageDpi / 72.0 * params.scale, 0.0, double(kMaxFieldFontHeight));
    if (params.mode == CANVAS_PRINT_SCALE)
        return static_cast<long long>((x + 0.5) * 100 / units::SanePrintScale(st.nPrintScaleY));
    return static_cast<long long>(x + 0.5);
}

// The fields' records by field number, looked up once a paint.
class AttrIndex {
public:
    // The table is as long as the highest field number, so numbers outside 0..65535 are passed
    // over. Of two records with the same number the first one counts. The pointers belong to the
    // list, which must stay unchanged while the index is in use.
    explicit AttrIndex(const CFieldAttrList *list) {
        if (!list)
            return;
        for (int i = 0; i < list->GetCount(); ++i) {
            const FieldAttrRec *rec = list->GetAt(i);
            if (!rec || rec->nFieldNo < 0 || rec->nFieldNo > 65535)
                continue;
            if (size_t(rec->nFieldNo) >= m_byNumber.size())
                m_byNumber.resize(size_t(rec->nFieldNo) + 1, nullptr);
            if (!m_byNumber[size_t(rec->nFieldNo)])
                m_byNumber[size_t(rec->nFieldNo)] = rec;
        }
    }
    const FieldAttrRec *Find(int number) const {
        return number >= 0 && size_t(number) < m_byNumber.size() ? m_byNumber[size_t(number)] : nullptr;
    }

private:
    std::vector<const FieldAttrRec *> m_byNumber;
};

UINT VerticalFormat(const FieldAttrRec &attr) {
    // In fill mode the rows follow a fixed pitch, and the field's own vertical alignment is not
    // used.
    if (IsFillMode(attr))
        return DT_TOP;
    return attr.nAlignV == 1 ? DT_VCENTER : attr.nAlignV == 2 ? DT_BOTTOM : DT_TOP;
}

// The characters of a Shift-JIS line.
std::vector<std::string_view> Characters(std::string_view text) {
    // Steps by whole Shift-JIS characters, so a two-byte character is not cut. The views point
    // into text, which must outlive them.
    std::vector<std::string_view> chars;
    for (size_t p = 0; p < text.size(); p = platform::SjisNext(text, p))
        chars.push_back(text.substr(p, platform::SjisCharLen(text, p)));
    return chars;
}

// The line's length at image resolution, scaled to the canvas.
int ScaledImageLength(QtTextDevice &imageFont, const std::string &line, double s, int imageOverhang) {
    // The overhang is added before scaling, and the sum is rounded once.
    return Trunc((imageFont.GetTextExtent(line).cx + imageOverhang) * s + 0.5);
}

// The image font decides where lines break and how long they are; the zoomed font only draws them.
// Breaking by the zoomed font's rounded widths could give other lines than the fit test saw. R and
// M are in canvas pixels, rcImg and K in image pixels. Both fonts are selected anew for each text,
// since the devices still hold the last field's.
void DrawText(QtTextDevice &zoomed, const FieldAttrRec &attr, const std::string &text, const RECT &R, const RECT &rcImg, const RECT &M, const RECT &K,
              const FieldLayerParams &params) {
    const bool vertical = attr.wLayout & ATTR_LAYOUT_VERTICAL;
    const double s = params.scale;
    QtTextDevice &imageDev = MeasureDevice();
    const FieldFontDesc zoomedDesc = FieldFontOf(attr, ZoomedFontHeight(attr.nFontSize, params));
    const FieldFontDesc imageDesc = FieldFontOf(attr, ImageFontHeight(attr.nFontSize, params.settings, params.mode));
    zoomed.SelectFont(MakeFieldFont(zoomedDesc), vertical);
    imageDev.SelectFont(MakeFieldFont(imageDesc), vertical);
    const int o = zoomedDesc.italic ? zoomed.AbcOverhang() : 0;
    const int oi = imageDesc.italic ? imageDev.AbcOverhang() : 0;
    const int ti = imageDev.LineHeight();

    const int imgW = rcImg.right - rcImg.left, imgH = rcImg.bottom - rcImg.top;
    const bool fill = IsFillMode(attr);
    int n = 1, p = 0;
    if (attr.wLayout & ATTR_LAYOUT_MULTILINE) {
        if (attr.wLayout & ATTR_LAYOUT_LINECOUNT) {
            n = attr.nLines;
        } else {
            // The rows of paper: the same rule as the printer's, in image pixels.
            const FillSlots rows =
                FillModeSlots(vertical ? imgW : imgH, ti, vertical ? K.left + K.right : K.top + K.bottom, 0, true);
            p = rows.pitch;
            n = rows.count;
        }
    }
    // n divides the canvas height or width below, so it goes through the same bounding as in
    // LayoutFieldText.
    n = SaneSlotCount(n, std::max(vertical ? imgW : imgH, 1));

    int pos = 0;
    std::string line;
    if (!vertical) {
        const int d = (R.bottom - R.top) / n;
        const int available = imgW - oi - K.left - K.right;
        for (int i = 0; i < n && pos != -1; ++i) {
            RECT row{R.left, 0, R.right, 0};
            if (fill) {
                // p is in image pixels and i * p is scaled as a whole: a pitch of 15 at scale 0.5
                // gives tops at 0, 8, 15 and 23 with no error adding up. The last row is cut off
                // at the field's bottom.
                row.top = R.top + Trunc(i * p * s + 0.5);
                row.bottom = std::min<LONG>(row.top + Trunc(p * s + 0.5), R.bottom);
            } else {
                // The tops are spread over the full height while d is rounded down: height 100 in
                // 3 rows starts at 0, 33 and 67, each row 33 high.
                row.top = R.top + Trunc(double(R.bottom - R.top) * i / n + 0.5);
                row.bottom = row.top + d;
            }
            const int start = pos;
            // pos carries the reading position from row to row; -1 ends the loop, and a row that
            // takes nothing stops it too.
            pos = GetNextLine(imageDev, pos, text, line, available, attr);
            if (attr.wLayout & ATTR_LAYOUT_DIGITS) {
                DrawDigitCellsHorz(zoomed, line, row, M, attr, +1, o);
            } else {
                const RECT clip = Shrunk(row, M);
                // The clip keeps glyphs out of the margins and the neighbouring rows. It stays on
                // the device until reset, so it is lifted again before the next row.
                zoomed.SelectClipRect(&clip);
                DrawHorizontalLine(zoomed, line, clip, attr, s, imageDev, o, oi);
                zoomed.SelectClipRect(nullptr);
            }
            if (pos == start && line.empty())
                break;
        }
    } else {
        const int d = (R.right - R.left) / n;
        const int available = imgH - oi - K.bottom - K.top;
        for (int i = 0; i < n && pos != -1; ++i) {
            RECT col{0, R.top, 0, R.bottom};
            if (fill) {
                // The first column is at the right edge and the following ones move left; the last
                // is cut off at the field's left edge.
                col.right = R.right - Trunc(i * p * s + 0.5);
                col.left = std::max<LONG>(col.right - Trunc(p * s + 0.5), R.left);
            } else {
                // With a width of 90 and 3 columns, the first line gets the column starting at 60,
                // the last the one at 0.
                col.left = R.left + Trunc(double(R.right - R.left) * (n - 1 - i) / n + 0.5);
                col.right = col.left + d;
            }
            const int start = pos;
            pos = GetNextLine(imageDev, pos, text, line, available, attr);
            if (attr.wLayout & ATTR_LAYOUT_DIGITS) {
                DrawDigitCellsVert(zoomed, line, col, M, attr, +1, o);
            } else {
                const int cy = zoomed.LineHeight();
                // Placed by its image length, the length it is drawn to.
                const int L = attr.nAlignV == 3 ? zoomed.GetTextExtent(line).cx + o
                                                : ScaledImageLength(imageDev, line, s, oi);
                const int colW = col.right - col.left, colH = col.bottom - col.top;
                // x is the right edge of the glyph column. Centred in a column 40 wide with a line
                // height of 20 it is 20 + 10 = 30, so the glyphs cover 10 to 30; aligned left it
                // is one line height plus the margin from the left.
                int x;
                if (fill || attr.nAlignH == 2)
                    x = col.right - M.right;
                else if (attr.nAlignH == 1)
                    x = col.left + colW / 2 + cy / 2;
                else
                    x = col.left + cy + M.left;
                int y;
                if (attr.nAlignV == 1)
                    y = col.top + (colH / 2 - L / 2);
                else if (attr.nAlignV == 2)
                    y = col.bottom - L - M.bottom;
                else
                    y = col.top + M.top;
                DrawVerticalColumn(zoomed, line, Shrunk(col, M), x, y, attr, s, imageDev, o, oi);
            }
            if (pos == start && line.empty())
                break;
        }
    }
}

// What a field's text gives at one zoom: whether it fits, and its glyphs.
// The key holds everything the layout reads, so an entry is never stale;
// the value and the colours are read afresh at every paint.
struct PaintEntry {
    // An entry is filled in two steps: the fit on the first lookup, the plan when the text is
    // first drawn. A figure with hidden text therefore keeps planned false.
    bool fitsKnown = false;
    bool fits = true;
    bool planned = false;
    std::shared_ptr<const TextPlan> plan; // null when drawn afresh each time
};
constexpr size_t kMaxPaintEntries = 16384;

// Copies the raw bytes of v. It suits numbers and arrays of numbers; padding bytes in a struct
// could make equal values give different keys.
template <typename T> void Append(std::string &key, const T &v) { key.append(reinterpret_cast<const char *>(&v), sizeof v); }

// Returns the entry for this layout, a blank one on the first lookup. The cache is shared by all
// callers and has no lock, so painting has to stay on one thread.
PaintEntry &CachedPaint(const FieldAttrRec &attr, const std::string &text, const RECT &rcField, const RECT &rcImg,
                        const RECT &R, const RECT &M, const RECT &K, const FieldLayerParams &params) {
    static std::unordered_map<std::string, PaintEntry> cache;
    std::string key;
    key.reserve(text.size() + 160);
    // Widths and heights go in, but no positions: a scrolled field finds its entry again, as the
    // plan is recorded relative to the corner of R.
    const LONG sizes[] = {rcField.right - rcField.left, rcField.bottom - rcField.top, rcImg.right - rcImg.left,
                          rcImg.bottom - rcImg.top, R.right - R.left, R.bottom - R.top,
                          M.left, M.top, M.right, M.bottom, K.left, K.top, K.right, K.bottom};
    Append(key, sizes);
    // Whatever else DrawText or LayoutFieldText comes to read from attr or the settings has to be
    // added to the key. The print scale counts in its own mode only; the 0 elsewhere lets entries
    // survive a change of it.
    const int32_t layout[] = {attr.wLayout, attr.nAlignH, attr.nAlignV, attr.nDigits, attr.nLines, attr.nFontSize,
                              attr.lfFont.lfWeight, attr.lfFont.lfItalic, attr.lfFont.lfUnderline,
                              attr.lfFont.lfStrikeOut, params.settings.nImageDpi,
                              params.mode == CANVAS_PRINT_SCALE ? units::SanePrintScale(params.settings.nPrintScaleY) : 0};
    Append(key, layout);
    Append(key, params.scale);
    key.append(attr.lfFont.lfFaceName, strnlen(attr.lfFont.lfFaceName, sizeof attr.lfFont.lfFaceName));
    // The zero byte separates the face from the text; without it face "A" with text "BC" and face
    // "AB" with text "C" would share a key.
    key += '\0';
    key += text;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // Clearing ends the references handed out before, so an entry must not be kept across another
    // call. DrawContent is done with its entry before the next field asks.
    if (cache.size() >= kMaxPaintEntries)
        cache.clear();
    return cache[std::move(key)];
}

// Handles a field by kind: in field-order mode it gets a fill and nothing else, a bitmap field
// ends with its picture, and the others get fill, text and, for figures, the mark on top.
void DrawContent(QPainter &painter, QtTextDevice &zoomed, const CField &field, const FieldAttrRec &attr,
                 const FieldLayerParams &params) {
    const RenderSettings &st = params.settings;
    RECT rcImg = field.rcField;
    if (params.mode == CANVAS_PRINT_SCALE) {
        // Shown shrunk by the print scale, about the paper's corner.
        const int sx = units::SanePrintScale(st.nPrintScaleX), sy = units::SanePrintScale(st.nPrintScaleY);
        // At 125 percent an edge at 500 moves to 400. The product is formed in 64 bits, so large
        // coordinates do not overflow before the division.
        rcImg = RECT{LONG(int64_t(rcImg.left) * 100 / sx), LONG(int64_t(rcImg.top) * 100 / sy),
                     LONG(int64_t(rcImg.right) * 100 / sx), LONG(int64_t(rcImg.bottom) * 100 / sy)};
    }
    const RECT R = ToScreen(rcImg, params);
    const RECT M = ScreenMargins(st, params.scale);
    const RECT K = ImageMargins(st);
    // The fill stays 2 pixels inside on the left and top and 1 on the right and bottom, clear of
    // the frame line.
    const RECT F{R.left + 2, R.top + 2, R.right - 1, R.bottom - 1};
    const int number = attr.nFieldNo;

    if (params.mode == CANVAS_FIELD_ORDER) {
        const bool assigned = params.callbacks && params.callbacks->IsOrderAssigned(number);
        FillRect(painter, F, assigned ? kOrderAssignedFill : kOrderPendingFill);
        return;
    }
    const bool selected = IsSelected(params, number);
    const bool mayFill = params.mode != CANVAS_DIVIDER;

    if (attr.wImageFlags & ATTR_IMAGE_BITMAP) {
        const bool filled = mayFill && !st.bTransparent;
        if (filled)
            FillRect(painter, F, selected ? kSelectedFieldFill : st.crFieldFill);
        // The error colour appears even in divider mode, where no normal fill is drawn; without a
        // fill it covers all of R.
        if (!DrawImageField(painter, Shrunk(R, M), attr))
            FillRect(painter, filled ? F : R, selected ? kSelectedErrorFill : st.crErrorFill);
        return;
    }

    const bool figure = attr.wImageFlags & ATTR_IMAGE_FIGURE;
    // A figure hides its text unless the text flag is set as well, but the hidden text is still
    // measured below.
    const bool show = !figure || (attr.wImageFlags & ATTR_IMAGE_TEXT);
    bool fits = true;
    std::string text;
    if (st.bSampleText) {
        // The printer's sample: what is drawn is what is measured.
        text = platform::Sjis(kSampleText);
        ApplyOutputFormat(text, attr);
    } else {
        text = FieldDisplayText(attr, params.currentRecord, params, params.mode == CANVAS_IMPORT_PREVIEW,
                                std::string(), &fits);
    }
    PaintEntry *entry = nullptr;
    if (!text.empty()) {
        entry = &CachedPaint(attr, text, field.rcField, rcImg, R, M, K, params);
        if (!entry->fitsKnown) {
            entry->fits = LayoutFieldText(field.rcField, K, text, attr.nFontSize, attr, st, params.mode);
            entry->fitsKnown = true;
        }
        // Both tests have to pass: a formula whose integer part is too long stays unfit even if
        // the layout has room.
        fits = fits && entry->fits;
    }
    // A transparent field is filled only when its text does not fit, and then always in the error
    // colour. An opaque figure with hidden text keeps its normal fill even when the text would not
    // fit.
    if (mayFill && !(st.bTransparent && fits)) {
        COLORREF c;
        if (!fits && (show || st.bTransparent))
            c = selected ? kSelectedErrorFill : st.crErrorFill;
        else if (attr.pFormula)
            c = selected ? kSelectedFormulaFill : kFormulaFill;
        else
            c = selected ? kSelectedFieldFill : st.crFieldFill;
        FillRect(painter, F, c);
    }
    if (show && !text.empty()) {
        // Text in the error colour would vanish on the error fill, so it is drawn black there.
        const QColor colour = ToQColor((!fits && attr.crText == st.crErrorFill) ? 0 : attr.crText);
        if (!entry->planned) {
            // No replay follows on this first paint, so the recorder has to draw while it records.
            // The colour is not part of the key; each replay is given the current one.
            TextPlanRecorder recorder(painter);
            recorder.SetTextColor(colour);
            DrawText(recorder, attr, text, R, rcImg, M, K, params);
            entry->plan = recorder.Finish(POINT{R.left, R.top});
            entry->planned = true;
        } else if (entry->plan) {
            entry->plan->Replay(painter, QPointF(R.left, R.top), colour);
        } else {
            // Reached when recording gave no plan: the text is laid out and drawn again at each
            // paint.
            zoomed.SetTextColor(colour);
            DrawText(zoomed, attr, text, R, rcImg, M, K, params);
        }
    }
    if (figure)
        DrawFieldMark(painter, Shrunk(R, M), params.scale, attr, st.nImageDpi);
}

void DrawFrames(QPainter &painter, const CField &field, const FieldAttrRec &attr, const FieldLayerParams &params) {
    const QColor pen = ToQColor(attr.pFormula ? kFormulaFrameColour : kFrameColour);
    // A field with digit boxes shows the outlines of its cells in place of the frame and division
    // lines.
    if (field.wFlags & FLD_DIGIT_BOXES) {
        DrawCellRects(painter, field.pCells, params, kFrameColour);
    } else {
        const RECT R = ToScreen(field.rcField, params);
        FrameRect(painter, R, pen);
        const int digits = attr.nDigits;
        const RECT &rc = field.rcField;
        const bool vertical = attr.wLayout & ATTR_LAYOUT_VERTICAL;
        const int extent = vertical ? rc.bottom - rc.top + 1 : rc.right - rc.left + 1;
        // More division lines than pixels (a damaged count) would only blacken the field.
        if ((attr.wLayout & ATTR_LAYOUT_DIGITS) && digits > 1 && digits <= extent) {
            const POINT off = ScreenPaperOffset(params);
            const double s = params.scale;
            // In Qt a pen of width 0 is cosmetic: one pixel wide whatever the painter's
            // transformation.
            painter.setPen(QPen(ToQColor(params.settings.crCombLine), 0));
            for (int i = 1; i < digits; ++i) {
                // Division lines are placed in image pixels and then scaled: an extent of 100 with
                // 4 digits gives lines at 25, 50 and 75 from the field's edge.
                const int at = static_cast<int16_t>(Trunc(double(i) * extent / digits + 0.5) +
                                                    (vertical ? rc.top : rc.left));
                if (vertical) {
                    const int y = Trunc(at * s + 0.5 + off.y + params.origin.y);
                    painter.drawLine(R.left, y, R.right - 1, y);
                } else {
                    const int x = Trunc(at * s + 0.5 + off.x + params.origin.x);
                    painter.drawLine(x, R.top, x, R.bottom - 1);
                }
            }
        }
    }
    // The list is a ring whose head carries no rectangle to draw: the walk begins behind it and
    // ends on return to it, or at a null link.
    for (const FIELD_CTRL *c = field.pCtrlRects ? field.pCtrlRects->pNext : nullptr; c && c != field.pCtrlRects;
         c = c->pNext)
        FrameRect(painter, ToScreen(c->rc, params), pen);
}

const QBrush &SelectionBrush() {
    // 16 x 15 pixels, alternately red and white.
    static const QBrush brush = [] {
        QImage pattern(16, 15, QImage::Format_RGB32);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
        return QBrush(pattern);
    }();
    return brush;
}

template <typename F> void ForEachField(const CTmpl &tmpl, F f) {
    const CField *head = tmpl.pFields;
    if (!head)
        return;
    // Walks a ring like the control rectangles. pNext is read after f returns, so f must not
    // unlink the field it is given.
    for (const CField *p = head->pNext; p && p != head; p = p->pNext)
        f(*p);
}

} // namespace

POINT ScreenPaperOffset(const FieldLayerParams &params) {
    const int dpi = params.settings.nImageDpi;
    const double s = params.scale;
    // Offsets of zero or less count as none, so the paper moves only right and down. At 300 dpi
    // and scale 1 an offset of 50 gives 59.05, cut to 59.
    auto part = [&](int v) { return v > 0 ? Trunc(dpi * double(v) * s * 0.003937007874015748) : 0; };
    return POINT{part(params.paperOffset.x), part(params.paperOffset.y)};
}

RECT ToScreen(const RECT &rc, const FieldLayerParams &params) {
    const POINT off = ScreenPaperOffset(params);
    const double s = params.scale;
    // The edge is rounded before the whole-pixel origin and offset are added, so scrolling moves a
    // field without changing its size.
    auto x = [&](int v) { return Trunc(v * s + 0.5) + params.origin.x + off.x; };
    auto y = [&](int v) { return Trunc(v * s + 0.5) + params.origin.y + off.y; };
    return RECT{x(rc.left), y(rc.top), x(rc.right), y(rc.bottom)};
}

// Draws character by character so that the line takes its scaled image length. The zoomed glyphs
// have rounded widths of their own, with Ls as their sum; EvenSpacing is given both lengths and
// places the characters. The caller sets the clip.
void DrawHorizontalLine(QtTextDevice &zoomed, const std::string &line, const RECT &clip, const FieldAttrRec &attr,
                        double s, QtTextDevice &imageFont, int overhang, int imageOverhang) {
    const std::vector<std::string_view> chars = Characters(line);
    const int m = static_cast<int>(chars.size());
    if (m == 0)
        return;
    std::vector<int> widths(chars.size());
    int W = 0;
    for (size_t k = 0; k < chars.size(); ++k)
        W += widths[k] = zoomed.GetTextExtent(chars[k]).cx;
    const int Ls = W + overhang;
    const int clipW = clip.right - clip.left;
    // Alignment 3 spreads the line over the full width of the clip; the others keep its scaled
    // length and only move the start.
    const int A = attr.nAlignH == 3 ? clipW : ScaledImageLength(imageFont, line, s, imageOverhang);
    int x = clip.left;
    // In a clip 200 wide, a line of 120 starts 100 - 60 = 40 pixels in.
    if (attr.nAlignH == 1)
        x = clip.left + (clipW / 2 - A / 2);
    else if (attr.nAlignH == 2)
        x = clip.right - A;
    const EvenSpacing spacing(x, A, Ls, m, overhang, attr.nAlignH == 3);

    const int em = zoomed.LineHeight();
    const UINT format = VerticalFormat(attr);
    int y = clip.top;
    if (format == DT_VCENTER)
        y = clip.top + (clip.bottom - clip.top - em) / 2;
    else if (format == DT_BOTTOM)
        y = clip.bottom - em;

    int left = spacing.first();
    int advanced = 0;
    for (int k = 0; k < m; ++k) {
        zoomed.TextOut(left, y, chars[size_t(k)]);
        // after() takes the number of characters drawn and the sum of their widths, not the last
        // position, so the rounding of one step is not carried into the next.
        advanced += widths[size_t(k)];
        left = spacing.after(k + 1, advanced);
    }
}

void DrawVerticalColumn(QtTextDevice &zoomed, const std::string &line, const RECT &clip, int x, int y,
                        const FieldAttrRec &attr, double s, QtTextDevice &imageFont, int overhang,
                        int imageOverhang) {
    const std::vector<std::string_view> chars = Characters(line);
    const int m = static_cast<int>(chars.size());
    if (m == 0)
        return;
    const int Ls = zoomed.GetTextExtent(line).cx + overhang;
    // The counterpart of the horizontal case, with lengths running down the column: vertical
    // alignment 3 fills the clip's height. x and y come placed from DrawText.
    const int A = attr.nAlignV == 3 ? clip.bottom - clip.top : ScaledImageLength(imageFont, line, s, imageOverhang);
    const EvenSpacing spacing(y, A, Ls, m, overhang, attr.nAlignV == 3);
    // Sets and lifts its own clip, unlike DrawHorizontalLine.
    zoomed.SelectClipRect(&clip);
    int cur = spacing.first();
    int advanced = 0;
    for (int k = 0; k < m; ++k) {
        zoomed.TextOut(x, cur, chars[size_t(k)]);
        advanced += zoomed.GetTextExtent(chars[size_t(k)]).cx;
        cur = spacing.after(k + 1, advanced);
    }
    zoomed.SelectClipRect(nullptr);
}

void DrawCellRects(QPainter &painter, const OutLine *cells, const FieldLayerParams &params, COLORREF colour) {
    if (!cells)
        return;
    const POINT off = ScreenPaperOffset(params);
    const double s = params.scale;
    const QColor c = ToQColor(colour);
    for (const OutLine *p = cells->pNext; p && p != cells; p = p->pNext) {
        // Origin and scaled edge are added first and then cut, where ToScreen rounds: an edge at
        // 11 with scale 0.5 lands on 5 here and on 6 there.
        const RECT r{Trunc(params.origin.x + s * p->rc.left) + off.x, Trunc(params.origin.y + s * p->rc.top) + off.y,
                     Trunc(params.origin.x + s * p->rc.right) + off.x,
                     Trunc(params.origin.y + s * p->rc.bottom) + off.y};
        FrameRect(painter, r, c);
    }
}

void DrawSelection(QPainter &painter, const FieldLayerParams &params) {
    const POINT off = ScreenPaperOffset(params);
    const double s = params.scale;
    // At least one pixel: 9 x s truncates to 0 below 1/9.
    const int fw = std::max(1, Trunc(kSelectionFrameWidth * s));
    // The bars need exclusive edges, so they ask for one pixel more on the right and bottom. The
    // tracker asks for 0, as a QRect made from two corners already includes the second one.
    auto screen = [&](const RECT &r, int grow) {
        return RECT{Trunc(r.left * s) + params.origin.x + off.x, Trunc(r.top * s) + params.origin.y + off.y,
                    Trunc(r.right * s) + params.origin.x + off.x + grow,
                    Trunc(r.bottom * s) + params.origin.y + off.y + grow};
    };
    painter.save();
    // A fixed origin puts the bars, which are filled one by one, on one common grid, so the
    // pattern runs on around the corners.
    painter.setBrushOrigin(0, 0);
    for (const RECT &sel : params.selectionRects) {
        const RECT r = screen(sel, 1);
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        const int w = r.right - r.left, h = r.bottom - r.top;
        const QRect box(r.left, r.top, w, h);
        painter.setClipRect(box);
        const QBrush &brush = SelectionBrush();
        // Bars are held to the box's own size, so a selection thinner than the frame is simply
        // filled.
        painter.fillRect(QRect(r.left, r.top, w, std::min(fw, h)), brush);
        painter.fillRect(QRect(r.left, r.bottom - std::min(fw, h), w, std::min(fw, h)), brush);
        painter.fillRect(QRect(r.left, r.top, std::min(fw, w), h), brush);
        painter.fillRect(QRect(r.right - std::min(fw, w), r.top, std::min(fw, w), h), brush);
        painter.setClipping(false);
    }
    // Ends the clip and brush origin before the callbacks get the painter.
    painter.restore();
    if (!params.hasFocus || !params.callbacks)
        return;
    if (params.mode == CANVAS_FIELD_EDIT) {
        int index = 0;
        // Empty rectangles are not passed over here, so index matches the position in
        // selectionRects.
        for (const RECT &sel : params.selectionRects) {
            const RECT r = screen(sel, 0);
            params.callbacks->DrawTracker(painter, index++, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)),
                                          kTrackerHandleSize);
        }
    } else if (params.mode == CANVAS_INPUT) {
        // Painting has a side effect in input mode: the editor is asked for focus at each paint
        // while hasFocus is set.
        params.callbacks->FocusEditor();
    }
}

// Draws a single field without frame, selection or label. It searches the list directly, since
// building an index pays off only for a whole layer. A field without a record is left out.
void DrawFieldContent(QPainter &painter, const CField &field, const FieldLayerParams &params) {
    const FieldAttrRec *attr = params.attrs ? params.attrs->FindField(field.attr.nFieldNo) : nullptr;
    if (!attr)
        return;
    painter.save();
    QtTextDevice zoomed(painter);
    DrawContent(painter, zoomed, field, *attr, params);
    painter.restore();
}

void DrawFieldLayer(QPainter &painter, const FieldLayerParams &params, const QRect &dirty) {
    if (!params.tmpl || !params.tmpl->pFields)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const AttrIndex index(params.attrs);
    QtTextDevice zoomed(painter);
    const bool printScale = params.mode == CANVAS_PRINT_SCALE;
    // Order numbers and labels stand above their field: the dirty test looks
    // that far up.
    auto visible = [&](const RECT &r) {
        // An empty dirty rectangle means that everything is drawn.
        if (dirty.isEmpty())
            return true;
        const RECT sr = ToScreen(r, params);
        return QRect(QPoint(sr.left - 1, sr.top - 40), QPoint(sr.right + 1, sr.bottom + 1)).intersects(dirty);
    };
    auto visibleOnCanvas = [&](const CField &f) {
        // The dirty test knows only rcField. Fields drawn by their cells skip it, and so does the
        // print-scale mode, where DrawContent moves the rectangle.
        return printScale || visible(f.rcField) || (f.wFlags & FLD_DIGIT_BOXES);
    };

    ForEachField(*params.tmpl, [&](const CField &f) {
        if (!visibleOnCanvas(f))
            return;
        if (const FieldAttrRec *attr = index.Find(f.attr.nFieldNo))
            DrawContent(painter, zoomed, f, *attr, params);
    });

    if (!printScale) {
        // Frames get a pass of their own after all contents, so the fill of a later field does not
        // cover the frame of an earlier neighbour.
        ForEachField(*params.tmpl, [&](const CField &f) {
            if (!visibleOnCanvas(f))
                return;
            if (const FieldAttrRec *attr = index.Find(f.attr.nFieldNo))
                DrawFrames(painter, f, *attr, params);
        });
        DrawSelection(painter, params);
    }

    const POINT off = ScreenPaperOffset(params);
    const double s = params.scale;
    // Dividers belong to the first selected rectangle alone and span it from edge to edge.
    if (params.mode == CANVAS_DIVIDER && !params.selectionRects.empty()) {
        const RECT &r = params.selectionRects.front();
        auto sx = [&](int v) { return Trunc(v * s + 0.5) + params.origin.x + off.x; };
        auto sy = [&](int v) { return Trunc(v * s + 0.5) + params.origin.y + off.y; };
        painter.setPen(QPen(ToQColor(kFrameColour), 0));
        for (int x : params.vDividers)
            painter.drawLine(sx(x), sy(r.top), sx(x), sy(r.bottom));
        for (int y : params.hDividers)
            painter.drawLine(sx(r.left), sy(y), sx(r.right), sy(y));
    }

    painter.setPen(Qt::black);
    const QFontMetricsF fm(painter.font());
    // drawText takes the baseline; adding the ascent lets callers give the top of the text
    // instead.
    auto textOut = [&](int x, int y, const QString &text) { painter.drawText(QPointF(x, y + fm.ascent()), text); };
    if (!printScale && (params.settings.bShowFieldOrder || params.mode == CANVAS_FIELD_ORDER)) {
        ForEachField(*params.tmpl, [&](const CField &f) {
            if (!visibleOnCanvas(f))
                return;
            // Labels count from 1. Without callbacks the index is -1 and the label reads 0.
            const int order = params.callbacks ? params.callbacks->OrderIndex(f.attr.nFieldNo) : -1;
            const QString label = QString::number(order + 1);
            const OutLine *cells = f.pCells;
            // A field shown as cells is labelled above its first cell, provided the ring holds
            // one; otherwise the label goes above the field's rectangle.
            if ((f.wFlags & FLD_DIGIT_BOXES) && cells && cells->pNext && cells->pNext != cells) {
                const RECT c = ToScreen(cells->pNext->rc, params);
                textOut(c.left, c.top - 24, label);
            } else {
                const RECT r = ToScreen(f.rcField, params);
                textOut(r.left, r.top - 18, label);
            }
        });
    }
    static const QString timingLabel = platform::SjisToQString(platform::Sjis("ﾀｲﾐﾝｸﾞﾏｰｸ矩形"));
    const TMG_RECT *head = params.tmpl->pTmgRects;
    // Timing marks are labelled in every mode and without the dirty test.
    for (const TMG_RECT *t = head ? head->pNext : nullptr; t && t != head; t = t->pNext) {
        const RECT r = ToScreen(t->rc, params);
        textOut(r.left + 30, r.top - 20, timingLabel);
    }
    painter.restore();
}

} // namespace render

#include "view/print/record_printer.h"

#include "model/attr/field_attr_list.h"
#include "model/format/number_text.h"
#include "model/format/text_format.h"
#include "model/layout/text_layout.h"
#include "model/records/record_store.h"
#include "model/template/template_access.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paint/color.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "view/draw/even_spacing.h"
#include "view/draw/field_figures.h"
#include "view/draw/field_font_of.h"
#include "view/draw/field_image.h"
#include "view/draw/field_slots.h"
#include "view/draw/units.h"
#include "view/print/record_value_request.h"

#include <QPainter>

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstring>
#include <optional>

POINT g_ptPaperOffsetTw;
POINT g_ptPhysOffsetTw;
CPictInfo *g_pPrintPict = nullptr;
HGLOBAL g_hPrintDib = nullptr;
double g_dShrinkScale = 1.0;
int g_bSampleText = 0;
PrintSettings g_printSettings;

namespace {

// The form image as drawn: converted from the descriptor once a job, and the
// part that lies on the printable area cut once, so that every page draws
// the very same image (a PDF then holds it once).
struct PrintImageCache {
    const CPictInfo *source = nullptr;
    QImage full;
    QRect cropRect;
    QImage cropped;
    QImage shrunk; // the reduced preview copy, at g_dShrinkScale
};
PrintImageCache g_imageCache;

// Boxes raised while pages are painted are shown when the job ends.
std::optional<platform::DeferMessageBoxes> g_deferBoxes;
bool g_bShrinkFailureShown = false;
bool g_bShrinkFailsForTest = false;

constexpr char kSampleText[] = "ああ";
constexpr char kShrinkFailed[] = "縮小できん";

// Alignment to DrawText format; even spacing (3) is done by hand. Values a
// damaged file may hold beyond the table count as 0.
UINT HorzFormat(int align) {
    static const UINT table[] = {DT_LEFT, DT_CENTER, DT_RIGHT, 0};
    return align >= 0 && align <= 3 ? table[align] : DT_LEFT;
}
UINT VertFormat(int align) {
    static const UINT table[] = {DT_TOP, DT_VCENTER, DT_BOTTOM, 0};
    return align >= 0 && align <= 3 ? table[align] : DT_TOP;
}

RECT Shrunk(const RECT &r, const RECT &m) { return RECT{r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom}; }

RECT Negated(RECT r) {
    r.top = -r.top;
    r.bottom = -r.bottom;
    return r;
}

int Trunc(double v) { return static_cast<int>(v); }

std::string FixedString(const char *s, size_t size) { return std::string(s, strnlen(s, size)); }

RECT InnerMargins() {
    const PrintSettings &s = g_printSettings;
    if (!s.bAutoFitText)
        return RECT{};
    return RECT{units::MicrometresToTwips(s.nMarginLeft), units::MicrometresToTwips(s.nMarginTop),
                units::MicrometresToTwips(s.nMarginRight), units::MicrometresToTwips(s.nMarginBottom)};
}

// The field rectangle in twips from the printable area's corner: pixels to
// twips, scaled about the paper corner, then moved by the correction less
// the physical offset.
RECT FieldRectTwips(const CField &field) {
    const PrintSettings &s = g_printSettings;
    const int dpi = s.nImageDpi;
    RECT r{units::PixelsToTwips(field.rcField.left, dpi), units::PixelsToTwips(field.rcField.top, dpi),
           units::PixelsToTwips(field.rcField.right, dpi), units::PixelsToTwips(field.rcField.bottom, dpi)};
    r.left = units::ScalePercent(s.nPrintScaleX, r.left);
    r.right = units::ScalePercent(s.nPrintScaleX, r.right);
    r.top = units::ScalePercent(s.nPrintScaleY, r.top);
    r.bottom = units::ScalePercent(s.nPrintScaleY, r.bottom);
    const int dx = g_ptPaperOffsetTw.x - g_ptPhysOffsetTw.x;
    const int dy = g_ptPaperOffsetTw.y - g_ptPhysOffsetTw.y;
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The QImage of a descriptor: bottom-up rows turned top-down; 1-bit rows
// with 1 = black, 8-bit rows with 0 = white. Null for a descriptor without
// a usable image.
QImage PictToImage(const CPictInfo &pict) {
    if (!pict.pBits || pict.nWidth <= 0 || pict.nHeight <= 0)
        return {};
    const int bits = pict.nBitCount;
    if (bits != 1 && bits != 8)
        return {};
    const int64_t rowBytes = (int64_t(pict.nWidth) * bits + 31) / 32 * 4;
    if (pict.nBytesPerRow < rowBytes)
        return {};
    QImage image(pict.nWidth, pict.nHeight, bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    if (bits == 1) {
        // Black first, white second: the colour table PDF output (and so the
        // printer) embeds as 1-bit grey, losslessly; any other table is
        // turned into an RGB JPEG. The rows are inverted below to match.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else {
        QList<QRgb> grey(256);
        for (int v = 0; v < 256; ++v)
            grey[v] = qRgb(255 - v, 255 - v, 255 - v);
        image.setColorTable(grey);
    }
    for (int y = 0; y < pict.nHeight; ++y) {
        uchar *dst = image.scanLine(y);
        const uint8_t *src = pict.pBits + int64_t(pict.nHeight - 1 - y) * pict.nBytesPerRow;
        if (bits == 1)
            for (int64_t k = 0; k < rowBytes; ++k)
                dst[k] = uchar(~src[k]);
        else
            std::memcpy(dst, src, size_t(rowBytes));
    }
    return image;
}

const QImage &JobImage() {
    if (g_imageCache.source != g_pPrintPict) {
        g_imageCache = PrintImageCache{};
        g_imageCache.source = g_pPrintPict;
        if (g_pPrintPict)
            g_imageCache.full = PictToImage(*g_pPrintPict);
    }
    return g_imageCache.full;
}

// `share`: the device takes the pixels as they are drawn (a printer or a
// PDF, never a recording played back after the job has freed its image).
const QImage &CroppedImage(const QImage &full, const QRect &crop, bool share) {
    if (crop == full.rect())
        return full;
    if (g_imageCache.cropRect != crop || g_imageCache.cropped.isNull()) {
        g_imageCache.cropRect = crop;
        // A crop starting on a word of the rows is the full image's own rows
        // seen narrower or shorter: no copy (a bi-level copy that ends inside
        // a byte goes bit by bit). Kept as one image for the whole job, so
        // the paint device embeds it once.
        const int bits = full.depth();
        if (share && (crop.x() * bits) % 32 == 0 && (bits == 1 || bits == 8)) {
            QImage view(full.constBits() + qsizetype(crop.y()) * full.bytesPerLine() + crop.x() * bits / 8,
                        crop.width(), crop.height(), full.bytesPerLine(), full.format());
            view.setColorTable(full.colorTable());
            g_imageCache.cropped = view;
        } else {
            g_imageCache.cropped = full.copy(crop);
        }
    }
    return g_imageCache.cropped;
}

// A reduced copy of the form image for the preview; null when it fails.
QImage ShrinkImage(const QImage &full, double q) {
    if (g_bShrinkFailsForTest)
        return {};
    const int w = std::max(1, Trunc(full.width() * q));
    const int h = std::max(1, Trunc(full.height() * q));
    // Each output pixel is the mean of the source pixels its area covers,
    // read once row by row: a 600 dpi page is reduced without a full-size
    // grey copy of it.
    const int sw = full.width(), sh = full.height();
    const bool mono = full.format() == QImage::Format_Mono;
    const bool indexed = full.format() == QImage::Format_Indexed8;
    if (!mono && !indexed && full.format() != QImage::Format_Grayscale8)
        return full.convertToFormat(QImage::Format_Grayscale8).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return {};
    uint8_t grey[256];
    for (int v = 0; v < 256; ++v)
        grey[v] = uint8_t(indexed && v < full.colorCount() ? qGray(full.color(v)) : v);
    const uint8_t mono0 = uint8_t(mono ? qGray(full.color(0)) : 0), mono1 = uint8_t(mono ? qGray(full.color(1)) : 0);
    std::vector<int> column(static_cast<size_t>(sw));
    std::vector<uint32_t> count(static_cast<size_t>(w), 0);
    for (int x = 0; x < sw; ++x) {
        column[size_t(x)] = std::min(w - 1, int(int64_t(x) * w / sw));
        ++count[size_t(column[size_t(x)])];
    }
    std::vector<uint32_t> sum(static_cast<size_t>(w));
    int sy = 0;
    for (int y = 0; y < h; ++y) {
        const int sy1 = y == h - 1 ? sh : int(int64_t(y + 1) * sh / h);
        std::fill(sum.begin(), sum.end(), 0u);
        const int rows = std::max(1, sy1 - sy);
        for (; sy < sy1; ++sy) {
            const uchar *src = full.constScanLine(sy);
            if (mono)
                for (int x = 0; x < sw; ++x)
                    sum[size_t(column[size_t(x)])] += (src[x >> 3] >> (7 - (x & 7))) & 1 ? mono1 : mono0;
            else
                for (int x = 0; x < sw; ++x)
                    sum[size_t(column[size_t(x)])] += grey[src[x]];
        }
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            dst[x] = uchar((sum[size_t(x)] + count[size_t(x)] * rows / 2) / (count[size_t(x)] * uint32_t(rows)));
    }
    return out;
}

void ReportShrinkFailure() {
    if (g_bShrinkFailureShown)
        return;
    g_bShrinkFailureShown = true;
    platform::AfxMessageBox(platform::SjisToQString(platform::Sjis(kShrinkFailed)), MB_OK);
}

} // namespace

void SetPreviewShrinkFailsForTest(bool fail) { g_bShrinkFailsForTest = fail; }

void SetupPrintMetrics(CPrintDC &dc, int32_t offsetX, int32_t offsetY, const PrintSettings &settings) {
    // A new job converts its form image afresh: a descriptor of the last job
    // may have been freed and another made at the same address.
    g_imageCache = PrintImageCache{};
    g_dShrinkScale = 1.0;
    g_printSettings = settings;
    g_printSettings.nPrintScaleX = units::SanePrintScale(settings.nPrintScaleX);
    g_printSettings.nPrintScaleY = units::SanePrintScale(settings.nPrintScaleY);
    g_bShrinkFailureShown = false;
    if (!g_deferBoxes)
        g_deferBoxes.emplace();
    dc.SetMapModeTwips();
    const SIZE phys = dc.DeviceToTwips(dc.caps().physOffsetX, dc.caps().physOffsetY);
    g_ptPhysOffsetTw = POINT{phys.cx, phys.cy};
    g_ptPaperOffsetTw = POINT{units::TenthMmToTwips(offsetX), units::TenthMmToTwips(offsetY)};
}

void PrintRecord(CPrintDC &dc, const CPrintInfo &info, platform::MessageTarget *view) {
    if (!g_printSettings.bPrintTextOnly)
        DrawFormImage(dc, info);
    auto *list = reinterpret_cast<CFieldAttrList *>(platform::SendMessage(view, UM_GETATTRLIST));
    auto *store = reinterpret_cast<CRecordStore *>(platform::SendMessage(view, UM_GETRECORDSTORE));
    CTmpl *tmpl = nullptr;
    platform::SendMessage(view, UM_GETTEMPLATE, 0, platform::ToLParam(&tmpl));
    if (!list || !tmpl)
        return;
    const int record = info.m_nCurPage - 1;
    for (int i = 0; i < list->GetCount(); ++i) {
        const FieldAttrRec *attr = list->GetAt(i);
        if (!attr)
            continue;
        // A record whose field is missing from the template has nowhere to print.
        const CField *field = FindFieldByNumber(attr->nFieldNo, tmpl);
        if (!field)
            continue;
        std::string text;
        if (store) {
            if (std::optional<std::string> cell = store->GetCell(record, attr->nFieldNo))
                text = std::move(*cell);
        }
        if (attr->pFormula) {
            RecordValueRequest request{record, attr->nFieldNo, 0.0};
            platform::SendMessage(view, UM_GETRECORDVALUE, 0, platform::ToLParam(&request));
            FormatDecimal(request.value, text, FormulaDecimals(attr->nDecimals));
        }
        DrawFieldText(dc, *field, *attr, text);
    }
}

namespace {

void DrawTextLines(CPrintDC &dc, const RECT &rc, const RECT &m, const FieldAttrRec &attr, const std::string &text) {
    QtTextDevice &tx = dc.text();
    const PrintSettings &s = g_printSettings;
    const bool vertical = attr.wLayout & ATTR_LAYOUT_VERTICAL;
    const bool fill = IsFillMode(attr);

    // In 64 bits and held to the largest font height: a damaged size must
    // not wrap round to some other height.
    const FieldFontDesc desc = FieldFontOf(attr, (-20LL * attr.nFontSize * s.nPrintScaleY) / 100);
    tx.SelectFont(MakeFieldFont(desc), vertical);
    tx.SetTextColor(ToQColor(attr.crText));

    const int overhang = desc.italic ? tx.AbcOverhang() : 0;
    // Only the thickness of the whole text's extent is used, and it is the
    // same for every text: no need to measure it.
    const SIZE extent{0, tx.LineHeight()};

    const int boxExtent = vertical ? rc.right - rc.left : rc.bottom - rc.top;
    int n = 1;
    int pitch = 0;
    if (attr.wLayout & ATTR_LAYOUT_MULTILINE) {
        if (attr.wLayout & ATTR_LAYOUT_LINECOUNT) {
            n = attr.nLines;
        } else {
            const FillSlots rows =
                FillModeSlots(boxExtent, extent.cy, vertical ? m.left + m.right : m.top + m.bottom, 0, true);
            pitch = rows.pitch;
            n = rows.count;
        }
    }
    if (n <= 0)
        return;
    const int slot = Trunc(double(boxExtent) / n + 0.5);

    int pos = 0;
    std::string line;
    for (int i = 0; i < n && pos != -1; ++i) {
        const int start = pos;
        if (!vertical) {
            RECT row{rc.left, 0, rc.right, 0};
            if (fill) {
                row.top = rc.top + i * pitch;
                row.bottom = std::min<LONG>(row.top + pitch, rc.bottom);
            } else {
                row.top = rc.top + Trunc(double(rc.bottom - rc.top) * i / n + 0.5);
                row.bottom = row.top + slot;
            }
            const int available = (row.right - row.left) - overhang - m.right - m.left;
            pos = GetNextLine(tx, pos, text, line, available, attr);
            if (attr.wLayout & ATTR_LAYOUT_DIGITS) {
                DrawDigitCellsHorz(tx, line, row, m, attr, -1, overhang);
            } else {
                // Only right alignment and even spacing need the length.
                const bool needsLength = attr.nAlignH == 2 || attr.nAlignH == 3;
                const int lineLength = needsLength ? tx.GetTextExtent(line).cx + overhang : 0;
                RECT box = Shrunk(row, m);
                UINT format = VertFormat(attr.nAlignV) | HorzFormat(attr.nAlignH) | DT_SINGLELINE;
                if (attr.nAlignH == 3) {
                    PrintHorizontalLine(line, lineLength, box, overhang, attr, dc);
                } else {
                    if (attr.nAlignH == 2) {
                        // Right-aligned italic text keeps its overhang inside the box.
                        box.left = box.right - lineLength;
                        format &= ~DT_RIGHT;
                    }
                    tx.DrawText(Negated(box), line, format | DT_NOPREFIX);
                }
            }
        } else {
            RECT col{0, rc.top, 0, rc.bottom};
            if (fill) {
                col.right = rc.right - i * pitch;
                col.left = std::max<LONG>(col.right - pitch, rc.left);
            } else {
                col.left = rc.left + Trunc(double(rc.right - rc.left) * (n - 1 - i) / n + 0.5);
                col.right = col.left + slot;
            }
            const int available = (col.bottom - col.top) - overhang - m.bottom - m.top;
            pos = GetNextLine(tx, pos, text, line, available, attr);
            if (attr.wLayout & ATTR_LAYOUT_DIGITS) {
                DrawDigitCellsVert(tx, line, col, m, attr, -1, overhang);
            } else {
                const SIZE lsz = tx.GetTextExtent(line);
                const int lineLength = lsz.cx + overhang;
                const int colW = col.right - col.left, colH = col.bottom - col.top;
                int x;
                if (fill || attr.nAlignH == 2)
                    x = col.right - m.right;
                else if (attr.nAlignH == 1)
                    x = col.left + colW / 2 + lsz.cy / 2;
                else
                    x = col.left + m.left + lsz.cy;
                int y;
                if (attr.nAlignV == 1)
                    y = col.top + (colH / 2 - lineLength / 2);
                else if (attr.nAlignV == 2)
                    y = col.bottom - lineLength - m.bottom;
                else
                    y = col.top + m.top;
                RECT clip = Shrunk(col, m);
                if (attr.nAlignV == 3) {
                    PrintVerticalColumn(dc, line, clip, x, y, attr, overhang);
                } else {
                    const RECT deviceClip = Negated(clip);
                    tx.ExtTextOut(x, -y, &deviceClip, line);
                }
            }
        }
        // A line that takes nothing (a character wider than the room) would
        // come back the same on every further slot.
        if (pos == start && line.empty())
            break;
    }
}

} // namespace

void DrawFieldText(CPrintDC &dc, const CField &field, const FieldAttrRec &attr, const std::string &value) {
    const RECT m = InnerMargins();
    const RECT rc = FieldRectTwips(field);
    if (attr.wImageFlags & ATTR_IMAGE_BITMAP) {
        DrawFieldImage(dc, Shrunk(rc, m), attr);
        return;
    }
    const bool figure = attr.wImageFlags & ATTR_IMAGE_FIGURE;
    if (!figure || (attr.wImageFlags & ATTR_IMAGE_TEXT)) {
        std::string text = g_bSampleText ? platform::Sjis(kSampleText) : value;
        if (!text.empty()) {
            ApplyOutputFormat(text, attr);
            DrawTextLines(dc, rc, m, attr, text);
        }
    }
    if (figure)
        DrawFieldFigure(dc, Shrunk(rc, m), attr);
}

void PrintHorizontalLine(const std::string &line, int lineLength, const RECT &rc, int overhang,
                         const FieldAttrRec &attr, CPrintDC &dc) {
    QtTextDevice &tx = dc.text();
    const UINT format = (IsFillMode(attr) ? 0 : VertFormat(attr.nAlignV)) | DT_SINGLELINE | DT_NOPREFIX;
    const int m = static_cast<int>(CountChars(line));
    const EvenSpacing spacing(rc.left, rc.right - rc.left, lineLength, m, overhang);
    int left = spacing.first();
    int advanced = 0;
    const std::string_view text(line);
    int k = 0;
    for (size_t p = 0; p < text.size(); p = platform::SjisNext(text, p)) {
        const std::string_view ch = text.substr(p, platform::SjisCharLen(text, p));
        tx.DrawText(RECT{left, -rc.top, rc.right, -rc.bottom}, ch, format);
        advanced += tx.GetTextExtent(ch).cx;
        left = spacing.after(++k, advanced);
    }
}

void PrintVerticalColumn(CPrintDC &dc, const std::string &line, RECT &clip, int x, int y, const FieldAttrRec &attr,
                         int overhang) {
    QtTextDevice &tx = dc.text();
    const int m = static_cast<int>(CountChars(line));
    if (m == 0)
        return;
    const int lineLength = tx.GetTextExtent(line).cx + overhang;
    const EvenSpacing spacing(y, clip.bottom - clip.top, lineLength, m, overhang);
    clip.top = -clip.top;
    clip.bottom = -clip.bottom;
    int cur = spacing.first();
    int advanced = 0;
    const std::string_view text(line);
    int k = 0;
    for (size_t p = 0; p < text.size(); p = platform::SjisNext(text, p)) {
        const std::string_view ch = text.substr(p, platform::SjisCharLen(text, p));
        tx.ExtTextOut(x, -cur, &clip, ch);
        advanced += tx.GetTextExtent(ch).cx;
        cur = spacing.after(++k, advanced);
    }
}

void DrawFieldImage(CPrintDC &dc, const RECT &rc, const FieldAttrRec &attr) {
    const QImage image = LoadFieldImage(FixedString(attr.szImagePath, sizeof attr.szImagePath));
    if (image.isNull())
        return;
    DrawFittedImage(dc.painter(), rc, image);
}

void DrawFieldFigure(CPrintDC &dc, const RECT &rc, const FieldAttrRec &attr) {
    // nLineWidth is in 1/100 point: a physical width, 20 twips a point, on
    // every device whatever its resolution.
    DrawFigure(dc.painter(), FigureArea(rc), attr.nShape, FigurePenWidth(attr.nLineWidth, 20), ToQColor(attr.crShape));
}

void DrawFormImage(CPrintDC &dc, const CPrintInfo &info) {
    if (!g_pPrintPict)
        return;
    const QImage &full = JobImage();
    if (full.isNull())
        return;
    dc.SetMapModeTwips();
    const PrintSettings &s = g_printSettings;
    // The form's one resolution places the fields too; using it here keeps the
    // background under them even if the print image says otherwise.
    const int dpi = s.nImageDpi > 0 ? s.nImageDpi : g_pPrintPict->nDpi;
    if (dpi <= 0)
        return;
    const bool preview = info.m_bPreview || dc.IsPreview();

    // Twips on paper per image pixel, and the image's corner relative to the
    // printable area, both exact: the fields are placed from the same
    // figures, so the background stays under them at any scale and
    // correction.
    const double kx = 1440.0 / dpi * s.nPrintScaleX / 100.0;
    const double ky = 1440.0 / dpi * s.nPrintScaleY / 100.0;
    const double ox = double(g_ptPaperOffsetTw.x) - g_ptPhysOffsetTw.x;
    const double oy = double(g_ptPaperOffsetTw.y) - g_ptPhysOffsetTw.y;
    // What lies left of or above the printable area is cut at the last whole
    // pixel before its edge; that pixel is drawn at its true place and the
    // part of it outside is clipped, so the crop never moves the image.
    // (Held to the image, however far a damaged correction pushes it.)
    const auto cut = [](double origin, double k, int size) {
        return origin >= 0 ? 0 : int(std::min<double>(size, std::floor(-origin / k)));
    };
    const int sx = cut(ox, kx, full.width());
    const int sy = cut(oy, ky, full.height());
    // No more than reaches the printable area's far edges.
    const SIZE printable = dc.DeviceToTwips(dc.caps().horzRes, dc.caps().vertRes);
    const auto reach = [](double length, double origin, double k, int size) {
        const double n = std::ceil((length - origin) / k);
        return n <= 0 ? 0 : n >= size ? size : int(n);
    };
    const int srcW = reach(printable.cx, ox, kx, full.width());
    const int srcH = preview ? full.height() : reach(printable.cy, oy, ky, full.height());
    if (srcW <= sx || srcH <= sy)
        return;
    const QRectF target(ox + sx * kx, oy + sy * ky, (srcW - sx) * kx, (srcH - sy) * ky);
    const QRect crop(sx, sy, srcW - sx, srcH - sy);

    QPainter &p = dc.painter();
    p.save();
    // The preview shows the image's full height (the printer's paper ends it).
    p.setClipRect(QRectF(0, 0, printable.cx, preview ? 1e9 : double(printable.cy)), Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform, preview);
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    if (preview && dc.caps().previewDpi > 0) {
        const double out = dc.caps().previewDpi;
        const int g = Trunc(target.right() * out / 1440) - Trunc(target.left() * out / 1440);
        const double q = double(g) / (srcW - sx);
        if (q != g_dShrinkScale) {
            g_imageCache.shrunk = QImage();
            if (q < 1) {
                g_imageCache.shrunk = ShrinkImage(full, q);
                if (g_imageCache.shrunk.isNull())
                    ReportShrinkFailure();
            }
            g_dShrinkScale = q;
        }
        if (q < 1 && !g_imageCache.shrunk.isNull()) {
            const QImage &small = g_imageCache.shrunk;
            const double fx = double(small.width()) / full.width();
            const double fy = double(small.height()) / full.height();
            p.drawImage(target, small, QRectF(sx * fx, sy * fy, (srcW - sx) * fx, (srcH - sy) * fy));
            p.restore();
            return;
        }
        // A reduction that failed falls back to the full image.
    }
    p.drawImage(target, CroppedImage(full, crop, !preview));
    p.restore();
}

void FreePrintImages() {
    g_imageCache = PrintImageCache{};
    g_dShrinkScale = 1.0;
    if (g_hPrintDib)
        g_hPrintDib = GlobalFree(g_hPrintDib);
    // What was held back while the pages were painted is shown now.
    g_deferBoxes.reset();
}

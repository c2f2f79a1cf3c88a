/*
 * Draws ruled lines, boxes, combs, tables and text-like strokes into a packed 1-bit bitmap and
 * returns the rectangles where the cells lie. The shape calls all come down to fill, which applies
 * the rotation, and then to setPixel, which clips. The rectangles are computed from the arguments
 * alone and don't pass through either. The page functions near the end place whole forms in
 * millimetres through mm. GlobalImage copies the bits as they are at that moment, so drawing has
 * to be finished first.
 */
#include "support/synthetic_form.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace synthetic {

// Sizes below 1 become 1, so the buffer holds at least one row. A width of 17 gives (17 + 15) / 16
// * 2 = 4 bytes per row. The zero fill makes a new form white.
Form::Form(int width, int height, int dpi)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_dpi(dpi),
      m_bytesPerRow(((std::max(width, 1) + 15) / 16) * 2),
      m_rows(size_t(m_bytesPerRow) * size_t(m_height), 0) {}

// At 300 dpi the page rounds to 2480 x 3508 pixels, and the width then goes up to 78 * 32 = 2496.
Form Form::A4(int dpi) {
    const int w = int(210.0 * dpi / 25.4 + 0.5);
    const int h = int(297.0 * dpi / 25.4 + 0.5);
    return Form((w + 31) / 32 * 32, h, dpi);
}

// Adding 0.5 before the cast rounds to nearest for lengths of zero or more: at 300 dpi 5 mm is
// 59.06, so 59, and 0.3 mm is 3.54, so 4. Tiny lengths can give 0, hence the floor of 1 on default
// line widths.
int Form::mm(double millimetres) const { return int(m_dpi / 254.0 * millimetres * 10.0 + 0.5); }

bool Form::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return (m_rows[size_t(y) * size_t(m_bytesPerRow) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

void Form::setPixel(int x, int y, bool black) {
    // The drawing code relies on this check for clipping: shapes may reach over the edge, and the
    // padding bits right of the width are left alone.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t &b = m_rows[size_t(y) * size_t(m_bytesPerRow) + size_t(x >> 3)];
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    b = black ? uint8_t(b | bit) : uint8_t(b & ~bit);
}

void Form::plot(int x, int y) { setPixel(x, y, true); }

long Form::blackCount(const RECT &r) const {
    long n = 0;
    const int l = std::max<int>(r.left, 0), t = std::max<int>(r.top, 0);
    const int rr = std::min<int>(r.right, m_width - 1), b = std::min<int>(r.bottom, m_height - 1);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= rr; ++x)
            n += pixel(x, y);
    return n;
}

// Counts whole bytes, padding included. This equals the visible black pixels while the padding is
// 0, which setPixel preserves but a write through data() may not.
long Form::blackCount() const {
    long n = 0;
    for (uint8_t b : m_rows)
        n += std::popcount(b);
    return n;
}

// Stores the rotation only; pixels already drawn stay where they are. Because y grows downwards,
// the usual rotation formulas turn clockwise for a positive angle.
void Form::setSkew(double degrees, int centreX, int centreY) {
    const double a = degrees * M_PI / 180.0;
    m_cos = std::cos(a);
    m_sin = std::sin(a);
    m_cx = centreX;
    m_cy = centreY;
    m_skewed = degrees != 0.0;
}

void Form::fillStraight(const RECT &r, bool black) {
    const int l = std::max<int>(r.left, 0), t = std::max<int>(r.top, 0);
    const int rr = std::min<int>(r.right, m_width - 1), b = std::min<int>(r.bottom, m_height - 1);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= rr; ++x)
            setPixel(x, y, black);
}

void Form::fill(const RECT &r, bool black) {
    if (r.right < r.left || r.bottom < r.top)
        return;
    if (!m_skewed) {
        fillStraight(r, black);
        return;
    }
    // Inverse mapping over the rotated bounding box, so a skewed fill has no
    // holes: a target pixel is inked when its centre maps back into `r`.
    const double xs[2] = {double(r.left), double(r.right + 1)};
    const double ys[2] = {double(r.top), double(r.bottom + 1)};
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (double x : xs)
        for (double y : ys) {
            const double dx = x - m_cx, dy = y - m_cy;
            const double tx = m_cx + dx * m_cos - dy * m_sin;
            const double ty = m_cy + dx * m_sin + dy * m_cos;
            minX = std::min(minX, tx), maxX = std::max(maxX, tx);
            minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
    for (int ty = int(std::floor(minY)); ty <= int(std::ceil(maxY)); ++ty)
        for (int tx = int(std::floor(minX)); tx <= int(std::ceil(maxX)); ++tx) {
            // Turns the pixel's centre back with the inverse rotation, which is the forward step
            // above with the sine signs swapped. The floor then names a source pixel that can be
            // compared with the inclusive edges of r.
            const double dx = tx + 0.5 - m_cx, dy = ty + 0.5 - m_cy;
            const double sx = std::floor(m_cx + dx * m_cos + dy * m_sin);
            const double sy = std::floor(m_cy - dx * m_sin + dy * m_cos);
            if (sx >= r.left && sx <= r.right && sy >= r.top && sy <= r.bottom)
                setPixel(tx, ty, black);
        }
}

void Form::hline(int x0, int x1, int top, LineStyle style) {
    const int w = std::max(style.width, 1);
    if (style.dash <= 0) {
        fill(Rect(x0, top, x1, top + w - 1));
        return;
    }
    // The step is at least 1 because dash is positive, so the loop ends even with a gap of 0. The
    // last dash is cut at x1: dash 6 and gap 6 over 0 to 14 ink 0 to 5 and 12 to 14.
    for (int x = x0; x <= x1; x += style.dash + std::max(style.gap, 0))
        fill(Rect(x, top, std::min(x + style.dash - 1, x1), top + w - 1));
}

void Form::vline(int left, int y0, int y1, LineStyle style) {
    const int w = std::max(style.width, 1);
    if (style.dash <= 0) {
        fill(Rect(left, y0, left + w - 1, y1));
        return;
    }
    for (int y = y0; y <= y1; y += style.dash + std::max(style.gap, 0))
        fill(Rect(left, y, left + w - 1, std::min(y + style.dash - 1, y1)));
}

void Form::frame(const RECT &o, LineStyle style) {
    const int w = std::max(style.width, 1);
    hline(o.left, o.right, o.top, style);
    hline(o.left, o.right, o.bottom - w + 1, style);
    vline(o.left, o.top, o.bottom, style);
    vline(o.right - w + 1, o.top, o.bottom, style);
}

// The width has the same floor of 1 as in frame, so ink and inner area agree. outer must be more
// than two line widths each way, or the edges of inner cross.
Drawn Form::box(const RECT &outer, LineStyle style) {
    frame(outer, style);
    const int w = std::max(style.width, 1);
    Drawn d;
    d.outer = outer;
    d.inner = Rect(outer.left + w, outer.top + w, outer.right - w, outer.bottom - w);
    d.cells.push_back(d.inner);
    return d;
}

// A comb of count cells has count + 1 lines: at left 100, 8 cells of 59 with lines of 4 span 8 *
// 59 + 9 * 4 = 508 pixels, columns 100 to 607. The pitch is 63, so cell 0 is 104 to 162, the first
// separator 163 to 166, and cell 1 starts at 167. The separator style does not change the cells.
Drawn Form::comb(int left, int top, int cellWidth, int cellHeight, int count, CombStyle style) {
    const int lw = style.line > 0 ? style.line : std::max(mm(0.3), 1);
    count = std::max(count, 1);
    Drawn d;
    d.cols = count;
    d.outer = Rect(left, top, left + count * cellWidth + (count + 1) * lw - 1, top + cellHeight + 2 * lw - 1);
    d.inner = Rect(left + lw, top + lw, d.outer.right - lw, d.outer.bottom - lw);
    frame(d.outer, LineStyle{lw});
    for (int k = 0; k < count; ++k) {
        const int cl = left + lw + k * (cellWidth + lw);
        d.cells.push_back(Rect(cl, d.inner.top, cl + cellWidth - 1, d.inner.bottom));
    }
    const int dot = style.dot > 0 ? style.dot : std::max(mm(0.5), 1);
    const int gap = style.gap > 0 ? style.gap : std::max(mm(0.5), 1);
    const int tick = style.tick > 0 ? style.tick : std::max(mm(1.5), 1);
    for (int k = 1; k < count; ++k) {
        const int sx = left + k * (cellWidth + lw); // separator's left column as in a solid comb
        const int centre = sx + lw / 2;
        switch (style.separator) {
        case Separator::Solid:
            vline(sx, d.inner.top, d.inner.bottom, LineStyle{lw});
            break;
        case Separator::Dotted:
            vline(centre - dot / 2, d.inner.top + gap, d.inner.bottom - gap, LineStyle{dot, dot, gap});
            break;
        case Separator::Tick:
            if (style.ticksFromTop)
                vline(sx, d.inner.top, d.inner.top + tick - 1, LineStyle{lw});
            else
                vline(sx, d.inner.bottom - tick + 1, d.inner.bottom, LineStyle{lw});
            break;
        }
    }
    return d;
}

Drawn Form::table(int left, int top, const std::vector<int> &colWidths, const std::vector<int> &rowHeights,
                  int line) {
    const int lw = line > 0 ? line : std::max(mm(0.3), 1);
    Drawn d;
    d.rows = int(rowHeights.size());
    d.cols = int(colWidths.size());
    // Start with one line and add a size plus a line for each entry: widths 20 and 30 with lines
    // of 4 make 62.
    int totalW = lw, totalH = lw;
    for (int w : colWidths)
        totalW += w + lw;
    for (int h : rowHeights)
        totalH += h + lw;
    d.outer = Rect(left, top, left + totalW - 1, top + totalH - 1);
    d.inner = Rect(left + lw, top + lw, d.outer.right - lw, d.outer.bottom - lw);
    frame(d.outer, LineStyle{lw});
    int y = top;
    for (size_t r = 0; r < rowHeights.size(); ++r) {
        if (r > 0)
            hline(left, d.outer.right, y, LineStyle{lw});
        int x = left;
        for (size_t c = 0; c < colWidths.size(); ++c) {
            // Column lines run the full height, so the first row's pass draws them all. The
            // outermost lines came from frame.
            if (r == 0 && c > 0)
                vline(x, top, d.outer.bottom, LineStyle{lw});
            d.cells.push_back(Rect(x + lw, y + lw, x + lw + colWidths[c] - 1, y + lw + rowHeights[r] - 1));
            x += colWidths[c] + lw;
        }
        y += rowHeights[r] + lw;
    }
    return d;
}

// Fills the area with blocks of 3 to 5 random strokes. A block that would cross the right or
// bottom edge is left out, so an area smaller than charHeight stays blank. Height 35 gives strokes
// of 3 and steps of 42 across and 52 down.
void Form::text(const RECT &area, int charHeight, unsigned seed) {
    charHeight = std::max(charHeight, 3);
    const int stroke = std::max(charHeight / 10, 1);
    const int advance = charHeight + std::max(charHeight / 5, 1);
    const int lineAdvance = charHeight + std::max(charHeight / 2, 1);
    unsigned state = seed * 2654435761u + 12345u;
    // A linear congruential generator on wrapping unsigned arithmetic; the upper bits are used
    // because the low ones repeat after short periods. The number and order of calls below shape
    // the picture, so an added call changes the strokes after it for the same seed.
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % unsigned(std::max(n, 1)));
    };
    for (int y = area.top; y + charHeight - 1 <= area.bottom; y += lineAdvance)
        for (int x = area.left; x + charHeight - 1 <= area.right; x += advance) {
            const int strokes = 3 + next(3);
            for (int s = 0; s < strokes; ++s) {
                const int a = next(charHeight), b = next(charHeight);
                const int from = std::min(a, b), to = std::max(a, b);
                const int at = next(charHeight - stroke + 1);
                if (next(2))
                    fill(Rect(x + from, y + at, x + to, y + at + stroke - 1));
                else
                    fill(Rect(x + at, y + from, x + at + stroke - 1, y + to));
            }
        }
}

// Positions are fractions of size, while stroke is in pixels: size 100 puts the outer square at 10
// to 90 across and 10 to 92 down.
void Form::glyph(Glyph g, int left, int top, int size, int stroke) {
    const auto at = [&](double f) { return int(f * size + 0.5); };
    const int t = std::max(stroke, 1);
    const int l = left + at(0.1), r = left + at(0.9), tp = top + at(0.1), b = top + at(0.92);
    fill(Rect(l, tp, r, tp + t - 1));
    fill(Rect(l, b - t + 1, r, b));
    fill(Rect(l, tp, l + t - 1, b));
    fill(Rect(r - t + 1, tp, r, b));
    if (g != Glyph::Kuni)
        return;
    const int il = left + at(0.27), ir = left + at(0.73);
    for (double y : {0.3, 0.5, 0.7})
        fill(Rect(il, top + at(y), ir, top + at(y) + t - 1));
    const int cx = left + at(0.5) - t / 2;
    fill(Rect(cx, top + at(0.3), cx + t - 1, top + at(0.7) + t - 1));
    fill(Rect(left + at(0.6), top + at(0.57), left + at(0.6) + t - 1, top + at(0.57) + t - 1));
}

// Random strokes may miss the centre, so a bar through cx, cy is added whatever the seed. The text
// area is one charHeight tall and holds a single line at most.
void Form::label(const RECT &cell, int widthPx, int charHeight, unsigned seed) {
    const int cx = int(cell.left + cell.right) / 2, cy = int(cell.top + cell.bottom) / 2;
    text(Rect(cx - widthPx / 2, cy - charHeight / 2, cx + widthPx / 2, cy - charHeight / 2 + charHeight - 1),
         charHeight, seed);
    const int stroke = std::max(charHeight / 10, 1);
    fill(Rect(cx - charHeight / 2, cy - stroke / 2, cx + charHeight / 2, cy - stroke / 2 + stroke - 1));
}

bool Form::savePbm(const std::string &path) const {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P4\n%d %d\n", m_width, m_height);
    // P4 rows are padded to whole bytes only, with the same bit order and 1 as black, so a width
    // of 17 stores 4 bytes per row but writes 3.
    const size_t pbmRow = size_t((m_width + 7) / 8);
    bool ok = true;
    for (int y = 0; y < m_height && ok; ++y)
        ok = std::fwrite(m_rows.data() + size_t(y) * size_t(m_bytesPerRow), 1, pbmRow, f) == pbmRow;
    // fclose is evaluated first so that the file is closed even after a failed write. Its result
    // counts because buffered data may be written only then.
    return std::fclose(f) == 0 && ok;
}

BusyPage DrawBusyPage(Form &form, int targetCells, double cellWidthMm, double cellHeightMm) {
    BusyPage page;
    const int margin = form.mm(10);
    const int lw = std::max(form.mm(0.3), 1);
    const int spacing = form.mm(2);
    const int cw = form.mm(cellWidthMm), ch = form.mm(cellHeightMm);
    const int usableW = form.width() - 2 * margin;
    const int cols = std::max((usableW - lw) / (cw + lw), 1);
    const int combCells = std::min(10, cols);
    const int combH = form.mm(5);
    int y = margin;
    while (page.cellCount < targetCells) {
        const int spaceLeft = form.height() - margin - y;
        // The height a block needs besides its rows: the table's closing line, the comb with its
        // two lines, and a space after each.
        const int blockOverhead = lw + spacing + combH + 2 * lw + spacing;
        int rows = std::min(12, (spaceLeft - blockOverhead) / (ch + lw));
        const int needed = targetCells - page.cellCount - combCells;
        // Rounds up to the rows still needed once this block's comb is counted: target 100 with 30
        // columns and 10 comb cells takes (90 + 29) / 30 = 3 rows. At least one row is asked for,
        // so the count can pass the target.
        rows = std::min(rows, std::max((needed + cols - 1) / cols, 1));
        if (rows < 1)
            break;
        Drawn t = form.table(margin, y, std::vector<int>(size_t(cols), cw), std::vector<int>(size_t(rows), ch), lw);
        page.cellCount += int(t.cells.size());
        y = t.outer.bottom + 1 + spacing;
        page.parts.push_back(std::move(t));
        Drawn c = form.comb(margin, y, form.mm(4), combH, combCells, CombStyle{Separator::Solid, lw});
        page.cellCount += int(c.cells.size());
        y = c.outer.bottom + 1 + spacing;
        page.parts.push_back(std::move(c));
    }
    return page;
}

// The layout is fixed in millimetres whatever the form's size. On a smaller form the ink past the
// edge is dropped, but its rectangles are still returned.
SampleForm DrawSampleForm(Form &f) {
    SampleForm s;
    // Title: large type whose strokes are thick, as title faces are.
    const struct {
        Glyph g;
        double x, size;
    } title[] = {{Glyph::Kuni, 20, 20}, {Glyph::Kuchi, 43, 15}, {Glyph::Kuni, 61, 12},
                 {Glyph::Kuchi, 76, 10}, {Glyph::Kuni, 89, 10}, {Glyph::Kuchi, 102, 18}};
    for (const auto &t : title)
        f.glyph(t.g, f.mm(t.x), f.mm(10), f.mm(t.size), f.mm(t.size / 8));
    // Spans the title's em boxes: the last ends at 102 + 18 = 120 mm, the tallest at 10 + 20 = 30
    // mm.
    s.textAreas.push_back(Rect(f.mm(20), f.mm(10), f.mm(120), f.mm(30)));
    // Instructions in two sizes.
    f.text(Rect(f.mm(20), f.mm(35), f.mm(190), f.mm(50)), f.mm(3), 11);
    f.text(Rect(f.mm(20), f.mm(52), f.mm(190), f.mm(62)), f.mm(3.5), 12);
    s.textAreas.push_back(Rect(f.mm(20), f.mm(35), f.mm(190), f.mm(62)));
    // A table with a labelled header row.
    s.table = f.table(f.mm(20), f.mm(70), std::vector<int>(4, f.mm(30)), std::vector<int>(4, f.mm(8)));
    for (int c = 0; c < 4; ++c)
        f.label(s.table.cell(0, c), f.mm(16), f.mm(3.5), 20 + unsigned(c));
    // Comb rows of eight digits.
    CombStyle solid;
    CombStyle fine{Separator::Dotted, 0, f.mm(0.2), f.mm(0.4)};
    CombStyle coarse{Separator::Dotted, 0, f.mm(0.4), f.mm(0.4)};
    CombStyle ticks{Separator::Tick};
    double y = 120;
    for (const CombStyle &style : {solid, fine, coarse, ticks}) {
        s.combs.push_back(f.comb(f.mm(20), f.mm(y), f.mm(5), f.mm(7), 8, style));
        y += 15;
    }
    // More instructions below.
    f.text(Rect(f.mm(20), f.mm(185), f.mm(190), f.mm(200)), f.mm(3), 13);
    s.textAreas.push_back(Rect(f.mm(20), f.mm(185), f.mm(190), f.mm(200)));
    return s;
}

// boxes follows the drawing order: 2 for date and number, 7 postal cells, 2 for address and name,
// 1 seal, 44 table cells, 3 totals, 1 account, 1 remarks and 2 stamps, together 63. Moving a call
// shifts the indexes.
InvoiceForm DrawInvoiceForm(Form &f) {
    InvoiceForm inv;
    auto mm = [&f](double v) { return f.mm(v); };
    auto box = [&](double x, double y, double w, double h) {
        inv.boxes.push_back(f.box(Rect(mm(x), mm(y), mm(x + w), mm(y + h))).inner);
    };
    // A printed label left of a box, as the form's own type.
    auto label = [&](double x, double y, double w, unsigned seed) {
        const RECT area = Rect(mm(x), mm(y), mm(x + w), mm(y + 4));
        f.text(area, mm(3), seed);
        inv.textAreas.push_back(area);
    };
    // Title: three large glyphs.
    const Glyph title[] = {Glyph::Kuni, Glyph::Kuchi, Glyph::Kuni};
    for (int i = 0; i < 3; ++i)
        f.glyph(title[i], mm(80 + i * 18), mm(10), mm(14), mm(14.0 / 8));
    inv.textAreas.push_back(Rect(mm(80), mm(10), mm(134), mm(24)));
    // Date and number at the top right.
    label(140, 30, 15, 31);
    box(157, 28, 40, 8);
    label(140, 40, 15, 32);
    box(157, 38, 40, 8);
    // The customer: postal comb 3 + 4, address, name.
    label(15, 32, 6, 33);
    const int cw = mm(5), ch = mm(7);
    for (const Drawn &d : {f.comb(mm(22), mm(30), cw, ch, 3), f.comb(mm(42), mm(30), cw, ch, 4)})
        inv.boxes.insert(inv.boxes.end(), d.cells.begin(), d.cells.end());
    label(15, 44, 12, 34);
    box(30, 42, 95, 10);
    label(15, 57, 12, 35);
    box(30, 55, 80, 12);
    // Our company: printed lines of text and a seal box.
    const RECT ours = Rect(mm(140), mm(52), mm(180), mm(72));
    f.text(ours, mm(3), 36);
    inv.textAreas.push_back(ours);
    box(183, 55, 15, 15);
    // Items: header row labelled, ten rows.
    const std::vector<int> cols{mm(85), mm(20), mm(30), mm(40)};
    std::vector<int> rows(11, mm(8));
    const Drawn table = f.table(mm(15), mm(80), cols, rows);
    // These labels stay out of textAreas because their cells are listed in boxes below.
    for (int c = 0; c < 4; ++c)
        f.label(table.cell(0, c), mm(14), mm(3.5), 40 + unsigned(c));
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 4; ++c)
            inv.boxes.push_back(table.cell(r, c));
    // Subtotal, tax, total: eight digits with ticks, labels before them.
    CombStyle ticks{Separator::Tick};
    for (int i = 0; i < 3; ++i) {
        label(110, 184 + i * 11, 18, 50 + unsigned(i));
        const Drawn d = f.comb(mm(132), mm(182 + i * 11), mm(7), mm(8), 8, ticks);
        inv.boxes.push_back(d.inner);
    }
    // Bank account number, seven digits between dotted separators.
    label(15, 222, 25, 60);
    CombStyle dotted{Separator::Dotted, 0, mm(0.3), mm(0.5)};
    inv.boxes.push_back(f.comb(mm(42), mm(220), mm(6), mm(8), 7, dotted).inner);
    // Remarks and two stamp boxes.
    label(15, 238, 12, 61);
    box(15, 244, 140, 30);
    box(165, 250, 15, 15);
    box(182, 250, 15, 15);
    return inv;
}

// The handle stays null if the allocation fails. GHND asks for a movable, zeroed block, so its
// address has to come from GlobalLock, and the lock is given back once the copy is done.
GlobalImage::GlobalImage(const Form &form) {
    m_handle = GlobalAlloc(GHND, form.rows().size());
    if (!m_handle)
        return;
    if (void *p = GlobalLock(m_handle)) {
        std::memcpy(p, form.rows().data(), form.rows().size());
        GlobalUnlock(m_handle);
    }
}

GlobalImage::~GlobalImage() {
    if (m_handle)
        GlobalFree(m_handle);
}

// Clearing the member keeps the destructor from freeing the block as well. A second call returns
// null.
HGLOBAL GlobalImage::release() {
    HGLOBAL h = m_handle;
    m_handle = nullptr;
    return h;
}

} // namespace synthetic

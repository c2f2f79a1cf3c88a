#pragma once
// Synthetic form images for tests and benchmarks.
//
// A `synthetic::Form` is a 1-bit picture in the working image's layout: rows
// top to bottom, each row padded to a multiple of 16 pixels, the most
// significant bit of a byte the leftmost pixel, 1 = black. Tests draw the
// ruled boxes they need in a few lines and get back the rectangles they
// should expect (all edges inclusive, image pixels, as OutLine rings hold
// them):
//
//   synthetic::Form form(1200, 800, 300);
//   auto comb = form.comb(100, 100, form.mm(5), form.mm(7), 8);
//   auto table = form.table(100, 300, {form.mm(20), form.mm(30)}, {form.mm(6), form.mm(6)});
//   synthetic::GlobalImage image(form);  // HGLOBAL for the border functions
//
// Every drawing call goes through an optional rotation (setSkew), so the same
// form can be drawn slightly skewed; the returned rectangles are then those
// of the unskewed drawing.
#include "platform/global_memory.h"
#include "platform/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace synthetic {

// Inclusive rectangle helper: {left, top, right, bottom}.
inline RECT Rect(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }
inline int Width(const RECT &r) { return int(r.right - r.left + 1); }
inline int Height(const RECT &r) { return int(r.bottom - r.top + 1); }

// A ruled line: `width` pixels thick; with dash > 0 it is broken into dashes
// of `dash` pixels separated by `gap` white pixels (a dotted line is a line
// whose dashes are as long as it is thick).
struct LineStyle {
    int width = 2;
    int dash = 0;
    int gap = 0;
};

enum class Separator {
    Solid,  // full ruled lines between the boxes (a comb of one-character boxes)
    Dotted, // dotted vertical lines between the digit positions of one box
    Tick,   // short ticks hanging from the bottom (or top) line of one box
};

enum class Glyph {
    Kuchi, // 口: a square of four strokes
    Kuni,  // 国: 口 around 王 and a dot
};

// How a comb is drawn. Zero lengths take defaults from the form's dpi:
// line 0.3 mm (at least 1 pixel), dot 0.5 mm, gap 0.5 mm, tick 1.5 mm high.
struct CombStyle {
    Separator separator = Separator::Solid;
    int line = 0;          // frame and solid separator thickness
    int dot = 0;           // dotted separators: dot size (square)
    int gap = 0;           // dotted separators: white between dots
    int tick = 0;          // tick separators: tick height
    bool ticksFromTop = false;
};

// What a drawing call produced.
struct Drawn {
    RECT outer{};              // outer edge of the ink of the box or table
    RECT inner{};              // white area inside the frame
    std::vector<RECT> cells;   // boxes: the inner cell; combs: one per digit
                               // (for dotted and tick separators the digit
                               // positions, split at the separators' centres);
                               // tables: row by row, left to right
    int rows = 1;
    int cols = 1;
    RECT cell(int row, int col) const { return cells[size_t(row) * size_t(cols) + size_t(col)]; }
};

class Form {
public:
    // `width` and `height` in pixels; the row length is rounded up to 16 bits.
    Form(int width, int height, int dpi = 300);

    // An A4 portrait page (210 x 297 mm) at `dpi`, its width rounded up to a
    // multiple of 32 pixels as the working image's is.
    static Form A4(int dpi);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int dpi() const { return m_dpi; }
    int bytesPerRow() const { return m_bytesPerRow; }
    const std::vector<uint8_t> &rows() const { return m_rows; }
    uint8_t *data() { return m_rows.data(); }

    // Millimetres to pixels: round(dpi / 254 x tenths of a millimetre).
    int mm(double millimetres) const;

    bool pixel(int x, int y) const;          // false outside the image
    void setPixel(int x, int y, bool black = true); // ignored outside the image
    long blackCount(const RECT &r) const;    // clipped to the image
    long blackCount() const;

    // Rotates everything drawn afterwards by `degrees` (positive: clockwise
    // on the page) around `centreX`, `centreY`; 0 switches it off.
    void setSkew(double degrees, int centreX = 0, int centreY = 0);

    // Basic ink (through the skew).
    void fill(const RECT &r, bool black = true);
    void hline(int x0, int x1, int top, LineStyle style = {});   // rows top .. top + width - 1
    void vline(int left, int y0, int y1, LineStyle style = {});  // columns left .. left + width - 1
    void frame(const RECT &outer, LineStyle style = {});          // four sides inside `outer`

    // A ruled box whose outer ink edge is `outer`.
    Drawn box(const RECT &outer, LineStyle style = {});

    // A row of `count` one-character boxes, each `cellWidth` x `cellHeight`
    // white pixels inside the lines, starting at left, top (outer ink edge).
    Drawn comb(int left, int top, int cellWidth, int cellHeight, int count, CombStyle style = {});

    // A table of ruled cells: the white sizes of the columns and rows, with
    // grid lines `line` pixels thick (0: 0.3 mm).
    Drawn table(int left, int top, const std::vector<int> &colWidths, const std::vector<int> &rowHeights,
                int line = 0);

    // Text-like ink: rows of glyph-like stroke clusters `charHeight` high
    // filling `area` (deterministic for a seed).
    void text(const RECT &area, int charHeight, unsigned seed = 1);

    // A large printed glyph drawn as strokes `stroke` pixels thick in an em
    // box `size` pixels square at left, top: 口 and 国 enclose white the
    // size of a cell, as title type does.
    void glyph(Glyph g, int left, int top, int size, int stroke);

    // A short label of text `charHeight` high centred on the cell, with a
    // stroke through the cell's centre pixel.
    void label(const RECT &cell, int widthPx, int charHeight, unsigned seed = 1);

    // Writes the picture as a plain PBM file (to look at a failing test).
    bool savePbm(const std::string &path) const;

private:
    void plot(int x, int y);
    void fillStraight(const RECT &r, bool black);

    int m_width;
    int m_height;
    int m_dpi;
    int m_bytesPerRow;
    std::vector<uint8_t> m_rows;
    double m_cos = 1.0, m_sin = 0.0;
    int m_cx = 0, m_cy = 0;
    bool m_skewed = false;
};

// A whole page of ruled forms for speed tests: tables of small cells with a
// comb row under each, filled until about `targetCells` cells are drawn or
// the page is full. `cellWidthMm` x `cellHeightMm` is the white of a cell.
struct BusyPage {
    std::vector<Drawn> parts;
    int cellCount = 0;
};
BusyPage DrawBusyPage(Form &form, int targetCells, double cellWidthMm = 6.0, double cellHeightMm = 4.5);

// A sample printed form, as a new user would try the analysis on: a title
// in large type (口 and 国 from 10 to 20 mm), lines of instructions, a table
// with a labelled header row, and comb rows of eight digits with solid,
// 0.2 mm dotted, 0.4 mm dotted and tick separators. Millimetre positions,
// so that the same paper form can be drawn at any resolution and turned.
struct SampleForm {
    Drawn table;                  // 4 x 4 cells; row 0 is the labelled header
    std::vector<Drawn> combs;     // solid, dotted 0.2 mm, dotted 0.4 mm, ticks
    std::vector<RECT> textAreas;  // title and instructions: no cell may lie there
};
SampleForm DrawSampleForm(Form &form);

// A realistic invoice, A4 portrait, millimetre positions: a title in large
// type, printed labels beside their boxes (date, number, customer, address,
// our company), a postal comb of 3 + 4 solid boxes, a seal box, a table of
// 4 columns with a labelled header row and 10 item rows, subtotal, tax and
// total boxes with tick separators, a bank account number with dotted
// separators, a remarks box and two stamp boxes. `boxes` lists every ruled
// box a field could be made on (a comb's boxes one by one, a dotted or tick
// comb as one box), 63 in all.
struct InvoiceForm {
    std::vector<RECT> boxes;     // inner white of each box
    std::vector<RECT> textAreas; // title and printed labels: no cell may lie there
};
InvoiceForm DrawInvoiceForm(Form &form);

// The picture copied into a global block (what the border functions and the
// working image take), freed with the object.
class GlobalImage {
public:
    explicit GlobalImage(const Form &form);
    ~GlobalImage();
    GlobalImage(const GlobalImage &) = delete;
    GlobalImage &operator=(const GlobalImage &) = delete;
    HGLOBAL handle() const { return m_handle; }
    // Hands the block over; the caller frees it with GlobalFree.
    HGLOBAL release();

private:
    HGLOBAL m_handle = nullptr;
};

} // namespace synthetic

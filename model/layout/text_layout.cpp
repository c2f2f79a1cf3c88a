/*
 * Cuts a field's value into lines, places a line's characters one per digit cell, tests whether
 * they fit, and counts lines. To walk a value, the position returned by GetNextLine is passed back
 * in until it gives -1; each line can then go to a drawing or fitting function. Text advances by
 * whole Shift-JIS characters, so a two-byte character takes one cell. Nothing is kept between
 * calls; sizes and drawing come from the CTextDevice.
 */
#include "model/layout/text_layout.h"

#include "platform/sjis.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Skips one line break at p: CR with an LF after it, LF with a CR after it,
// or a lone CR or LF.
size_t SkipBreak(std::string_view text, size_t p) {
    if (p >= text.size() || !IsBreak(text[p]))
        return p;
    char first = text[p++];
    char pair = first == '\r' ? '\n' : '\r';
    if (p < text.size() && text[p] == pair)
        ++p;
    return p;
}

// Byte length of the last `count` characters of text (all of it when it has
// fewer).
size_t TailStart(std::string_view text, size_t count) {
    // The walk starts at the front because a Shift-JIS trail byte cannot be told reliably from a
    // single-byte character when looking backwards. The result is the offset where the tail
    // begins: "12345" with a count of 3 gives 2.
    size_t chars = platform::SjisCharCount(text);
    size_t skip = chars > count ? chars - count : 0;
    size_t p = 0;
    for (size_t i = 0; i < skip; ++i)
        p = platform::SjisNext(text, p);
    return p;
}

// The character at pos (one or two bytes).
std::string_view CharAt(std::string_view text, size_t pos) { return text.substr(pos, platform::SjisCharLen(text, pos)); }

// No template field counts more cells than a 16-bit count holds; a digit
// count above that comes from a damaged file and must not make a line of
// billions of blanks.
constexpr int kMaxDigitCells = 32767;

// Each start is rounded from the whole extent, so rounding errors do not add up from cell to cell:
// an extent of 100 in 3 cells starts them at 0, 33 and 67.
int RoundedCellStart(int extent, int k, int n) { return static_cast<int>(static_cast<double>(extent) * k / n + 0.5); }

} // namespace

int GetNextLine(CTextDevice &dc, int start, const std::string &text, std::string &line, int maxLength,
                const FieldAttrRec &attr) {
    line.clear();
    if (start < 0 || static_cast<size_t>(start) >= text.size())
        return -1;
    const std::string_view all(text);
    const size_t begin = static_cast<size_t>(start);
    const bool vertical = attr.wLayout & ATTR_LAYOUT_VERTICAL;
    const int align = vertical ? attr.nAlignV : attr.nAlignH;
    size_t p = begin;

    if (attr.wLayout & ATTR_LAYOUT_DIGITS) {
        const int digits = std::min(attr.nDigits, kMaxDigitCells);
        if (digits <= 0)
            return -1;
        size_t taken = 0;
        // Only the tail is kept here and the rest is dropped: "12345" in 3 cells gives "345".
        // Setting p to the end makes the function return -1, so the value has no second line.
        if (!(attr.wLayout & ATTR_LAYOUT_MULTILINE) && align == 2) {
            // A right-aligned amount keeps its last digits.
            std::string_view rest = all.substr(begin);
            size_t tail = TailStart(rest, static_cast<size_t>(digits));
            line.assign(rest.substr(tail));
            taken = platform::SjisCharCount(line);
            p = all.size();
        } else {
            // Stops at a full row of cells or at a break. With 3 cells "ABC\r\nDE" gives "ABC",
            // and the break is then skipped below, so the next call starts at byte 5 and no empty
            // line comes between.
            while (p < all.size() && taken < static_cast<size_t>(digits) && !IsBreak(all[p])) {
                p = platform::SjisNext(all, p);
                ++taken;
            }
            line.assign(all.substr(begin, p - begin));
        }
        // The count is in characters, not bytes, so each missing cell gets one blank: "123" in 5
        // cells becomes "123  " when align is 0 and "  123" otherwise.
        if (taken < static_cast<size_t>(digits)) {
            // Centre and even spacing pad like right alignment in digit cells.
            std::string pad(static_cast<size_t>(digits) - taken, ' ');
            line = align == 0 ? line + pad : pad + line;
        }
    } else if (attr.wLayout & ATTR_LAYOUT_MULTILINE) {
        while (p < all.size() && !IsBreak(all[p])) {
            size_t next = platform::SjisNext(all, p);
            // The whole prefix is measured as one string, and a prefix of exactly maxLength
            // already ends the line.
            if (dc.GetTextExtent(all.substr(begin, next - begin)).cx >= maxLength)
                break;
            p = next;
        }
        line.assign(all.substr(begin, p - begin));
    } else {
        // A single-line field without a digit count takes the whole rest, any breaks included.
        line.assign(all.substr(begin));
        return -1;
    }

    if (p >= all.size())
        return -1;
    // When a break ends the text, the position after it is the end, so a trailing break produces
    // no further empty line.
    p = SkipBreak(all, p);
    return p >= all.size() ? -1 : static_cast<int>(p);
}

void DrawDigitCellsHorz(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &m,
                        const FieldAttrRec &attr, int sign, int overhang) {
    const int n = attr.nDigits;
    if (n <= 0)
        return;
    const int extent = rc.right - rc.left;
    const int w = static_cast<int>(static_cast<double>(extent) / n + 0.5);
    const int top = rc.top + m.top;
    const int bottom = rc.bottom - m.bottom;
    const std::string_view text(line);
    size_t pos = 0;
    // Characters beyond the last cell are not drawn; FitsDigitCellsHorz reports that case
    // beforehand.
    for (int k = 0; k < n && pos < text.size(); ++k) {
        const int left = rc.left + RoundedCellStart(extent, k, n) + m.left;
        const int right = left + w - m.right;
        std::string_view ch = CharAt(text, pos);
        pos += ch.size();
        const SIZE sz = dc.GetTextExtent(ch);
        // Centres the character with the overhang counted as part of its width: between 10 and 30
        // a width of 8 with no overhang gives 10 + (10 - 4) = 16.
        const int x = left + ((right - left) / 2 - (sz.cx + overhang) / 2);
        int y;
        // Fill mode places the text at the top whatever nAlignV says.
        if (IsFillMode(attr) || attr.nAlignV == 0)
            y = top + 1;
        else if (attr.nAlignV == 1)
            y = top + ((bottom - top) / 2 - sz.cy / 2) + 1;
        else
            y = bottom - sz.cy - 1;
        // All positions are worked out with y growing downward; for the printer only the final y
        // is negated, and no cell rectangle is passed.
        if (sign > 0) {
            const RECT cell{left, top, right, bottom};
            dc.ExtTextOut(x, y, &cell, ch);
        } else {
            dc.ExtTextOut(x, y * sign, nullptr, ch);
        }
    }
}

void DrawDigitCellsVert(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &m,
                        const FieldAttrRec &attr, int sign, int overhang) {
    const int n = attr.nDigits;
    if (n <= 0)
        return;
    const int extent = rc.bottom - rc.top;
    const int h = static_cast<int>(static_cast<double>(extent) / n + 0.5);
    const int left = rc.left + m.left;
    const int right = rc.right - m.right;
    const std::string_view text(line);
    size_t pos = 0;
    for (int k = 0; k < n && pos < text.size(); ++k) {
        const int top = rc.top + RoundedCellStart(extent, k, n) + m.top;
        const int bottom = top + h - m.bottom;
        std::string_view ch = CharAt(text, pos);
        pos += ch.size();
        const SIZE sz = dc.GetTextExtent(ch);
        // With a vertical font cx is the length down the column, so it is cx that centres the
        // character in the cell's height.
        const int y = top + ((bottom - top) / 2 - (sz.cx + overhang) / 2);
        int x;
        // x is the column's right edge, so the thickness cy is added for left alignment and half
        // of it for centring, while right alignment uses the margin edge itself.
        if (IsFillMode(attr) || attr.nAlignH >= 2)
            x = right;
        else if (attr.nAlignH == 1)
            x = left + (right - left) / 2 + sz.cy / 2;
        else
            x = left + sz.cy;
        if (sign > 0) {
            const RECT cell{left, top, right, bottom};
            // The limit is lifted again after each character, so it cannot affect later cells or
            // the caller's drawing.
            dc.SelectClipRect(&cell);
            dc.TextOut(x, y, ch);
            dc.SelectClipRect(nullptr);
        } else {
            dc.TextOut(x, y * sign, ch);
        }
    }
}

namespace {

// Every one of the first `cells` characters must be smaller than the inner
// cell (length along the writing direction, thickness across it), and there
// must be no more characters than cells.
bool FitsCells(CTextDevice &dc, const std::string &line, int cells, int along, int across, int overhang) {
    // This comes before the test of the cell count, so an empty line fits even a field with no
    // cells.
    if (line.empty())
        return true;
    if (cells <= 0)
        return false;
    const std::string_view text(line);
    size_t pos = 0;
    for (int k = 0; k < cells && pos < text.size(); ++k) {
        std::string_view ch = CharAt(text, pos);
        pos += ch.size();
        const SIZE sz = dc.GetTextExtent(ch);
        // The comparison is strict: a character exactly as wide or as thick as the inner cell does
        // not fit.
        if (along <= sz.cx + overhang || across <= sz.cy)
            return false;
    }
    return pos >= text.size();
}

} // namespace

bool FitsDigitCellsHorz(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &m,
                        const FieldAttrRec &attr, int overhang) {
    const int n = attr.nDigits;
    // The division rounds down, so the test never assumes more than the true share of the box: 100
    // over 3 cells counts as 33 before the margins. Without cells the width is 0 and FitsCells
    // refuses any text that is not empty.
    const int width = n > 0 ? (rc.right - rc.left) / n - m.left - m.right : 0;
    const int height = rc.bottom - rc.top - m.top - m.bottom;
    return FitsCells(dc, line, n, width, height, overhang);
}

bool FitsDigitCellsVert(CTextDevice &dc, const std::string &line, const RECT &rc, const RECT &m,
                        const FieldAttrRec &attr, int overhang) {
    const int n = attr.nDigits;
    const int height = n > 0 ? (rc.bottom - rc.top) / n - m.top - m.bottom : 0;
    const int width = rc.right - rc.left - m.left - m.right;
    // Height and width change places compared with the horizontal test, because the writing
    // direction runs down the cells.
    return FitsCells(dc, line, n, height, width, overhang);
}

int CountLines(const std::string &text, int perLine) {
    if (text.empty())
        return 1;
    const std::string_view all(text);
    auto linesOf = [perLine](std::string_view piece) {
        if (perLine <= 0)
            return 1;
        const int chars = static_cast<int>(platform::SjisCharCount(piece));
        // Rounds up: 7 characters at 3 a line need (7 + 2) / 3 = 3 lines.
        return (chars + perLine - 1) / perLine;
    };
    int lines = 0;
    size_t pieceStart = 0;
    size_t p = 0;
    while (p < all.size()) {
        if (IsBreak(all[p])) {
            lines += linesOf(all.substr(pieceStart, p - pieceStart));
            // A CR-LF (or LF-CR) pair is one break; the character after a lone
            // break starts the next piece.
            p = SkipBreak(all, p);
            pieceStart = p;
        } else {
            p = platform::SjisNext(all, p);
        }
    }
    // Counts a last piece that no break ends; after a trailing break nothing is left and no line
    // is added.
    if (pieceStart < all.size())
        lines += linesOf(all.substr(pieceStart));
    return lines;
}

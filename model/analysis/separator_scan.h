#pragma once
// Digit separators printed inside one ruled box: vertical dotted lines, or
// short ticks hanging from the box's top or bottom line. Each scan answers
// the number of digits the box divides into (separators + 1, at least 1).
// Lengths derive from M = round(dpi / 254 x 10), one millimetre.
#include "platform/global_memory.h"
#include "platform/win_types.h"

#include <algorithm>
#include <cstdint>

// The smallest dot of a dotted line, 0.2 mm in pixels. The dotted-line scan
// counts dots from this size up, and the form analysis joins two cells
// across a gap only when its broken line is made of pieces this large, so a
// line the analysis took for a dotted one is found again by the scan at
// every resolution.
inline int DottedLineDotPixels(int dpi) { return dpi > 0 ? std::max(1, int(dpi / 254.0 * 2 + 0.5)) : 1; }

// Option of ScanDottedSeparators: look 2 mm beyond the box on every side.
constexpr int SCAN_BEYOND_BOX = 4;

// Vertical runs of at least three dots of 0.2 mm or more inside the box,
// reaching over at least half its height. Writes and returns
// the digits; 1 when nothing is found, when the image cannot be read or
// the resolution is not positive.
int ScanDottedSeparators(const RECT &box, HGLOBAL hBits, int bytesPerRow, int height, int dpi, int *digits,
                         int options);

// Ticks touching the cell's top or bottom line, grouped by position. `box`
// is the box the cell belongs to (kept for the callers' symmetry; the scan
// looks at the cell). Wide cells are searched in 10 mm strips, all taken
// from one labelling of the cell. Runs of ink wider than a tick (the sliver
// of a slanted rule) are left out of the pieces. Writes and returns the
// digits, 1 as above.
int ScanTickSeparators(const RECT &box, const RECT &cell, HGLOBAL hBits, int bytesPerRow, int height, int dpi,
                       int *digits);

// Black pixels of one row of locked working-image rows from column first to
// column last, both included; 0 for a row outside the image, a negative
// column, a last column beyond the row or first > last.
int CountInkInRowSpan(const uint8_t *rows, int bytesPerRow, int height, int row, int first, int last);

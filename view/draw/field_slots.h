#pragma once
// How many rows (columns in vertical writing) a field of several lines
// without a line count gets, and at what pitch: the one rule behind the
// screen, the printer and the font-size fitting, in any unit. Each caller
// says what it needs: the drawing of screen and paper stacks rows at the
// text's thickness plus the margins across it and lets a last partial row
// show (clipped); the fitting counts only rows that hold a line with a unit
// to spare, so that whatever it calls fitting lies inside the rows that are
// drawn.
#include <algorithm>

struct FillSlots {
    int pitch = 0; // distance from one row to the next
    int count = 0; // rows; 0 only when the pitch or the extent is not positive
};

// extent: the field's height (width in vertical writing); thickness: one
// line's thickness; margins: the two margins across the lines; spare: what a
// row needs beyond thickness and margins; partialRow: a row cut by the
// field's edge counts.
inline FillSlots FillModeSlots(int extent, int thickness, int margins, int spare, bool partialRow) {
    FillSlots s;
    s.pitch = thickness + margins;
    const int need = s.pitch + spare;
    if (need <= 0 || extent <= 0)
        return s;
    s.count = extent / need + (partialRow && extent % need ? 1 : 0);
    return s;
}

// A damaged line count must neither divide by zero nor stack rows of no
// height: every count is held to 1 .. the extent (one unit a row).
inline int SaneSlotCount(int n, int extent) { return std::clamp(n, 1, std::max(1, extent)); }

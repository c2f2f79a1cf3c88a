#pragma once
// Separates the ruled lines of a 1-bit plane from its printed text, so that
// boxes are taken from the lines alone: characters can neither make a box
// (the counters of 口 or 国, letters whose gaps close) nor split one, and a
// label inside a cell leaves the cell whole.
//
// Line work is ink of long, thin horizontal or vertical strokes:
//  - along each row and each column, white gaps of at most `gap` pixels
//    between ink are closed first, so rules with scan dropouts stay whole;
//  - a horizontal stroke is a closed run of at least `minLength` pixels in
//    its row, a vertical one the same in its column;
//  - ink thicker than `maxThickness` both ways (the strokes of large title
//    glyphs) is no line however long it is, unless it also lies on long
//    runs both ways (a solid block, such as a filled cell, stays ink).
// Dots, dashes, ticks and the strokes of ordinary text are shorter than
// `minLength` and go; crossings and corners of ruled lines stay, since each
// of their pixels lies on a long run one way or the other.
#include "platform/imaging/bit_runs.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace borders_detail {

struct LineWorkSizes {
    int gap = 1;          // longest white gap closed along a line
    int minLength = 2;    // shortest stroke that counts as a line
    int maxThickness = 1; // thickest ink that still counts as a line
    int lean = 0;         // a stroke's length is measured with the picture
                          // widened by this across it, so that the stair
                          // steps of a slightly turned thin line are one run
};

// Working memory kept by the caller between calls.
struct LineWorkScratch {
    BitPlane lines, wideRuns;
    std::vector<uint64_t> vertical, near, thick, prefix, suffix, rowBuffer;
    std::vector<int> candidates, columns, nearColumns, thickColumns, changedColumns, columnIndex;
    std::vector<uint64_t> blockInk;
    // After the work: 1 for each row of the line work known to equal the
    // row above it (0 says nothing), for the labelling.
    std::vector<uint8_t> sameAsAbove;
};

// Replaces the plane's ink by its line work. Lines are closed as if the
// plane went on white beyond its edges, so give it a white margin of at
// least `gap` pixels where ink may come near the edge. With `fillRows`, the
// plane (already of its size) gets its pixels as the work goes down it:
// fillRows(until) must make the rows before `until` hold them, so that each
// band of rows is read while the copy has left it in cache. `equalAbove`,
// when given, marks (1) rows known to equal the row above once filled,
// which are then not compared.
void KeepLineWork(BitPlane &plane, const LineWorkSizes &sizes, LineWorkScratch &scratch,
                  const std::function<void(int)> &fillRows = {}, const uint8_t *equalAbove = nullptr);

} // namespace borders_detail

#pragma once
// Working with lists of detected cells: their statistics, rows, bounds and
// the cells that lie around a point or rectangle. Lists are OutLine rings
// (working-image pixels, edges inclusive).
#include "platform/outline.h"
#include "platform/win_types.h"

constexpr int CELLS_ERR_ROW_DIGITS = -204; // rows of different length
constexpr int CELLS_ERR_MEMORY = -200;

// Mean width and height (integer quotients), their deviations
// trunc(sqrt(S / (n - 1))) and the count. A single cell gives its own size
// and deviations 0; an empty list gives zeros.
void CellStats(OutLine *list, int *meanWidth, int *meanHeight, int *devWidth, int *devHeight, int *count);

// Puts the cells into rows: sorted by top edge, a row is a starting cell
// and the cells after it whose vertical extent holds the starting cell's
// vertical centre. The ring ends in reading order (rows top to bottom, each
// left to right). Returns 1 with the number of rows and the cells of the
// last row, CELLS_ERR_ROW_DIGITS when a row holds another number of cells
// than the row before, CELLS_ERR_MEMORY when memory ran out.
int GroupCellsIntoRows(OutLine *list, int *rows, int *cellsPerRow);

// The same reading order without the length check; false (with the
// program's message) when memory ran out.
bool SortCellsReadingOrder(OutLine *list);

// Union of the cells (an empty rectangle for an empty list).
void CellsBounds(OutLine *list, RECT *bounds);

// Copies of the cells that lie around the rectangle: for each corner the
// smallest cell strictly containing it, the cells each edge crosses between
// the other two edges, and the cells strictly inside; then, of two copies
// that overlap, the larger is dropped. For a point this is the smallest
// cell containing it. Appends to *out; returns the number collected or
// CELLS_ERR_MEMORY (*out then holds what was collected so far).
int CollectCellsAround(const RECT &rect, OutLine *cells, OutLine **out);

// The same without dropping overlapping copies.
int CollectCellsNear(const RECT &rect, OutLine *cells, OutLine **out);

// Appends copies of the cells of `cells` that lie inside `box` (strictly,
// or with edges allowed to touch) to *out. Returns the number copied or
// CELLS_ERR_MEMORY.
int CopyCellsInside(const RECT &box, OutLine *cells, bool strictly, OutLine **out);

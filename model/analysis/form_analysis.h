#pragma once
// Form analysis: the ruled boxes of the working image as two rings, the
// outer borders (each box's or frame's outer rectangle) and the inner cells
// (the white rectangles enclosed by ruled lines), plus the template's
// reference rectangles. The border library does the extraction; this module
// dilates its image (so that thin or slightly broken lines close), joins
// cells that only a dotted or broken line separates, chooses
// the reference rectangles and reduces both rings to field candidates.
//
// Rectangles are working-image pixels, edges inclusive. The image is the
// working image's bits block: rows top first, each row padded to 16 bits,
// most significant bit leftmost, 1 = black.
#include "platform/formdef/formdef.h"
#include "platform/imaging/thicken.h"
#include "platform/global_memory.h"
#include "platform/outline.h"

#include <cstdint>

// The whole analysis on a working image. `imageWidth` and `imageHeight` are
// the header's biWidth and biHeight. The cells keep the true inner size of
// their ruled boxes and the borders their true outline: the one-pixel
// dilation the border library works on is taken back. The rings *outerCells and *innerCells
// are freed and rebuilt (null when nothing was found); the template's
// reference list is replaced. A resolution of 0 or less, a missing image or
// a bits block smaller than the geometry gives empty rings and no reference
// rectangles: nothing is read from the image then.
void ExtractCells(HGLOBAL hImageBits, int imageWidth, int imageHeight, int dpi, CTmpl *tmpl,
                  OutLine **outerCells, OutLine **innerCells);

// The same, taking biWidth and biHeight from the working image's 44-byte
// header block.
void ExtractCells(HGLOBAL hImageHeader, HGLOBAL hImageBits, int dpi, CTmpl *tmpl, OutLine **outerCells,
                  OutLine **innerCells);

// The analysis keeps its page-sized working planes (some 20 MB at 600 dpi)
// for the next call, as a batch of pages or of cells goes faster on memory
// it has already touched; this gives them back. A holder of one form calls
// it when its analysis is done.
void ReleaseAnalysisMemory();

// A new zero-filled block of the same size holding the image dilated by one
// pixel (ExpandImageBits over the whole image); null on failure, with the
// message of the step that failed.
HGLOBAL ExpandImage(HGLOBAL hBits, int bytesPerRow, int height);

// The dilation itself: ExpandImageBits (platform/imaging/thicken.h).

// Joins inner cells of one row that a broken vertical line (a dotted line,
// a line with breaks) separates: cells of nearly the same height and centre
// (within 1 mm), at most 1 mm apart, whose gap holds at least two ink pieces
// of 0.2 mm or more one above the other (the dots the dotted-line scan
// counts, so that it finds the line again). Chains of such cells become one cell covering all of
// them. The ring ends sorted by top edge with every mark 0.
void MergeBoxRows(OutLine **innerCells, HGLOBAL hBits, int bytesPerRow, int height, int dpi);

// Chooses the template's reference rectangles from the outer borders: the
// large frames until they cover half the page each way, then the largest
// unused border of each fifth of the page height. Returns their number
// (CTmpl::nRefRects); 0 also when memory ran out (the list then keeps what
// it holds and nRefRects counts it).
int FindReferenceRects(CTmpl *tmpl, OutLine **outerCells, int bytesPerRow, int height, int dpi);

// Orders a ring by area, largest first; equal areas keep their order.
void SortOutlinesByArea(OutLine *head);

// Removes every outer border that holds no inner cell strictly inside it;
// with no inner cells, every outer border.
void DropEmptyFrames(OutLine *outerCells, OutLine *innerCells);

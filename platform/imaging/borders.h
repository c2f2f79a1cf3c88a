#pragma once
// Ruled-box extraction from a 1-bit image.
//
// The image is the handle of an unlocked global block of 1-bit rows, top row
// first, each row padded to 16 bits (bytesPerRow even), most significant bit
// the leftmost pixel, 1 = black. `area` limits the search (image pixels, all
// edges inclusive; null = the whole image) and is clipped to the image.
//
// Each function builds rings of OutLine nodes (platform/outline.h) that the
// caller owns and frees with free_outline. The rectangles are appended to
// the ring *result holds, a new one when it is null; when nothing is found
// a null *result stays null. The order is that of each rectangle's first
// pixel, top to bottom, left to right.
//
// Results: number of rectangles added (0 when none), negative on failure:
// BORDER_ERR_PARAM for a bad image or geometry, BORDER_ERR_MEMORY when memory
// ran out (the ring then holds what was added before).
#include "platform/global_memory.h"
#include "platform/outline.h"
#include "platform/win_types.h"

constexpr int BORDER_ERR_PARAM = -1;
constexpr int BORDER_ERR_MEMORY = -111;

// Outer rectangles of the ruled boxes and frames inside the area.
int Extract_OutLine_Border(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                           OutLine **result);

// Inner cells: the white rectangles enclosed by ruled lines, each lying
// strictly inside the outer rectangle of its box.
int Extract_InLine_Border(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                          OutLine **result);

// Both lists of one analysis: what Extract_OutLine_Border appends to *outer
// and Extract_InLine_Border to *inner, for a caller that wants both of an
// image it is about to drop. Nothing is kept for a later call. Returns the
// number of rectangles added to both rings, or a negative failure as above.
int Extract_Borders(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area, OutLine **outer,
                    OutLine **inner);

// What Extract_Borders finds on the image dilated by one pixel as
// ExpandImageBits does it over the whole image, without a dilated copy: the
// dilation runs a few rows at a time as the analysis reads the area.
int Extract_ExpandedBorders(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area, OutLine **outer,
                            OutLine **inner);

// Ink pieces (line segments, dots, characters) inside a sub-area whose
// bounding box is at least minSize pixels wide or high.
int Extract_OutLine_Border2(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                            OutLine **result, int minSize);

// The same, adding the pieces to the ring *result already holds (starting
// one when it is null).
int nExtract_OutLine_Border2(HGLOBAL hImage, int bytesPerRow, int height, int dpi, RECT *area,
                             OutLine **result, int minSize);

// Gives back the working memory the calls of this thread keep for the next
// one (the planes of a page are megabytes, and the last analysis with a
// copy of its rows). Call when a batch of calls ends; the next call simply
// allocates again.
void ReleaseBorderWorkMemory();

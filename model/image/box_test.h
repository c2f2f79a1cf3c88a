#pragma once
// Whether a rectangle of the displayed form image looks like a ruled box:
// four straight sides (allowing a 2-degree skew and breaks of up to 10 % of
// a side) and an inside that is not mostly ink.
#include "platform/imaging/rastio.h"
#include "platform/win_types.h"

#include <cstdint>

// 1 box, 0 not a box. rc is in image pixels counted from the top, edges
// inclusive; a rectangle without width or height, or outside the image, is
// not a box. The descriptor may be bi-level or grey (0 = white).
int IsFieldBox(const CPictInfo *pi, RECT rc);

// The counting helpers work on descriptor rows; a band's top and bottom are
// row indices in memory (either order of image rows gives the same counts),
// its left and right columns, all inclusive and inside the rows. The 8 forms
// take one byte per pixel, ink where it is not 0.

// 1 when at most `allowance` columns of the band hold no ink, else 0.
int CountWhiteColumns(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance);
int CountWhiteColumns8(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance);
// 1 when at most `allowance` rows of the band hold no ink, else 0.
int CountWhiteRows(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance);
int CountWhiteRows8(const uint8_t *rows, const RECT &band, int bytesPerRow, int allowance);
// Ink pixels inside the rectangle.
long long CountInkPixels(const uint8_t *rows, const RECT &rc, int bytesPerRow);
long long CountInkPixels8(const uint8_t *rows, const RECT &rc, int bytesPerRow);

int CountZeroBits(uint8_t b);
int CountOneBits(uint8_t b);

#pragma once
// Between the descriptor's bottom-up DIB rows and Leptonica's PIX (top row
// first, 32-bit words with the leftmost pixel in the word's top bits, grey
// 255 = white), and the quarter and half turns done directly on the rows.
#include "platform/imaging/rastio.h"

struct Pix;

// A PIX of the descriptor's image; grey is turned to Leptonica's polarity.
// Null when out of memory.
Pix *PixFromPict(const CPictInfo *pi);
// A 1-bit PIX (ink 1) of an 8-bit ink-density image (0 paper, 255 ink)
// that holds nothing but those two values, as a grey copy of a bi-level
// image does. Null for any other image, on the first pixel of another value.
Pix *BilevelPixFromGrey(const CPictInfo *pi);
// Fills the descriptor's rows, geometry and bit count from a 1- or 8-bit PIX
// (other depths are refused); the descriptor's old rows are not released.
int16_t PictFromPix(Pix *pix, CPictInfo *pi);

// Rows owned by the descriptor (zeroed), size-capped.
int16_t AllocatePictRows(CPictInfo *pi, int32_t width, int32_t height, int bitCount);

// Gives the descriptor the rows and geometry of `fresh` (which owns its
// rows), releasing the descriptor's own.
void AdoptPictRows(CPictInfo *pi, CPictInfo &fresh);

// direction 1: a quarter turn to the right (clockwise); -1: to the left.
int16_t QuarterTurn(CPictInfo *pi, int direction);
int16_t HalfTurn(CPictInfo *pi);

#pragma once
// Whitening a band of a bi-level image.
#include "platform/imaging/rastio.h"
#include "platform/win_types.h"

// Whitens every pixel of the columns band.left .. band.right and the rows
// band.top .. band.bottom (all inclusive, rows counted from the top of the
// image) in the bottom-up rows of a 1-bit descriptor; the pixels outside
// keep their value, also in the partial bytes at both ends. The band is
// normalised and clipped to the image. false for a descriptor that is not
// bi-level or holds no image.
bool ClearImageRect(CPictInfo *pi, RECT band);

#pragma once
// Turning a bi-level page by a small angle without distorting it.
//
// Leptonica's shear turns are not true rotations: the two-shear one (used
// up to about 3.4 degrees) leaves rules off by about tan^3 of the angle, the
// three-shear one leaves them off by more than a pixel across the page at
// 5 degrees. Straightening needs the rules level to a few hundredths of a
// degree, so the page is resampled directly instead.
#include "platform/imaging/rastio.h"

// Turns a 1-bit image about its centre by `angleDegrees` in the convention
// of RISimpleRotation (a rule falling to the right at +a comes out level);
// the size stays and white comes in at the corners. Each new pixel takes
// the old pixel its centre falls in. RI_ERR_PARAM for any other image.
int16_t TurnBilevelLevel(CPictInfo *pi, double angleDegrees);

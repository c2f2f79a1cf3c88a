#pragma once
// Measuring the skew of the working image.
//
// Angles here follow the turning convention of RISimpleRotation: the angle
// of the page's rules as atan(dy / dx) with image y growing downwards, so a
// rule falling to the right has a positive angle and is straightened by
// turning the page counter-clockwise by it.
#include "model/image/work_image.h"

// Results besides 1 (measured).
constexpr int SKEW_TOO_LARGE = -303; // beyond kMaxSkewDegrees
constexpr int SKEW_NO_IMAGE = -302;  // no image, or not a single black pixel
constexpr int SKEW_NOT_FOUND = -301; // no dominant line direction
constexpr int SKEW_NO_MEMORY = -300;

// The range the program straightens, both ends included.
constexpr double kMaxSkewDegrees = 9.0;

// The message for a skew result: -303 to -300 their own, any other failure
// the general one; null for 1.
const char *SkewResultMessage(int code);

// Measures the skew: the coarse search on a copy reduced by ReduceImage(2)
// (`reduced`), the fine one on `fine` when given (the working image itself),
// else on the reduced copy. 1 with *pAngle set, or a code above.
int MeasureSkew(const WorkImage &reduced, double *pAngle, const WorkImage *fine = nullptr);

// Below about 450 dpi the reduced copy is too coarse for the fine search,
// which then runs on the working image.
bool FineSearchOnFullImage(WORD dpi);

// ReduceImage(2), then MeasureSkew (fine search as FineSearchOnFullImage says).
int DetectSkew(const WorkImage &image, double *pAngle, WORD dpi = 600);

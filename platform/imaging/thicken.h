#pragma once
// The one-pixel dilation the form analysis works on, so that thin or
// slightly broken ruled lines close. Rows are MSB-first bytes, 1 = black.
#include "platform/win_types.h"

#include <cstdint>

// `area` is in source pixels and is worked on in whole
// bytes (from the byte holding area.left to the byte holding area.right);
// the target byte dstX and row dstY receive the area's first byte and row.
// Each target pixel of the area's inner rows is black when any pixel of the
// 3 x 3 block around it is; the area's first and last rows are white, and
// the leftmost pixel and the last byte's rightmost pixel of every row keep
// their own value. The caller makes sure both buffers hold the area.
// With `repeats` (one entry per area row), an entry is set to 1 where the
// target row was made as a copy of the one above, else 0.
void ExpandImageBits(const uint8_t *src, int srcBytesPerRow, const RECT &area, uint8_t *dst, int dstBytesPerRow,
                     int dstX, int dstY, uint8_t *repeats = nullptr);

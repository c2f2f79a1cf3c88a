#pragma once
// Rectangle and length helpers shared by the form analysis, automatic field
// creation and table editing. Rectangles are image pixels with all four
// edges inclusive, as the border rings hold them.
#include "platform/win_types.h"

#include <algorithm>
#include <cstdint>

namespace analysis {

// Tenths of a millimetre in pixels at dpi: round(dpi / 254 x tenths), halves up.
inline int TenthsMmToPixels(int dpi, double tenths) { return int(double(dpi) / 254.0 * tenths + 0.5); }
inline int MmToPixels(int dpi, double mm) { return TenthsMmToPixels(dpi, mm * 10.0); }

inline long long RectWidth(const RECT &r) { return (long long)r.right - r.left + 1; }
inline long long RectHeight(const RECT &r) { return (long long)r.bottom - r.top + 1; }
inline long long RectArea(const RECT &r) { return RectWidth(r) * RectHeight(r); }

// `inner` lies inside `outer`, edges may touch.
inline bool RectInside(const RECT &inner, const RECT &outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
// `inner` lies strictly inside `outer`: no edge touches.
inline bool RectStrictlyInside(const RECT &inner, const RECT &outer) {
    return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right &&
           inner.bottom < outer.bottom;
}
// Inclusive rectangles share at least one pixel.
inline bool RectsIntersect(const RECT &a, const RECT &b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// Overlap as the original rectangle calls see it: right and bottom edges
// exclusive, so a rectangle without width or height never overlaps.
inline bool RectsOverlapExclusive(const RECT &a, const RECT &b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// A point rectangle (no width or height) widened to one pixel, so that
// intersection tests see it: right and bottom at least left + 1, top + 1.
inline RECT WidenToPixel(RECT r) {
    if (r.right <= r.left)
        r.right = r.left + 1;
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    return r;
}
inline RECT UnionRect(const RECT &a, const RECT &b) {
    RECT u;
    u.left = std::min(a.left, b.left);
    u.top = std::min(a.top, b.top);
    u.right = std::max(a.right, b.right);
    u.bottom = std::max(a.bottom, b.bottom);
    return u;
}
inline RECT MakeRect(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }

// The rectangle lies wholly on the image: no negative edge, nothing on or
// past the right (bytes per row x 8) or bottom (height) edge, not inverted.
inline bool RectOnImage(const RECT &r, int bytesPerRow, int height) {
    const long long width = (long long)bytesPerRow * 8;
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right < width &&
           r.bottom < height;
}

} // namespace analysis

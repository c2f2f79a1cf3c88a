#pragma once
// Run-length connected components of a 1-bit picture, the engine under the
// border extraction. The picture is copied out of the caller's rows into a
// word-aligned plane (64 pixels a word, leftmost pixel in the top bit) with a
// white margin around it, optionally thickened, then split into ink runs and
// white runs per row and labelled with a union-find over the runs. Labels are
// created in raster order and a component's root is its smallest label, so the
// root's seed is the component's first pixel in raster order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace borders_detail {

// A plane of `width` x `height` pixels; rows of `words` 64-bit words.
struct BitPlane {
    int width = 0;
    int height = 0;
    int words = 0;
    std::vector<uint64_t> bits;
    uint64_t *row(int y) { return bits.data() + size_t(y) * size_t(words); }
    const uint64_t *row(int y) const { return bits.data() + size_t(y) * size_t(words); }
};

// Position of the first set (or, with `clear`, unset) pixel of a plane row
// at or after x; `width` when there is none. Bits beyond the width are 0.
inline int NextPixel(const uint64_t *row, int words, int width, int x, bool clear) {
    int k = x >> 6;
    if (k >= words)
        return width;
    uint64_t w = clear ? ~row[k] : row[k];
    w &= ~uint64_t(0) >> (x & 63);
    while (w == 0) {
        if (++k >= words)
            return width;
        w = clear ? ~row[k] : row[k];
    }
    return std::min(width, (k << 6) + __builtin_clzll(w));
}

// Copies pixels [left, right] x [top, bottom] of MSB-first byte rows into a
// plane with `margin` white pixels on every side (reusing the plane's
// memory). The rectangle must lie inside the rows. Throws std::bad_alloc.
void CopyArea(const uint8_t *rows, int bytesPerRow, int left, int top, int right, int bottom, int margin,
              BitPlane &plane);

// The same from the image of `height` rows dilated by ExpandImageBits over
// its whole width and height, without a dilated copy of the image: the
// dilation runs a few rows at a time just ahead of the copy.
void CopyExpandedArea(const uint8_t *rows, int bytesPerRow, int height, int left, int top, int right, int bottom,
                      int margin, BitPlane &plane);

// Square dilation by `radius` (a (2r+1) x (2r+1) block) in place, the radius
// at most kMaxDilation; the margin must be at least the radius. `scratch` is
// working memory kept by the caller.
constexpr int kMaxDilation = 12;
void Dilate(BitPlane &plane, int radius, std::vector<uint64_t> &scratch);

// The copy of CopyArea (or, with `expanded`, of CopyExpandedArea) made a
// band of rows at a time, for a caller that works on the rows while they
// are still in cache. The plane takes its size and its white margin rows at
// once; the area's rows come as asked. The rows must outlive the object.
class AreaCopy {
public:
    AreaCopy(const uint8_t *rows, int bytesPerRow, int height, int left, int top, int right, int bottom, int margin,
             bool expanded, BitPlane &plane);
    ~AreaCopy();
    AreaCopy(const AreaCopy &) = delete;
    AreaCopy &operator=(const AreaCopy &) = delete;
    // Makes the plane's rows before `until` hold their pixels.
    void copyTo(int until);
    // For each plane row copied so far, 1 where the copy knows the row
    // equals the one above it without comparing them (0 says nothing).
    const std::vector<uint8_t> &equalAbove() const { return m_equalAbove; }

private:
    struct Source;
    std::unique_ptr<Source> m_source;
    const uint8_t *m_rows;
    int m_bytesPerRow, m_height, m_left, m_top, m_right, m_bottom, m_margin;
    int m_next; // the first area row not copied yet
    BitPlane &m_plane;
    std::vector<uint8_t> m_equalAbove;
    // The dilated copy straight from the image's rows: for each image row, 1
    // when it equals the row before it, 0 when not, 2 when not known yet.
    std::vector<uint8_t> m_sourceEqual;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive, plane pixels
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Components of one colour. `outside` is, for each component, the component
// of the other colour that holds the pixel just above its first pixel (its
// surroundings), -1 when the first pixel lies in row 0.
struct Components {
    std::vector<Box> boxes;
    std::vector<int> outside;
    // White components only: the first and last row in which the component
    // spans at least half its width (-1 when no row does). On a skewed page
    // the rows outside them are the slanted corners of a cell.
    std::vector<int> fullTop, fullBottom;
};

struct Labelling {
    Components ink;   // 8-connected
    Components white; // 4-connected; empty unless asked for
};

// Labels the plane. With `withWhite` false only ink is labelled (and the ink
// components' `outside` entries are -1).
// `equalAbove`, when given, marks rows (one entry each) known to equal the
// row above, which are then not compared.
Labelling LabelPlane(const BitPlane &plane, bool withWhite, const uint8_t *equalAbove = nullptr);
// Frees what LabelPlane keeps for the next call of the thread.
void ReleaseLabellingMemory();

} // namespace borders_detail

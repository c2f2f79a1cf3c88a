#include "platform/imaging/bit_runs.h"
#include "platform/cpu_clones.h"

#include "platform/imaging/thicken.h"

#include <algorithm>
#include <cstring>

namespace borders_detail {

namespace {

uint64_t LoadBigEndian64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// The 8 bytes of a row from byte b on as one plane word, put together byte
// by byte: bytes outside the row's [0, bytesPerRow) are white.
uint64_t RowWordAt(const uint8_t *row, long b, int bytesPerRow) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        if (b + i >= 0 && b + i < bytesPerRow)
            v |= uint64_t(row[b + i]) << (56 - 8 * i);
    return v;
}

// Of the plane words [first, last], word k reading the row's bytes from
// base + 8k on, those read wholly inside the row (first > last when none).
struct WordRange {
    int first, last;
};
WordRange WordsInsideRow(long base, int first, int last, int bytesPerRow) {
    WordRange r{first, last};
    while (r.first <= last && base + 8L * r.first < 0)
        ++r.first;
    while (r.last >= r.first && base + 8L * r.last + 8 > bytesPerRow)
        --r.last;
    return r;
}

struct Run {
    int s, e, label;
};

// A white run kept for the row spans of its component.
struct RowRun {
    int y, s, e, label;
};

class UnionFind {
public:
    int add() {
        m_parent.push_back(int(m_parent.size()));
        return int(m_parent.size()) - 1;
    }
    int find(int a) {
        while (m_parent[a] != a) {
            m_parent[a] = m_parent[m_parent[a]];
            a = m_parent[a];
        }
        return a;
    }
    // The smaller label stays the root, so a root is its component's first.
    int unite(int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b)
            return a;
        if (a < b) {
            m_parent[b] = a;
            return a;
        }
        m_parent[a] = b;
        return b;
    }
    size_t size() const { return m_parent.size(); }

private:
    std::vector<int> m_parent;
};

// Labels of one colour while the rows go by.
struct Labeller {
    UnionFind sets;
    std::vector<Box> boxes;
    std::vector<int> above; // other colour's label above the seed, or -1

    int newLabel(int above_) {
        boxes.push_back(Box{1 << 30, 1 << 30, -1, -1});
        above.push_back(above_);
        return sets.add();
    }
    void grow(int label, int y, int s, int e) {
        Box &b = boxes[size_t(label)];
        b.left = std::min(b.left, s);
        b.right = std::max(b.right, e);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
    }

    // Connects the runs of row y to those of the row above. `reach` is 1 for
    // 8-connectivity, 0 for 4-connectivity. `otherAbove` holds the row above
    // of the other colour, for the surroundings of new components.
    void connect(std::vector<Run> &cur, const std::vector<Run> &prev,
                 const std::vector<Run> *otherAbove, int y, int reach) {
        size_t j = 0, a = 0;
        for (Run &r : cur) {
            while (j < prev.size() && prev[j].e + reach < r.s)
                ++j;
            int label = -1;
            for (size_t k = j; k < prev.size() && prev[k].s <= r.e + reach; ++k)
                label = label < 0 ? sets.find(prev[k].label) : sets.unite(label, prev[k].label);
            if (label < 0) {
                int out = -1;
                if (otherAbove && y > 0) {
                    while (a < otherAbove->size() && (*otherAbove)[a].e < r.s)
                        ++a;
                    if (a < otherAbove->size() && (*otherAbove)[a].s <= r.s)
                        out = (*otherAbove)[a].label;
                }
                label = newLabel(out);
            }
            r.label = label;
            grow(label, y, r.s, r.e);
        }
    }

    // Roots in label order become component indices.
    std::vector<int> finish(Components &out) {
        std::vector<int> index(sets.size(), -1);
        for (size_t i = 0; i < sets.size(); ++i) {
            int root = sets.find(int(i));
            if (root == int(i)) {
                index[i] = int(out.boxes.size());
                out.boxes.push_back(boxes[i]);
            } else {
                Box &t = out.boxes[size_t(index[size_t(root)])];
                const Box &b = boxes[i];
                t.left = std::min(t.left, b.left);
                t.right = std::max(t.right, b.right);
                t.top = std::min(t.top, b.top);
                t.bottom = std::max(t.bottom, b.bottom);
            }
        }
        return index;
    }
};

} // namespace

namespace {

// The source rows a copy reads, top to bottom.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const uint8_t *row(int y) = 0;
    // Whether the row last given out for y is known to equal the row y - 1
    // (without comparing them).
    virtual bool sameAsAbove(int) const { return false; }
};

class PlainRows final : public RowSource {
public:
    PlainRows(const uint8_t *rows, int bytesPerRow) : m_rows(rows), m_bytesPerRow(bytesPerRow) {}
    const uint8_t *row(int y) override { return m_rows + size_t(y) * size_t(m_bytesPerRow); }

private:
    const uint8_t *m_rows;
    int m_bytesPerRow;
};

// The image dilated as ExpandImageBits does it over its whole width and
// height, made a few rows at a time (each with the row either side it
// reads) into a buffer that stays in cache.
class ExpandedRows final : public RowSource {
public:
    ExpandedRows(const uint8_t *rows, int bytesPerRow, int height)
        : m_rows(rows), m_bytesPerRow(bytesPerRow), m_height(height) {}
    const uint8_t *row(int y) override {
        if (y < m_from || y > m_to) {
            constexpr int kRows = 32;
            m_from = y;
            m_to = std::min(m_height - 1, y + kRows - 1);
            // The dilation leaves its area's first and last rows white: the
            // image's own, or the neighbours that are only read.
            m_first = std::max(0, m_from - 1);
            const int last = std::min(m_height - 1, m_to + 1);
            m_buffer.resize(size_t(last - m_first + 1) * size_t(m_bytesPerRow));
            m_repeats.resize(size_t(last - m_first + 1));
            const RECT area{0, m_first, m_bytesPerRow * 8 - 1, last};
            ExpandImageBits(m_rows, m_bytesPerRow, area, m_buffer.data(), m_bytesPerRow, 0, 0, m_repeats.data());
        }
        return m_buffer.data() + size_t(y - m_first) * size_t(m_bytesPerRow);
    }
    // A repeat is never the area's first row (white for its own reasons),
    // so the row above is a true dilated row too.
    bool sameAsAbove(int y) const override { return y >= m_from && y <= m_to && m_repeats[size_t(y - m_first)]; }

private:
    const uint8_t *m_rows;
    int m_bytesPerRow, m_height;
    int m_from = 0, m_to = -1, m_first = 0;
    std::vector<uint8_t> m_buffer, m_repeats;
};

// (Built for x86-64-v3 as well, whose byte-swapping load the copy uses.)
LUMINARIS_CLONES_V3 void
CopyRows(RowSource &source, int bytesPerRow, int left, int top, int right, int bottom, int margin, BitPlane &plane,
         int from, int to, uint8_t *equalAbove) {
    const int w = right - left + 1;

    // Which plane bits come from the area (the margin and the tail stay white).
    std::vector<uint64_t> mask(static_cast<size_t>(plane.words), 0);
    for (int x = margin; x < margin + w; ++x)
        mask[size_t(x >> 6)] |= uint64_t(1) << (63 - (x & 63));
    int firstWord = 0, lastWord = plane.words - 1;
    while (firstWord < plane.words && !mask[size_t(firstWord)])
        ++firstWord;
    while (lastWord >= 0 && !mask[size_t(lastWord)])
        --lastWord;

    // When the area's left edge less the margin falls on a byte boundary
    // (the whole-image case), each word is 8 source bytes read in place;
    // only words reaching past either end of the row are put together byte
    // by byte. Otherwise a zero-padded copy of each source row lets every
    // 64-bit read go unchecked; the front pad covers the margin left of bit 0.
    const bool aligned = ((long(left) - margin) & 7) == 0;
    const long base = aligned ? (long(left) - margin) / 8 : 0; // exact division
    const auto [inFirst, inLast] = WordsInsideRow(base, firstWord, lastWord, bytesPerRow);
    const int frontPad = 8 + (margin + 7) / 8 * 8;
    std::vector<uint8_t> padded(aligned ? 0 : static_cast<size_t>(frontPad + bytesPerRow + 24), 0);
    const int srcFirst = left / 8, srcLast = right / 8;
    for (int y = from; y < to; ++y) {
        const uint8_t *src = source.row(y);
        uint64_t *dst = plane.row(y - top + margin);
        std::fill(dst, dst + firstWord, 0);
        std::fill(dst + lastWord + 1, dst + plane.words, 0);
        if (y > top && source.sameAsAbove(y)) { // the copy of the row above, already made
            const uint64_t *above = plane.row(y - 1 - top + margin);
            std::copy(above + firstWord, above + lastWord + 1, dst + firstWord);
            equalAbove[size_t(y - top + margin)] = 1;
            continue;
        }
        if (aligned) {
            auto edgeWord = [&](int k) { dst[k] = RowWordAt(src, base + 8L * k, bytesPerRow) & mask[size_t(k)]; };
            for (int k = firstWord; k < inFirst; ++k)
                edgeWord(k);
            // Only the area's first and last word need the mask; the words
            // between are whole source bytes, four at a time.
            auto at = [&](int k) { return src + (base + 8L * k); }; // inside the row
            int k = inFirst;
            for (; k <= inLast && k <= firstWord; ++k)
                dst[k] = LoadBigEndian64(at(k)) & mask[size_t(k)];
            const int midLast = std::min(inLast, lastWord - 1);
            for (; k + 3 <= midLast; k += 4) {
                dst[k] = LoadBigEndian64(at(k));
                dst[k + 1] = LoadBigEndian64(at(k + 1));
                dst[k + 2] = LoadBigEndian64(at(k + 2));
                dst[k + 3] = LoadBigEndian64(at(k + 3));
            }
            for (; k <= midLast; ++k)
                dst[k] = LoadBigEndian64(at(k));
            for (; k <= inLast; ++k)
                dst[k] = LoadBigEndian64(at(k)) & mask[size_t(k)];
            for (int k = std::max(inFirst, inLast + 1); k <= lastWord; ++k)
                edgeWord(k);
            continue;
        }
        // Only the area's own bytes: the bits around it are masked off (a
        // small area of a wide page would otherwise copy the whole row).
        std::memcpy(padded.data() + frontPad + srcFirst, src + srcFirst, size_t(srcLast - srcFirst + 1));
        for (int k = firstWord; k <= lastWord; ++k) {
            const long bit = long(left) - margin + 64L * k; // source bit of this word's top bit
            const long byte = frontPad * 8L + bit;          // never negative
            const uint8_t *p = padded.data() + (byte >> 3);
            const int shift = int(byte & 7);
            uint64_t v = LoadBigEndian64(p);
            if (shift)
                v = (v << shift) | (uint64_t(p[8]) >> (8 - shift));
            dst[k] = v & mask[size_t(k)];
        }
    }
}

// The dilation of ExpandImageBits over the image's whole width and height,
// made straight into the plane's words for an area of whole rows: each row
// is read once with its two neighbours and dilated in the plane's own
// words, without a dilated copy in between. The equality of each row with
// the one before it comes along with that read; a row whose neighbours and
// itself all equal the rows before them (most rows of a ruled form) is a
// copy of the plane row above. `sourceEqual` holds, per image row, 1 when
// it equals the row before, 0 when not, 2 when not known yet.
LUMINARIS_CLONES_V3 void
DilateWholeRows(const uint8_t *rows, int bytesPerRow, int height, int top, int margin, BitPlane &plane, int from,
                int to, uint8_t *sourceEqual, uint8_t *equalAbove) {
    const int words = plane.words;
    const long W = long(bytesPerRow) * 8;
    const long base = -long(margin / 8); // source byte of word 0's first byte
    const int firstWord = margin >> 6, lastWord = int((margin + W - 1) >> 6);
    // The words read wholly inside a row; the rest are put together byte by
    // byte, white beyond the row.
    const auto [inFirst, inLast] = WordsInsideRow(base, firstWord, lastWord, bytesPerRow);
    auto edgeWord = [&](const uint8_t *src, int k) { return RowWordAt(src, base + 8L * k, bytesPerRow); };
    auto bit = [](long p) { return uint64_t(1) << (63 - (p & 63)); };
    // The plane bits of the row's pixels: the dilation must not spread past them.
    auto rowMask = [&](int k) {
        uint64_t m = 0;
        for (int i = 0; i < 64; ++i) {
            const long p = 64L * k + i;
            if (p >= margin && p < margin + W)
                m |= bit(p);
        }
        return m;
    };
    const uint64_t firstMask = rowMask(firstWord), lastMask = rowMask(lastWord);
    const long p0 = margin, p1 = margin + W - 1; // the row's first and last pixel keep their own value
    std::vector<uint64_t> ored(size_t(words) + 2, 0);
    uint64_t *c = ored.data() + 1;
    auto equal = [&](int t) { // t >= 1
        if (sourceEqual[t] == 2)
            sourceEqual[t] = std::memcmp(rows + size_t(t) * size_t(bytesPerRow),
                                         rows + size_t(t - 1) * size_t(bytesPerRow), size_t(bytesPerRow)) == 0;
        return sourceEqual[t] == 1;
    };
    for (int y = from; y < to; ++y) {
        const int py = y - top + margin;
        uint64_t *dst = plane.row(py);
        std::fill(dst, dst + firstWord, 0);
        std::fill(dst + lastWord + 1, dst + words, 0);
        if (y == 0 || y == height - 1) { // the dilation leaves them white
            std::fill(dst + firstWord, dst + lastWord + 1, 0);
            continue;
        }
        if (y - 1 >= top && y - 1 >= 1 && equal(y - 1) && equal(y) && equal(y + 1)) {
            const uint64_t *above = plane.row(py - 1);
            std::copy(above + firstWord, above + lastWord + 1, dst + firstWord);
            equalAbove[size_t(py)] = 1;
            continue;
        }
        const uint8_t *a = rows + size_t(y - 1) * size_t(bytesPerRow), *b = a + bytesPerRow, *d = b + bytesPerRow;
        uint64_t any = 0, diff = 0;
        auto slow = [&](int k) {
            const uint64_t wb = edgeWord(b, k), wd = edgeWord(d, k);
            c[k] = edgeWord(a, k) | wb | wd;
            any |= c[k];
            diff |= wb ^ wd;
        };
        if (inFirst > inLast) {
            for (int k = firstWord; k <= lastWord; ++k)
                slow(k);
        } else {
            for (int k = firstWord; k < inFirst; ++k)
                slow(k);
            for (int k = inFirst; k <= inLast; ++k) {
                const long at = base + 8L * k;
                const uint64_t wb = LoadBigEndian64(b + at), wd = LoadBigEndian64(d + at);
                c[k] = LoadBigEndian64(a + at) | wb | wd;
                any |= c[k];
                diff |= wb ^ wd;
            }
            for (int k = inLast + 1; k <= lastWord; ++k)
                slow(k);
        }
        if (sourceEqual[y + 1] == 2)
            sourceEqual[y + 1] = diff == 0;
        if (!any) { // white rows stay white (most of a form page)
            std::fill(dst + firstWord, dst + lastWord + 1, 0);
            continue;
        }
        // Each pixel takes its left and right neighbours in the ORed rows.
        for (int k = firstWord; k <= lastWord; ++k) {
            const uint64_t w = c[k];
            dst[k] = w | (w >> 1) | (w << 1) | (c[k - 1] << 63) | (c[k + 1] >> 63);
        }
        dst[firstWord] &= firstMask;
        dst[lastWord] &= lastMask;
        const uint64_t own0 = (b[0] & 0x80) ? bit(p0) : 0, own1 = (b[bytesPerRow - 1] & 1) ? bit(p1) : 0;
        dst[p0 >> 6] = (dst[p0 >> 6] & ~bit(p0)) | own0;
        dst[p1 >> 6] = (dst[p1 >> 6] & ~bit(p1)) | own1;
    }
}

} // namespace

struct AreaCopy::Source {
    PlainRows plain;
    ExpandedRows expanded;
    bool isExpanded;
    RowSource &rows() { return isExpanded ? static_cast<RowSource &>(expanded) : plain; }
};

AreaCopy::AreaCopy(const uint8_t *rows, int bytesPerRow, int height, int left, int top, int right, int bottom,
                   int margin, bool expanded, BitPlane &plane)
    : m_source(new Source{PlainRows(rows, bytesPerRow), ExpandedRows(rows, bytesPerRow, height), expanded}),
      m_rows(rows), m_bytesPerRow(bytesPerRow), m_height(height), m_left(left), m_top(top), m_right(right),
      m_bottom(bottom), m_margin(margin), m_next(top), m_plane(plane) {
    plane.width = right - left + 1 + 2 * margin;
    plane.height = bottom - top + 1 + 2 * margin;
    plane.words = (plane.width + 63) / 64;
    // Every word is written: no clearing of the whole plane first.
    plane.bits.resize(size_t(plane.words) * size_t(plane.height));
    const int areaRows = bottom - top + 1;
    for (int y = 0; y < plane.height; ++y) {
        if (y < margin || y >= margin + areaRows)
            std::fill(plane.row(y), plane.row(y) + plane.words, 0);
    }
    m_equalAbove.assign(size_t(plane.height), 0);
    // Whole rows of a dilated image whose margin keeps the row's bytes whole
    // in the plane's words are dilated straight into them.
    if (expanded && left == 0 && right == bytesPerRow * 8 - 1 && margin % 8 == 0)
        m_sourceEqual.assign(size_t(height) + 1, 2);
}

AreaCopy::~AreaCopy() = default;

void AreaCopy::copyTo(int until) {
    const int to = std::min(m_bottom + 1, m_top + until - m_margin); // image rows before it
    if (to <= m_next)
        return;
    if (!m_sourceEqual.empty())
        DilateWholeRows(m_rows, m_bytesPerRow, m_height, m_top, m_margin, m_plane, m_next, to, m_sourceEqual.data(),
                        m_equalAbove.data());
    else
        CopyRows(m_source->rows(), m_bytesPerRow, m_left, m_top, m_right, m_bottom, m_margin, m_plane, m_next, to,
                 m_equalAbove.data());
    m_next = to;
}

void CopyArea(const uint8_t *rows, int bytesPerRow, int left, int top, int right, int bottom, int margin,
              BitPlane &plane) {
    AreaCopy copy(rows, bytesPerRow, bottom + 1, left, top, right, bottom, margin, false, plane);
    copy.copyTo(plane.height);
}

void CopyExpandedArea(const uint8_t *rows, int bytesPerRow, int height, int left, int top, int right, int bottom,
                      int margin, BitPlane &plane) {
    AreaCopy copy(rows, bytesPerRow, height, left, top, right, bottom, margin, true, plane);
    copy.copyTo(plane.height);
}

namespace {

void OrInto(uint64_t *__restrict out, const uint64_t *__restrict in, int n) {
    for (int k = 0; k < n; ++k)
        out[k] |= in[k];
}

void Thicken(uint64_t *__restrict line, const uint64_t *__restrict padded, int n, int radius) {
    for (int k = 1; k <= n; ++k) {
        const uint64_t prev = padded[k - 1], w = padded[k], next = padded[k + 1];
        uint64_t v = w;
        for (int i = 1; i <= radius; ++i)
            v |= (w >> i) | (prev << (64 - i)) | (w << i) | (next >> (64 - i));
        line[k - 1] = v;
    }
}

// Dilation with the radius known to the compiler, so that the word loops
// unroll and vectorise.
//
// Row by row in place. The sideways-thickened rows h wait in a ring, so row
// y is overwritten only after it was read; ORs of three consecutive h rows
// (q) wait in a second ring, and row y becomes the OR of the q blocks that
// cover y - R .. y + R (overlapping where 2R + 1 is no multiple of three).
// All-white rows are marked and skipped.
template <int R> void DilateRows(BitPlane &plane, std::vector<uint64_t> &ring) {
    const int n = plane.words;
    const int H = plane.height;
    constexpr int M = 3;          // rows per q block
    constexpr int span = 2 * R + 1;
    constexpr int qspan = 2 * R;  // q blocks starting y - R .. y + R - 2
    const size_t stride = size_t(n) + 2;
    ring.assign(size_t(span + qspan + 1) * stride, 0);
    uint64_t *padded = ring.data() + size_t(span + qspan) * stride;
    char hInk[span] = {};
    char qInk[qspan] = {};
    auto hSlot = [&](int y) { return y % span; };
    auto qSlot = [&](int s) { return ((s % qspan) + qspan) % qspan; };
    auto hLine = [&](int y) { return ring.data() + size_t(hSlot(y)) * stride; };
    auto qLine = [&](int s) { return ring.data() + size_t(span + qSlot(s)) * stride; };
    auto thicken = [&](int y) {
        if (y >= H)
            return;
        hInk[hSlot(y)] = 0;
        const uint64_t *row = plane.row(y);
        uint64_t any = 0;
        for (int k = 0; k < n; ++k)
            any |= row[k];
        if (!any)
            return;
        hInk[hSlot(y)] = 1;
        std::memcpy(padded + 1, row, size_t(n) * 8);
        Thicken(hLine(y), padded, n, R);
    };
    auto makeQ = [&](int s) {
        uint64_t *q = qLine(s);
        char ink = 0;
        for (int t = std::max(0, s); t < s + M && t < H; ++t) {
            if (!hInk[hSlot(t)])
                continue;
            if (ink)
                OrInto(q, hLine(t), n);
            else
                std::memcpy(q, hLine(t), size_t(n) * 8);
            ink = 1;
        }
        qInk[qSlot(s)] = ink;
    };
    for (int y = 0; y < R && y < H; ++y)
        thicken(y);
    for (int s = -R; s <= R - 3; ++s)
        makeQ(s);
    for (int y = 0; y < H; ++y) {
        thicken(y + R);
        makeQ(y + R - 2);
        uint64_t *out = plane.row(y);
        std::fill(out, out + n, 0);
        auto take = [&](int s) {
            if (qInk[qSlot(s)])
                OrInto(out, qLine(s), n);
        };
        for (int s = y - R; s < y + R - M + 1; s += M)
            take(s);
        take(y + R - M + 1);
    }
}

template <int R> void DilateUpTo(BitPlane &plane, int radius, std::vector<uint64_t> &ring) {
    if constexpr (R > 0) {
        if (radius == R)
            DilateRows<R>(plane, ring);
        else
            DilateUpTo<R - 1>(plane, radius, ring);
    }
}

} // namespace

void Dilate(BitPlane &plane, int radius, std::vector<uint64_t> &ring) {
    if (radius <= 0 || plane.height == 0)
        return;
    DilateUpTo<kMaxDilation>(plane, std::min(radius, kMaxDilation), ring);
}

namespace {

// For each component, the first and last row whose span (leftmost to
// rightmost pixel of the component in that row) is at least half the
// component's width. Runs come in row order.
void FullRows(const std::vector<RowRun> &runs, Labeller &own, const std::vector<int> &ownIndex,
              Components &comps) {
    const size_t n = comps.boxes.size();
    comps.fullTop.assign(n, -1);
    comps.fullBottom.assign(n, -1);
    std::vector<int> compOf(own.sets.size(), -1);
    for (size_t i = 0; i < compOf.size(); ++i)
        compOf[i] = ownIndex[size_t(own.sets.find(int(i)))];
    std::vector<int> rowY(n, -1), rowMin(n, 0), rowMax(n, 0);
    auto flush = [&](size_t c) {
        if (rowY[c] < 0 || 2L * (rowMax[c] - rowMin[c] + 1) < long(comps.boxes[c].width()))
            return;
        if (comps.fullTop[c] < 0)
            comps.fullTop[c] = rowY[c];
        comps.fullBottom[c] = rowY[c];
    };
    for (const RowRun &r : runs) {
        const size_t c = size_t(compOf[size_t(r.label)]);
        if (rowY[c] != r.y) {
            flush(c);
            rowY[c] = r.y;
            rowMin[c] = r.s;
            rowMax[c] = r.e;
        } else {
            rowMin[c] = std::min(rowMin[c], r.s);
            rowMax[c] = std::max(rowMax[c], r.e);
        }
    }
    for (size_t c = 0; c < n; ++c)
        flush(c);
}

} // namespace

namespace {
// Reused between calls: a page holds hundreds of thousands of runs.
std::vector<RowRun> &WhiteRuns() {
    thread_local std::vector<RowRun> runs;
    return runs;
}
} // namespace

void ReleaseLabellingMemory() { std::vector<RowRun>().swap(WhiteRuns()); }

Labelling LabelPlane(const BitPlane &plane, bool withWhite, const uint8_t *equalAbove) {
    Labeller ink, white;
    std::vector<Run> prevInk, curInk, prevWhite, curWhite;
    std::vector<RowRun> &whiteRuns = WhiteRuns();
    whiteRuns.clear();
    const size_t rowBytes = size_t(plane.words) * sizeof(uint64_t);
    for (int y = 0; y < plane.height; ++y) {
        const uint64_t *row = plane.row(y);
        if (y > 0 && ((equalAbove && equalAbove[y]) || std::memcmp(row, plane.row(y - 1), rowBytes) == 0)) {
            // The same runs as the row above (most rows of a ruled form): each
            // run touches only its copy above, so it joins that component and
            // nothing else happens; the component reaches this row.
            for (const Run &r : prevInk)
                ink.boxes[size_t(r.label)].bottom = y;
            if (withWhite)
                for (const Run &r : prevWhite) {
                    white.boxes[size_t(r.label)].bottom = y;
                    whiteRuns.push_back(RowRun{y, r.s, r.e, r.label});
                }
            continue;
        }
        curInk.clear();
        for (int x = NextPixel(row, plane.words, plane.width, 0, false); x < plane.width;) {
            const int e = NextPixel(row, plane.words, plane.width, x, true);
            curInk.push_back(Run{x, e - 1, -1});
            x = e < plane.width ? NextPixel(row, plane.words, plane.width, e, false) : plane.width;
        }
        if (withWhite) {
            curWhite.clear();
            int x = 0;
            for (const Run &r : curInk) {
                if (r.s > x)
                    curWhite.push_back(Run{x, r.s - 1, -1});
                x = r.e + 1;
            }
            if (x < plane.width)
                curWhite.push_back(Run{x, plane.width - 1, -1});
        }
        // Ink first: its new components look up the white row above, which
        // is labelled; then white, which looks up the ink row above.
        ink.connect(curInk, prevInk, withWhite ? &prevWhite : nullptr, y, 1);
        if (withWhite) {
            white.connect(curWhite, prevWhite, &prevInk, y, 0);
            for (const Run &r : curWhite)
                whiteRuns.push_back(RowRun{y, r.s, r.e, r.label});
        }
        prevInk.swap(curInk);
        prevWhite.swap(curWhite);
    }

    Labelling result;
    const std::vector<int> inkIndex = ink.finish(result.ink);
    const std::vector<int> whiteIndex = white.finish(result.white);
    auto outsideOf = [](Labeller &own, const std::vector<int> &ownIndex, Labeller &other,
                        const std::vector<int> &otherIndex, Components &comps) {
        comps.outside.assign(comps.boxes.size(), -1);
        for (size_t i = 0; i < own.sets.size(); ++i) {
            if (ownIndex[i] < 0 || own.above[i] < 0)
                continue;
            comps.outside[size_t(ownIndex[i])] = otherIndex[size_t(other.sets.find(own.above[i]))];
        }
    };
    outsideOf(ink, inkIndex, white, whiteIndex, result.ink);
    if (withWhite) {
        outsideOf(white, whiteIndex, ink, inkIndex, result.white);
        FullRows(whiteRuns, white, whiteIndex, result.white);
    }
    return result;
}

} // namespace borders_detail

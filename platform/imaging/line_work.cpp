#include "platform/imaging/line_work.h"
#include "platform/cpu_clones.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace borders_detail {

namespace {

void FillPixels(uint64_t *row, int s, int e) {
    const int ks = s >> 6, ke = e >> 6;
    const uint64_t head = ~uint64_t(0) >> (s & 63);
    const uint64_t tail = ~uint64_t(0) << (63 - (e & 63));
    if (ks == ke) {
        row[ks] |= head & tail;
        return;
    }
    row[ks] |= head;
    for (int k = ks + 1; k < ke; ++k)
        row[k] = ~uint64_t(0);
    row[ke] |= tail;
}

// Calls `run(s, e)` for the runs of a row joined across gaps of at most
// `gap` white pixels.
template <typename Run> void ClosedRuns(const uint64_t *row, int words, int width, int gap, Run run, int from = 0) {
    int s = -1, e = -1;
    for (int x = NextPixel(row, words, width, from, false); x < width;) {
        const int end = NextPixel(row, words, width, x, true); // one past the run
        if (s >= 0 && x - e - 1 <= gap) {
            e = end - 1;
        } else {
            if (s >= 0)
                run(s, e);
            s = x;
            e = end - 1;
        }
        x = end < width ? NextPixel(row, words, width, end, false) : width;
    }
    if (s >= 0)
        run(s, e);
}

// The first and last word of a row holding ink; first > last when none.
struct Span {
    int first, last;
};


// What the row-by-row sweep of the horizontal strokes carries from one
// call to the next: the span of each row's long runs, the rows' working
// buffers (white between uses) and the next step.
struct HorizontalSweep {
    std::vector<Span> longSpans;
    std::vector<uint64_t> buffer;
    int next = 0;
};

// Whether the rows y - reach .. y + reach each equal the row above them
// (`same` as the line work keeps it, the plane `n` rows high): a result
// made from those rows then equals the one of the row above.
bool RowsAroundRepeat(const std::vector<int> &same, int n, int y, int reach) {
    return y - reach - 1 >= 0 && y + reach <= n - 1 && same[size_t(y + reach)] >= 2 * reach + 1;
}

// Horizontal strokes: the runs of each row, joined across gaps of at most
// `gap` white pixels, that are at least `minLength` long. The length is
// measured on the rows `lean` above to `lean` below ORed, so that the stair
// steps of a slightly turned thin line count as one run; a row's own ink
// (gaps closed) is stroke where such a long run passes within `lean` rows,
// which keeps the last steps at a turned line's ends too. Only the words
// between the rows' first and last ink are looked at. With a lean every row
// of `out` is written whole and the long runs live in `wideRuns`, a ring of
// the 2 * lean + 1 rows a stroke row reads (so they stay in cache instead of
// making a page of their own); without, `out` must come white.
// The sweep goes on to step `until` (of n + lean), which leaves the rows
// before until - lean done; the spans and `same` must be known for the rows
// before until + lean + 1. So the caller can follow it with the columns a
// band of rows at a time while those rows are in cache.
LUMINARIS_CLONES_V3 void
HorizontalStrokes(const BitPlane &in, const std::vector<Span> &spans, const std::vector<int> &same, BitPlane &out,
                  BitPlane &wideRuns, int gap, int minLength, int lean, HorizontalSweep &sweep, int until) {
    const int words = in.words, n = in.height;
    if (sweep.next == 0) {
        sweep.buffer.assign(size_t(words) * 2, 0);
        sweep.longSpans.assign(size_t(n), Span{words, -1});
    }
    uint64_t *wide = sweep.buffer.data(), *own = wide + words;
    const int ringRows = 2 * lean + 1;
    auto longRunsRow = [&](int y) { return lean > 0 ? wideRuns.row(y % ringRows) : out.row(y); };
    std::vector<Span> &longSpans = sweep.longSpans;
    auto runsIn = [&](const uint64_t *row, int f, int l, auto run) {
        ClosedRuns(row, l + 1, std::min(in.width, (l + 1) * 64), gap, run, f * 64);
    };
    auto repeats = [&](int y, int reach) { return RowsAroundRepeat(same, n, y, reach); };
    auto copyRow = [&](BitPlane &p, int y) { std::copy(p.row(y - 1), p.row(y - 1) + words, p.row(y)); };
    // The long runs of row y, then, `lean` rows behind, the strokes of the
    // row whose neighbourhood is complete, in one sweep.
    auto longRow = [&](int y) {
        if (repeats(y, lean)) { // only the span of long runs is read back
            const Span ls = longSpans[size_t(y)] = longSpans[size_t(y - 1)];
            if (ls.first <= ls.last)
                std::copy(longRunsRow(y - 1) + ls.first, longRunsRow(y - 1) + ls.last + 1, longRunsRow(y) + ls.first);
            return;
        }
        int f = words, l = -1;
        for (int t = std::max(0, y - lean); t <= std::min(n - 1, y + lean); ++t) {
            f = std::min(f, spans[size_t(t)].first);
            l = std::max(l, spans[size_t(t)].last);
        }
        if (f > l)
            return;
        // A row equal to the one before it in the window adds nothing.
        for (int t = std::max(0, y - lean); t <= std::min(n - 1, y + lean); ++t) {
            if (t > std::max(0, y - lean) && same[size_t(t)] >= 1)
                continue;
            const uint64_t *row = in.row(t);
            for (int k = f; k <= l; ++k)
                wide[k] |= row[k];
        }
        uint64_t *dst = longRunsRow(y);
        if (lean > 0)
            std::fill(dst + f, dst + l + 1, 0); // only the span of long runs is read back
        runsIn(wide, f, l, [&](int s, int e) {
            if (e - s + 1 >= minLength) {
                FillPixels(dst, s, e);
                longSpans[size_t(y)] = Span{std::min(longSpans[size_t(y)].first, s >> 6),
                                            std::max(longSpans[size_t(y)].last, e >> 6)};
            }
        });
        std::fill(wide + f, wide + l + 1, 0);
    };
    auto strokeRow = [&](int y) {
        if (repeats(y, 2 * lean)) { // the long runs it reads repeat too
            copyRow(out, y);
            return;
        }
        const int f = spans[size_t(y)].first, l = spans[size_t(y)].last;
        bool near = false;
        for (int t = std::max(0, y - lean); t <= std::min(n - 1, y + lean) && !near; ++t)
            near = longSpans[size_t(t)].first <= longSpans[size_t(t)].last;
        uint64_t *dst = out.row(y);
        if (f > l || !near) {
            std::fill(dst, dst + words, 0);
            return;
        }
        std::fill(dst, dst + f, 0);
        std::fill(dst + l + 1, dst + words, 0);
        for (int t = std::max(0, y - lean); t <= std::min(n - 1, y + lean); ++t) {
            if (t > std::max(0, y - lean) && repeats(t, lean)) // long runs copied from the row before
                continue;
            const Span ls = longSpans[size_t(t)];
            const uint64_t *r = longRunsRow(t);
            for (int k = std::max(f, ls.first); k <= std::min(l, ls.last); ++k)
                wide[k] |= r[k];
        }
        runsIn(in.row(y), f, l, [&](int s, int e) { FillPixels(own, s, e); });
        for (int k = f; k <= l; ++k)
            dst[k] = own[k] & wide[k];
        std::fill(wide + f, wide + l + 1, 0);
        std::fill(own + f, own + l + 1, 0);
    };
    for (int &y = sweep.next; y < std::min(until, n + lean); ++y) {
        if (y < n)
            longRow(y);
        if (lean > 0 && y - lean >= 0)
            strokeRow(y - lean);
    }
}

template <int Lean> uint64_t WidenBy(uint64_t prev, uint64_t w, uint64_t next) {
    uint64_t v = w;
    for (int i = 1; i <= Lean; ++i)
        v |= (w >> i) | (prev << (64 - i)) | (w << i) | (next >> (64 - i));
    return v;
}

// One row word widened by `lean` pixels to each side. (The leans of the
// usual resolutions, one to three pixels, unrolled: this runs for every
// candidate word of every row.)
inline uint64_t WidenWord(uint64_t prev, uint64_t w, uint64_t next, int lean) {
    if (!(w | prev | next))
        return 0;
    switch (lean) {
    case 1:
        return WidenBy<1>(prev, w, next);
    case 2:
        return WidenBy<2>(prev, w, next);
    case 3:
        return WidenBy<3>(prev, w, next);
    default:
        break;
    }
    uint64_t v = w;
    for (int i = 1; i <= lean; ++i)
        v |= (w >> i) | (prev << (64 - i)) | (w << i) | (next >> (64 - i));
    return v;
}

// One row word eroded by a run of k pixels to the right: a pixel stays when
// it and the k - 1 pixels after it are ink. `next` is the word to the right.
// (In two 64-bit halves: every shift is 1 to 63 pixels, k being at most 64,
// which spares the checks of a 128-bit shift.)
uint64_t ErodeAlongRow(uint64_t word, uint64_t next, int k) {
    uint64_t hi = word, lo = next;
    auto step = [&](int s) {
        hi &= (hi << s) | (lo >> (64 - s));
        lo &= lo << s;
    };
    int p = 1;
    while (2 * p <= k) {
        step(p);
        p *= 2;
    }
    if (p < k)
        step(k - p);
    return hi;
}

// One row word dilated over [x - k + 1, x]; `prev` is the word on its left.
uint64_t DilateAlongRow(uint64_t prev, uint64_t word, int k) {
    uint64_t hi = prev, lo = word;
    auto step = [&](int s) {
        lo |= (lo >> s) | (hi << (64 - s));
        hi |= hi >> s;
    };
    int p = 1;
    while (2 * p <= k) {
        step(p);
        p *= 2;
    }
    if (p < k)
        step(k - p);
    return lo;
}

void Shape(BitPlane &p, int width, int height, bool clear) {
    p.width = width;
    p.height = height;
    p.words = (width + 63) / 64;
    const size_t n = size_t(p.words) * size_t(height);
    if (clear)
        p.bits.assign(n, 0);
    else
        p.bits.resize(n);
}

// A vertical window over `n` consecutive rows of `w` words: dst[y] = AND (or
// OR) of src[y + offset .. y + offset + len - 1], rows outside the n being
// white (an AND window reaching outside is white). Van Herk's segments:
// prefix and suffix runs within blocks of `len` rows make every window two
// look-ups whatever its length. dst may be src. Only rows [outLo, outHi) of
// dst are made, from the rows of src those windows read (WindowReads): a
// band's halo needs no more than its own results reach.
// (Built for AVX2 as well where the processor has it: these loops are most of
// the line separation's time.)
template <bool And>
LUMINARIS_CLONES_AVX2 void ColumnWindow(const uint64_t *src, uint64_t *dst, int n, size_t w, int len,
                                            int offset, uint64_t *g, uint64_t *h, int outLo, int outHi) {
    auto op = [](uint64_t a, uint64_t b) { return And ? (a & b) : (a | b); };
    const int inLo = std::max(0, outLo + offset), inHi = std::min(n, outHi - 1 + offset + len) - 1;
    for (int s = inLo / len * len; s <= inHi; s += len) {
        // A window starting before inLo never reads this segment's prefix,
        // nor one past inHi its suffix: their rows may be stale.
        const int e = std::min(std::min(s + len, n) - 1, inHi), a = std::max(s, inLo);
        if (a == s) {
            std::memcpy(g + size_t(s) * w, src + size_t(s) * w, w * 8);
            for (int y = s + 1; y <= e; ++y) {
                const uint64_t *pa = g + size_t(y - 1) * w, *pb = src + size_t(y) * w;
                uint64_t *o = g + size_t(y) * w;
                for (size_t j = 0; j < w; ++j)
                    o[j] = op(pa[j], pb[j]);
            }
        }
        std::memcpy(h + size_t(e) * w, src + size_t(e) * w, w * 8);
        for (int y = e - 1; y >= a; --y) {
            const uint64_t *pa = h + size_t(y + 1) * w, *pb = src + size_t(y) * w;
            uint64_t *o = h + size_t(y) * w;
            for (size_t j = 0; j < w; ++j)
                o[j] = op(pa[j], pb[j]);
        }
    }
    for (int y = outLo; y < outHi; ++y) {
        uint64_t *out = dst + size_t(y) * w;
        int lo = y + offset, hi = lo + len - 1;
        if (And && (lo < 0 || hi >= n)) {
            std::memset(out, 0, w * 8);
            continue;
        }
        lo = std::max(lo, 0);
        hi = std::min(hi, n - 1);
        if (lo > hi) {
            std::memset(out, 0, w * 8);
        } else if (lo / len == hi / len) {
            // Within one segment only when the window starts it or is cut by
            // the last row.
            const uint64_t *from = lo % len == 0 ? g + size_t(hi) * w : h + size_t(lo) * w;
            std::memcpy(out, from, w * 8);
        } else {
            const uint64_t *pa = h + size_t(lo) * w, *pb = g + size_t(hi) * w;
            for (size_t j = 0; j < w; ++j)
                out[j] = op(pa[j], pb[j]);
        }
    }
}

// The rows [lo, hi) of n a window's results [outLo, outHi) read.
struct RowRange {
    int lo, hi;
};
RowRange WindowReads(RowRange out, int n, int len, int offset) {
    return RowRange{std::max(0, out.lo + offset), std::min(n, out.hi - 1 + offset + len)};
}

// Marks the words of rows [lo, hi) that may hold a vertical stroke (1) or
// of rows [tLo, tHi) thick ink (2), by necessary conditions on aligned blocks of rows, each
// kept to the same bits through a streak of blocks so that text, whose
// strokes are short and thin, gives few candidates:
//  - a vertical stroke of at least minLength with gaps of at most `gap` has
//    ink (once the rows are widened by `lean`) in its own column in every
//    block of gap + 1 rows it covers, so the AND of the widened ORs of the
//    last vStreak blocks keeps its bit;
//  - a k x k square of ink has all its k columns inked in every row of the
//    blocks of tBlock rows it covers, so the AND of the rows of the last
//    tStreak blocks holds k pixels in the word where it starts and the next.
// `vBits` gathers, per word, the bits that passed the vertical test: a
// stroke lies within them. `vOr` and `tAll` hold a word more on either side
// (0 there); `vRing` vStreak x words words, `tRing` tStreak x words.
LUMINARIS_CLONES_V3 void
FindCandidates(const BitPlane &plane, const std::vector<Span> &spans, const std::vector<int> &same, int lo, int hi,
               int tLo, int tHi, int vBlock, int vStreak,
               int tBlock, int tStreak, int k, int lean, int *cand, uint64_t *vBits, uint64_t *vOr, uint64_t *tAnd,
               uint64_t *tAll, uint64_t *vRing, uint64_t *tRing) {
    const int words = plane.words;
    int vBlocks = 0, tBlocks = 0;
    bool tFresh = true; // tAnd holds no row of the block yet
    // A block without ink (v) or with a white row (t) leaves its ring slot
    // white, and so every AND over a streak holding it: those sweeps go.
    bool vInk = false, tWhiteRow = false;
    int vLastWhite = -1, tLastWhite = -1; // the latest such block
    int tFirst = words, tLast = words - 1;  // where tAnd may hold ink (it comes white)
    for (int y = lo; y < hi; ++y) {
        const Span sp = spans[size_t(y)];
        vInk |= sp.first <= sp.last;
        const uint64_t *row = plane.row(y);
        // A row equal to the one above adds nothing to a block that holds
        // that row already (most rows of a ruled form).
        const bool repeat = same[size_t(y)] >= 1;
        if (!repeat || (y - lo) % vBlock == 0)
            for (int kx = sp.first; kx <= sp.last; ++kx)
                vOr[kx] |= row[kx];
        const bool inT = y >= tLo && y < tHi;
        if (inT && (!repeat || tFresh)) {
            tWhiteRow |= sp.first > sp.last;
            // Words outside the row's ink are white in it; tAnd is white
            // outside [tFirst, tLast] already.
            const int f = std::min(sp.first, words), l = std::max(sp.last, f - 1);
            std::fill(tAnd + tFirst, tAnd + std::max(tFirst, std::min(tLast + 1, f)), 0);
            std::fill(tAnd + std::min(tLast + 1, std::max(tFirst, l + 1)), tAnd + tLast + 1, 0);
            if (tFresh) {
                std::copy(row + f, row + l + 1, tAnd + f);
                tFirst = f;
                tLast = l;
            } else {
                tFirst = std::max(tFirst, f);
                tLast = std::min(tLast, l);
                for (int kx = tFirst; kx <= tLast; ++kx)
                    tAnd[kx] &= row[kx];
            }
            if (tFirst > tLast) {
                tFirst = words;
                tLast = words - 1;
            }
            tFresh = false;
        }
        // A streak whose rows, with those of the streak before it, are all
        // one row repeated (inside the boxes of a ruled form) gives what
        // that streak gave: its sweep goes.
        auto repeatsLastStreak = [&](int blockStart, int block, int streak, int from) {
            const int since = blockStart - block * streak;
            return since >= from && y - same[size_t(y)] <= since;
        };
        if ((y - lo + 1) % vBlock == 0 || y + 1 == hi) {
            uint64_t *slot = vRing + size_t(vBlocks % vStreak) * size_t(words);
            const bool vSame = repeatsLastStreak(y - (y - lo) % vBlock, vBlock, vStreak, lo);
            if (vInk && vSame) { // the block before held the same rows
                const uint64_t *before = vRing + size_t((vBlocks + vStreak - 1) % vStreak) * size_t(words);
                std::copy(before, before + words, slot);
            } else if (vInk) {
                for (int kx = 0; kx < words; ++kx)
                    slot[kx] = lean > 0 ? WidenWord(vOr[kx - 1], vOr[kx], vOr[kx + 1], lean) : vOr[kx];
            } else {
                std::fill(slot, slot + words, 0);
                vLastWhite = vBlocks;
            }
            vInk = false;
            if (++vBlocks >= vStreak && vLastWhite < vBlocks - vStreak && !vSame)
                for (int kx = 0; kx < words; ++kx) {
                    uint64_t all = vRing[kx];
                    for (int b = 1; b < vStreak && all; ++b)
                        all &= vRing[size_t(b) * size_t(words) + size_t(kx)];
                    if (all) {
                        cand[kx] |= 1;
                        vBits[kx] |= all;
                    }
                }
            std::fill(vOr, vOr + words, 0);
        }
        if (inT && ((y - tLo + 1) % tBlock == 0 || y + 1 == tHi)) {
            std::copy(tAnd, tAnd + words, tRing + size_t(tBlocks % tStreak) * size_t(words));
            tFresh = true;
            if (tWhiteRow)
                tLastWhite = tBlocks;
            tWhiteRow = false;
            const bool tSame = repeatsLastStreak(y - (y - tLo) % tBlock, tBlock, tStreak, tLo);
            if (++tBlocks >= tStreak && tLastWhite < tBlocks - tStreak && !tSame) {
                // One sweep: word kx - 1 is tested once word kx is known
                // (tAll[words] stays 0).
                for (int kx = 0; kx <= words; ++kx) {
                    uint64_t all = 0;
                    if (kx < words) {
                        all = tRing[kx];
                        for (int b = 1; b < tStreak && all; ++b)
                            all &= tRing[size_t(b) * size_t(words) + size_t(kx)];
                        tAll[kx] = all;
                    }
                    if (kx > 0 && tAll[kx - 1] && std::popcount(tAll[kx - 1]) + std::popcount(all) >= k)
                        cand[kx - 1] |= 2;
                }
            }
        }
    }
}

} // namespace

LUMINARIS_CLONES_V3 void
KeepLineWork(BitPlane &plane, const LineWorkSizes &sizes, LineWorkScratch &scratch,
             const std::function<void(int)> &fillRows, const uint8_t *equalAbove) {
    const int n = plane.height, words = plane.words;
    // Which rows the columns' results changed (1), or made a copy of the
    // row above (2); 0 leaves the strokes' row as it is.
    std::vector<uint8_t> &changed = scratch.sameAsAbove;
    changed.assign(size_t(n), 0);
    if (n == 0 || words == 0)
        return;
    const int gap = std::max(sizes.gap, 0);
    const int minLength = std::max(sizes.minLength, 1);
    const int k = std::clamp(sizes.maxThickness + 1, 1, 64); // a k x k square of ink is too thick
    const int lean = std::clamp(sizes.lean, 0, 63);

    // Where each row has ink (a form page is mostly white), and runs of
    // equal rows (most rows of a ruled form): rows y - same[y] .. y are
    // equal. Worked out just ahead of the rows that need them, while those
    // are in cache.
    std::vector<Span> spans(size_t(n), Span{words, -1});
    std::vector<int> same(size_t(n), 0);
    int known = 0; // rows before it have their span and `same`
    auto learnRows = [&](int until) {
        if (fillRows && known < std::min(until, n))
            fillRows(std::min(until, n));
        for (; known < std::min(until, n); ++known) {
            const int y = known;
            if (y > 0 && equalAbove && equalAbove[y]) {
                spans[size_t(y)] = spans[size_t(y - 1)];
                same[size_t(y)] = same[size_t(y - 1)] + 1;
                continue;
            }
            const uint64_t *row = plane.row(y);
            // Four words at a time over the white: most of a form row is.
            int f = 0, l = words - 1;
            while (f + 4 <= words && !(row[f] | row[f + 1] | row[f + 2] | row[f + 3]))
                f += 4;
            while (f < words && !row[f])
                ++f;
            while (l - 3 > f && !(row[l] | row[l - 1] | row[l - 2] | row[l - 3]))
                l -= 4;
            while (l >= f && !row[l])
                --l;
            spans[size_t(y)] = Span{f, l};
            if (y == 0)
                continue;
            // Rows are white outside their spans: only the words inside are
            // compared.
            const Span b = spans[size_t(y - 1)];
            const bool equal = f == b.first && l == b.last &&
                               (f > l || std::memcmp(row + f, plane.row(y - 1) + f, size_t(l - f + 1) * 8) == 0);
            same[size_t(y)] = equal ? same[size_t(y - 1)] + 1 : 0;
        }
    };

    // Horizontal strokes, row by row, swept along just ahead of the bands
    // of the columns below.
    BitPlane &lines = scratch.lines;
    // With a lean every row of the strokes is written whole; without, the
    // long runs are filled into white rows.
    Shape(lines, plane.width, n, lean == 0);
    if (lean > 0)
        Shape(scratch.wideRuns, plane.width, 2 * lean + 1, false);
    HorizontalSweep sweep;

    // Down the columns, a band of rows at a time so that the windows work
    // in cache, each band over the words that hold its ink and carrying the
    // rows its windows reach beyond it.
    const int down = gap / 2, up = gap - down;
    const int halo = gap + std::max(minLength, k) + 1;
    // 512 rows: a band's rows, its strokes and the windows' working rows
    // stay within a core's cache (1024 left a page's worth more misses),
    // and the halo is still small beside the band.
    constexpr int kBand = 512;
    const size_t most = size_t(std::min(n, kBand + 2 * halo)) * size_t(words);
    for (std::vector<uint64_t> *v : {&scratch.vertical, &scratch.near, &scratch.thick, &scratch.prefix, &scratch.suffix})
        v->resize(most);
    uint64_t *vert = scratch.vertical.data(), *thick = scratch.thick.data(), *near = scratch.near.data();
    uint64_t *g = scratch.prefix.data(), *h = scratch.suffix.data();
    for (int y0 = 0; y0 < n; y0 += kBand) {
        const int y1 = std::min(y0 + kBand, n);
        const int lo = std::max(0, y0 - halo), hi = std::min(n, y1 + halo), m = hi - lo;
        // The band's stroke rows done (the whole plane with the last band);
        // the candidates read the spans to the band's far halo.
        const int until = y1 == n ? n + lean : y1 + lean;
        learnRows(std::max(hi, until + lean + 1));
        HorizontalStrokes(plane, spans, same, lines, scratch.wideRuns, gap, minLength, lean, sweep, until);
        // Only the words that may hold a vertical stroke or thick ink, and
        // their neighbours, as the widening and the dilation back reach
        // into them.
        const int vBlock = gap + 1, vStreak = std::max(1, (minLength - 2 * vBlock) / vBlock);
        const int tBlock = std::max(1, k / 4), tStreak = std::max(1, (k - 2 * tBlock) / tBlock);
        // The rows each window must make, from the band's own results back:
        // the halo feeds the windows only as far as they reach.
        const RowRange band{y0 - lo, y1 - lo};
        const int vLen[3] = {gap + 1, minLength + gap, minLength}, vOff[3] = {-down, 0, -(minLength - 1) - up};
        RowRange vOut[3];
        vOut[2] = band;
        vOut[1] = WindowReads(vOut[2], m, vLen[2], vOff[2]);
        vOut[0] = WindowReads(vOut[1], m, vLen[1], vOff[1]);
        const RowRange vRows = WindowReads(vOut[0], m, vLen[0], vOff[0]);
        const RowRange nRows = WindowReads(band, m, gap + 1, -down);
        const RowRange tOut = WindowReads(band, m, k, -(k - 1)), tRows = WindowReads(tOut, m, k, 0);
        bool anyInk = false;
        for (int y = lo; y < hi && !anyInk; ++y)
            anyInk = spans[size_t(y)].first <= spans[size_t(y)].last;
        if (!anyInk)
            continue; // no ink: no vertical stroke and nothing thick
        scratch.candidates.assign(size_t(words) * 2, 0);
        int *cand = scratch.candidates.data(), *keep = cand + words;
        const size_t ws = size_t(words);
        scratch.blockInk.assign((ws + 2) * 2 + 2 * ws + (size_t(vStreak) + size_t(tStreak)) * ws, 0);
        uint64_t *vOr = scratch.blockInk.data() + 1, *tAll = vOr + ws + 2, *tAnd = tAll + ws + 1;
        uint64_t *vRing = tAnd + ws, *tRing = vRing + size_t(vStreak) * ws, *vBits = tRing + size_t(tStreak) * ws;
        FindCandidates(plane, spans, same, lo, hi, lo + tRows.lo, lo + tRows.hi, vBlock, vStreak, tBlock, tStreak, k,
                       lean, cand, vBits, vOr, tAnd, tAll, vRing, tRing);
        // Each kind of work over its own words: the vertical runs over the
        // vertical candidates, the closing of the columns' own ink over those
        // and their neighbours (the widening reaches them), the opening by
        // the square over the thick candidates. Elsewhere those planes are
        // white, and every window over white is white.
        std::vector<int> &vc = scratch.columns, &nc = scratch.nearColumns, &tc = scratch.thickColumns;
        std::vector<int> &uc = scratch.changedColumns;
        vc.clear();
        nc.clear();
        tc.clear();
        uc.clear();
        scratch.columnIndex.assign(size_t(words), -1);
        int *nAt = scratch.columnIndex.data(); // a word's place among the near columns
        auto isV = [&](int kx) { return kx >= 0 && kx < words && (cand[kx] & 1); };
        // The widening back carries a stroke into the next word only from
        // the `lean` pixels at its edge.
        const uint64_t leftEdge = lean > 0 ? ~uint64_t(0) << (64 - lean) : 0, rightEdge = ~(~uint64_t(0) << lean);
        for (int kx = 0; kx < words; ++kx) {
            const bool nearV = isV(kx) || (isV(kx - 1) && (vBits[kx - 1] & rightEdge)) ||
                               (isV(kx + 1) && (vBits[kx + 1] & leftEdge));
            if (isV(kx))
                vc.push_back(kx);
            if (lean > 0 && nearV) {
                nAt[kx] = int(nc.size());
                nc.push_back(kx);
            }
            if (cand[kx] & 2)
                tc.push_back(kx);
            keep[kx] = (lean > 0 ? nearV : isV(kx)) || (cand[kx] & 2) || (kx > 0 && (cand[kx - 1] & 2));
            if (keep[kx])
                uc.push_back(kx);
        }
        if (uc.empty())
            continue;
        const size_t wv = vc.size(), wn = nc.size(), wt = tc.size();
        auto inside = [](const RowRange &r, int y) { return y >= r.lo && y < r.hi; };
        for (int y = lo; y < hi; ++y) {
            const int r = y - lo;
            const bool doV = inside(vRows, r), doN = inside(nRows, r), doT = inside(tRows, r);
            if (!doV && !doN && !doT)
                continue;
            const uint64_t *row = plane.row(y);
            uint64_t *vr = vert + size_t(r) * wv, *nr = near + size_t(r) * wn, *tr = thick + size_t(r) * wt;
            // A row equal to the one above gathers what that row did.
            const bool repeat = same[size_t(y)] >= 1;
            const bool copyV = doV && repeat && r - 1 >= vRows.lo, copyN = doN && repeat && r - 1 >= nRows.lo,
                       copyT = doT && repeat && r - 1 >= tRows.lo;
            if (copyV)
                std::copy(vr - wv, vr, vr);
            if (copyN)
                std::copy(nr - wn, nr, nr);
            if (copyT)
                std::copy(tr - wt, tr, tr);
            if ((copyV || !doV) && (copyN || !doN) && (copyT || !doT))
                continue;
            if (spans[size_t(y)].first > spans[size_t(y)].last) {
                if (doV)
                    std::fill(vr, vr + wv, 0);
                if (doN)
                    std::fill(nr, nr + wn, 0);
                if (doT)
                    std::fill(tr, tr + wt, 0);
                continue;
            }
            auto word = [&](int kx) { return kx >= 0 && kx < words ? row[kx] : 0; };
            if (doV && !copyV)
                for (size_t j = 0; j < wv; ++j) {
                    const int kx = vc[j];
                    vr[j] = lean > 0 ? WidenWord(word(kx - 1), row[kx], word(kx + 1), lean) : row[kx];
                }
            if (doN && !copyN)
                for (size_t j = 0; j < wn; ++j)
                    nr[j] = row[nc[size_t(j)]];
            // The first half of the thick test: ink with k - 1 more ink
            // pixels to its right.
            if (doT && !copyT)
                for (size_t j = 0; j < wt; ++j) {
                    const int kx = tc[j];
                    tr[j] = row[kx] ? ErodeAlongRow(row[kx], word(kx + 1), k) : 0;
                }
        }
        // Runs of at least minLength once gaps of up to `gap` are closed:
        // every row takes the ink from `down` rows above to `up` rows below
        // it, which turns such a run [a, b] into a run [a - up, b + down]
        // of at least minLength + gap; erode by that length and grow back
        // to the closed run. The length is measured on the widened rows;
        // the stroke keeps to its own columns' ink and closed gaps.
        if (wv > 0) {
            ColumnWindow<false>(vert, vert, m, wv, vLen[0], vOff[0], g, h, vOut[0].lo, vOut[0].hi);
            ColumnWindow<true>(vert, vert, m, wv, vLen[1], vOff[1], g, h, vOut[1].lo, vOut[1].hi);
            ColumnWindow<false>(vert, vert, m, wv, vLen[2], vOff[2], g, h, vOut[2].lo, vOut[2].hi);
        }
        if (wn > 0)
            ColumnWindow<false>(near, near, m, wn, gap + 1, -down, g, h, band.lo, band.hi);
        // Runs of at least k of the eroded rows: with the dilation back
        // along the rows below, the ink a k x k square covers (an opening by
        // the square).
        if (wt > 0) {
            ColumnWindow<true>(thick, thick, m, wt, k, 0, g, h, tOut.lo, tOut.hi);
            ColumnWindow<false>(thick, thick, m, wt, k, -(k - 1), g, h, band.lo, band.hi);
        }
        // The row's results spread out to full width (a white word either
        // side), so that neighbours are plain look-ups; rows without any go.
        scratch.rowBuffer.assign((size_t(words) + 2) * 2, 0);
        uint64_t *fv = scratch.rowBuffer.data() + 1, *ft = fv + words + 2;
        for (int y = y0; y < y1; ++y) {
            const uint64_t *v = vert + size_t(y - lo) * wv, *own = near + size_t(y - lo) * wn;
            const uint64_t *t = thick + size_t(y - lo) * wt;
            uint64_t any = 0;
            for (size_t j = 0; j < wv; ++j)
                any |= v[j];
            for (size_t j = 0; j < wt; ++j)
                any |= t[j];
            if (!any)
                continue; // most rows: nothing to spread, fv and ft stay 0
            // The strokes' sweep copied this row from the one above (see
            // its `repeats`), and the results equal those above too: so
            // does the outcome.
            const int reach = 2 * lean;
            auto sameAbove = [](const uint64_t *r, size_t w) { return std::equal(r, r + w, r - w); };
            if (y > y0 && RowsAroundRepeat(same, n, y, reach) && sameAbove(v, wv) && sameAbove(own, wn) &&
                sameAbove(t, wt)) {
                // The strokes' copy left the row equal to the one above but
                // for what the columns changed there, in these words only.
                const uint64_t *above = lines.row(y - 1);
                uint64_t *out = lines.row(y);
                for (const int kx : uc)
                    out[kx] = above[kx];
                changed[size_t(y)] = 2;
                continue;
            }
            changed[size_t(y)] = 1;
            for (size_t j = 0; j < wv; ++j)
                fv[vc[j]] = v[j];
            for (size_t j = 0; j < wt; ++j)
                ft[tc[j]] = t[j];
            uint64_t *out = lines.row(y);
            for (const int kx : uc) {
                uint64_t vw = fv[kx];
                if (lean > 0) {
                    // The column's own ink (or a gap it closes) where a long
                    // run of the widened columns passes within `lean` columns.
                    // (A word no stroke reaches has no column ink kept.)
                    const uint64_t prev = fv[kx - 1], next = fv[kx + 1];
                    vw = nAt[kx] >= 0 && (prev | vw | next) ? own[nAt[kx]] & WidenWord(prev, vw, next, lean) : 0;
                }
                const uint64_t tp = ft[kx - 1], th = ft[kx];
                const uint64_t tw = (tp | th) ? DilateAlongRow(tp, th, k) : 0;
                // Thick ink that lies on long runs both ways is a solid block
                // or a crossing of lines, and stays.
                const uint64_t hz = out[kx];
                out[kx] = (hz | vw) & (~tw | (hz & vw));
            }
            for (size_t j = 0; j < wv; ++j)
                fv[vc[j]] = 0;
            for (size_t j = 0; j < wt; ++j)
                ft[tc[j]] = 0;
        }
    }
    // A row left as the strokes made it equals the row above where the
    // strokes' sweep copied it (see its `repeats`) and that row was left too.
    const int reach = 2 * lean;
    for (int y = n - 1; y >= 1; --y) {
        const bool copied = RowsAroundRepeat(same, n, y, reach);
        changed[size_t(y)] = changed[size_t(y)] == 2 || (changed[size_t(y)] == 0 && changed[size_t(y - 1)] != 1 &&
                                                          changed[size_t(y - 1)] != 2 && copied);
    }
    changed[0] = 0;
    plane.bits.swap(lines.bits);
}

} // namespace borders_detail

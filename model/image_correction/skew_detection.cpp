#include "model/image_correction/skew_detection.h"

#include "model/image_correction/correction_faults.h"
#include "model/image_correction/correction_messages.h"
#include "model/image_correction/reduce_image.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The coarse search (Leptonica's sweep and binary search) runs on a further
// reduction by 4 of the copy reduced by 2, in 1-degree steps a little beyond
// the allowed range so that a page turned further is recognised as such.
constexpr int kCoarseReduction = 4;
constexpr float kSweepRange = 15.0f;
constexpr float kSweepDelta = 1.0f;
constexpr float kCoarseMinDelta = 0.05f;
// Below this ratio of best to worst score there is no dominant direction.
constexpr float kMinConfidence = 1.5f;
// The fine search on the copy reduced by 2: the coarse result is good to a
// few tenths of a degree at an eighth of the page's resolution.
constexpr double kFineWindow = 0.3;
constexpr double kFineStep = 0.03;
constexpr double kFineTolerance = 0.001;

struct Locked {
    explicit Locked(HGLOBAL h) : h(h), p(h ? static_cast<uint8_t *>(GlobalLock(h)) : nullptr) {}
    ~Locked() {
        if (p)
            GlobalUnlock(h);
    }
    HGLOBAL h;
    uint8_t *p;
};

struct PixHolder {
    PIX *pix = nullptr;
    ~PixHolder() { pixDestroy(&pix); }
};

// Row profiles of the page sheared by a candidate angle, from the ink counts
// of 32-pixel column strips: each strip's counts move as a whole by the
// shear at its centre, split between two rows by the fractional part so
// that the score changes smoothly with the angle. The score is Leptonica's
// (sum of squared differences of neighbouring rows), which peaks when the
// rules and text lines run along the rows.
class StripProfiles {
public:
    StripProfiles(const uint8_t *bits, int rowBytes, int rows) : m_rows(rows) {
        m_strips = (rowBytes + 3) / 4;
        // Each strip: a zero, then one count per row (the zero ends the
        // strip before; one more at the very end ends the last strip).
        m_counts.assign(size_t(m_strips) * size_t(rows + 1) + 1, 0.0f);
        for (int y = 0; y < rows; ++y) {
            const uint8_t *r = bits + size_t(y) * size_t(rowBytes);
            for (int s = 0; s < m_strips; ++s) {
                uint32_t w = 0;
                const int n = std::min(4, rowBytes - 4 * s);
                std::memcpy(&w, r + 4 * s, size_t(n));
                m_counts[size_t(s) * size_t(rows + 1) + 1 + size_t(y)] = float(std::popcount(w));
            }
        }
        m_maxShift = int(std::ceil(double(m_strips) * 32 * std::tan((kMaxSkewDegrees + 2 * kFineWindow) * kDegToRad))) + 2;
        m_profile.assign(size_t(rows + 2 * m_maxShift + 2), 0.0f);
    }

    double score(double lineAngle) {
        std::fill(m_profile.begin(), m_profile.end(), 0.0f);
        const double t = std::tan(lineAngle * kDegToRad);
        for (int s = 0; s < m_strips; ++s) {
            const double shift = -(32.0 * s + 16.0) * t + m_maxShift;
            const double fl = std::floor(shift);
            const int base = int(fl);
            const float f = float(shift - fl);
            if (base < 0 || base + m_rows + 1 >= int(m_profile.size()))
                continue;
            const float *c = m_counts.data() + size_t(s) * size_t(m_rows + 1) + 1;
            float *p = m_profile.data() + base;
            // Row y of the profile takes (1 - f) of count y and f of count
            // y - 1; c[-1] is a zero kept before each strip's counts.
            const float g = 1.0f - f;
            for (int y = 0; y <= m_rows; ++y)
                p[y] += g * c[y] + f * c[y - 1];
        }
        double sum = 0;
        for (size_t k = 1; k < m_profile.size(); ++k) {
            const double d = double(m_profile[k]) - double(m_profile[k - 1]);
            sum += d * d;
        }
        return sum;
    }

private:
    static constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
    int m_rows;
    int m_strips = 0;
    int m_maxShift = 0;
    std::vector<float> m_counts;
    std::vector<float> m_profile;
};

// Scans the window around the coarse angle, then narrows in on the best
// step by golden-section search.
double RefineSkew(const uint8_t *bits, int rowBytes, int rows, double coarse) {
    StripProfiles profiles(bits, rowBytes, rows);
    double best = coarse, bestScore = -1;
    for (double a = coarse - kFineWindow; a <= coarse + kFineWindow + 1e-9; a += kFineStep) {
        const double sc = profiles.score(a);
        if (sc > bestScore) {
            bestScore = sc;
            best = a;
        }
    }
    constexpr double kInvPhi = 0.6180339887498949;
    double lo = best - kFineStep, hi = best + kFineStep;
    double x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
    double s1 = profiles.score(x1), s2 = profiles.score(x2);
    while (hi - lo > kFineTolerance) {
        if (s1 > s2) {
            hi = x2;
            x2 = x1;
            s2 = s1;
            x1 = hi - kInvPhi * (hi - lo);
            s1 = profiles.score(x1);
        } else {
            lo = x1;
            x1 = x2;
            s1 = s2;
            x2 = lo + kInvPhi * (hi - lo);
            s2 = profiles.score(x2);
        }
    }
    return (lo + hi) / 2;
}

} // namespace

bool FineSearchOnFullImage(WORD dpi) { return dpi > 0 && dpi < 450; }

const char *SkewResultMessage(int code) {
    switch (code) {
    case 1:
        return nullptr;
    case SKEW_TOO_LARGE:
        return kMsgSkewTooLarge;
    case SKEW_NO_IMAGE:
        return kMsgSkewNoImage;
    case SKEW_NOT_FOUND:
        return kMsgSkewNotFound;
    case SKEW_NO_MEMORY:
        return kMsgSkewMemory;
    default:
        return kMsgSkewOther;
    }
}

int MeasureSkew(const WorkImage &reduced, double *pAngle, const WorkImage *fine) {
    if (!pAngle)
        return SKEW_NO_IMAGE;
    *pAngle = 0;
    if (!reduced.hHeader || !reduced.hBits || GlobalSize(reduced.hHeader) < kWorkHeaderBytes)
        return SKEW_NO_IMAGE;
    Locked header(reduced.hHeader);
    Locked bits(reduced.hBits);
    if (!header.p || !bits.p)
        return SKEW_NO_IMAGE;
    BITMAPINFOHEADER h;
    std::memcpy(&h, header.p, sizeof h);
    const int rowBytes = WorkRowBytes(h);
    const int rows = int(h.biHeight);
    if (rowBytes <= 0 || rows <= 0 || GlobalSize(reduced.hBits) < size_t(rowBytes) * size_t(rows))
        return SKEW_NO_IMAGE;

    static const bool quiet = (setMsgSeverity(L_SEVERITY_NONE), true);
    (void)quiet;
    PixHolder pix;
    pix.pix = pixCreateNoInit(rowBytes * 8, rows, 1);
    if (!pix.pix)
        return SKEW_NO_MEMORY;
    auto *data = reinterpret_cast<uint8_t *>(pixGetData(pix.pix));
    const size_t wplBytes = size_t(pixGetWpl(pix.pix)) * 4;
    for (int y = 0; y < rows; ++y) {
        uint8_t *d = data + size_t(y) * wplBytes;
        std::memcpy(d, bits.p + size_t(y) * size_t(rowBytes), size_t(rowBytes));
        std::memset(d + rowBytes, 0, wplBytes - size_t(rowBytes));
    }
    pixEndianByteSwap(pix.pix); // byte stream order -> Leptonica's word order
    l_int32 empty = 1;
    pixZero(pix.pix, &empty);
    if (empty)
        return SKEW_NO_IMAGE;
    if (CorrectionStepFails(CorrectionStep::Detect))
        return SKEW_NOT_FOUND;

    l_float32 angle = 0, conf = 0, endscore = 0;
    if (pixFindSkewSweepAndSearchScore(pix.pix, &angle, &conf, &endscore, kCoarseReduction, kCoarseReduction, 0.0f,
                                       kSweepRange, kSweepDelta, kCoarseMinDelta) != 0)
        return SKEW_NO_MEMORY;
    // Leptonica answers the turn that straightens the page, clockwise
    // positive: the rules' own angle is its negative.
    const double coarse = -double(angle);
    if (std::fabs(coarse) > kMaxSkewDegrees + kFineWindow)
        return SKEW_TOO_LARGE;
    if (!(conf >= kMinConfidence))
        return SKEW_NOT_FOUND;
    double refined = coarse;
    if (fine && fine->hHeader && fine->hBits) {
        Locked fh(fine->hHeader), fb(fine->hBits);
        BITMAPINFOHEADER f;
        std::memcpy(&f, fh.p, sizeof f);
        refined = RefineSkew(fb.p, WorkRowBytes(f), int(f.biHeight), coarse);
    } else {
        refined = RefineSkew(bits.p, rowBytes, rows, coarse);
    }
    if (!std::isfinite(refined))
        return SKEW_NO_MEMORY;
    if (std::fabs(refined) > kMaxSkewDegrees)
        return SKEW_TOO_LARGE;
    *pAngle = refined;
    return 1;
}

int DetectSkew(const WorkImage &image, double *pAngle, WORD dpi) {
    if (pAngle)
        *pAngle = 0;
    WorkImage reduced;
    if (!ReduceImage(image, 2, &reduced.hHeader, &reduced.hBits))
        return image.hHeader && image.hBits ? SKEW_NO_MEMORY : SKEW_NO_IMAGE;
    const int rc = MeasureSkew(reduced, pAngle, FineSearchOnFullImage(dpi) ? &image : nullptr);
    FreeWorkImage(reduced);
    return rc;
}

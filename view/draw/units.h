#pragma once
// The one place where lengths change units: image pixels (of the form image,
// at its resolution), twips (1440 per inch, the printer's logical unit),
// tenths of a millimetre (the paper position correction), micrometres (the
// inner text margins) and points. Each conversion applies its rounding rule
// here and nowhere else: truncation toward zero, or +0.5 then truncation where
// a value is rounded.
#include <cstdint>

namespace units {

constexpr int kTwipsPerInch = 1440;

// Truncation toward zero of a real value, as every conversion of the program
// turns reals into integers.
constexpr int Trunc(double v) { return static_cast<int>(v); }

// Image pixels at dpi to twips, rounded: trunc(px * 1440 / dpi + 0.5).
// A resolution of 0 (no image yet) gives 0 instead of a division by zero.
inline int PixelsToTwips(int px, int dpi) { return dpi > 0 ? Trunc(px * 1440.0 / dpi + 0.5) : 0; }

// Twips to image pixels at dpi, truncated: trunc(dpi * tw / 1440).
inline int TwipsToPixels(int tw, int dpi) { return Trunc(dpi * static_cast<double>(tw) * (1.0 / 1440)); }

// Tenths of a millimetre to twips, truncated (1440 / 254 twips each).
inline int TenthMmToTwips(int v) { return Trunc(v * 5.669291338582677); }

// Tenths of a millimetre to pixels at dpi, rounded: round(dpi / 254 * v).
inline int TenthMmToPixels(int v, int dpi) { return Trunc(dpi / 254.0 * v + (v < 0 ? -0.5 : 0.5)); }

// Pixels at dpi to millimetres.
inline double PixelsToMm(int px, int dpi) { return dpi > 0 ? px / static_cast<double>(dpi) * 25.4 : 0.0; }

// Micrometres to twips, truncated (the inner text margins on paper).
inline int MicrometresToTwips(int um) { return Trunc(um * 0.03937007874015748 * 1.44); }

// Micrometres to pixels at dpi (times a display scale), rounded.
inline int MicrometresToPixels(int um, int dpi, double scale = 1.0) {
    return Trunc(um * 0.03937007874015748 * dpi * scale * 0.001 + 0.5);
}

// Points to twips (20 each).
constexpr int PointsToTwips(int pt) { return pt * 20; }

// Device pixels at dpi to twips, rounded to the nearest unit (a size: the
// magnitude is converted and the sign kept).
inline int DeviceToTwips(int px, double dpi) {
    if (dpi <= 0)
        return 0;
    double v = px * 1440.0 / dpi;
    return v < 0 ? -Trunc(-v + 0.5) : Trunc(v + 0.5);
}

// Integer percentage of a value: (percent * value) / 100, truncated.
constexpr int ScalePercent(int percent, int value) {
    return static_cast<int>((static_cast<int64_t>(percent) * value) / 100);
}

// The print-scale percentages are 80..120. The scale dialog lets 0 through
// and an old settings file may hold anything: 0 or less means "not set" and
// prints at 100, other values are held to the range, so no caller divides by
// zero or shrinks a page to nothing.
constexpr int kMinPrintScale = 80;
constexpr int kMaxPrintScale = 120;
constexpr int SanePrintScale(int percent) {
    if (percent <= 0)
        return 100;
    return percent < kMinPrintScale ? kMinPrintScale : percent > kMaxPrintScale ? kMaxPrintScale : percent;
}

} // namespace units

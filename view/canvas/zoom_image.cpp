#include "view/canvas/zoom_image.h"

#include "platform/byte_io.h"
#include "platform/imaging/pict_pix.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

bool HasRows(const CPictInfo &pi) {
    return pi.pBits && pi.nWidth > 0 && pi.nHeight > 0 && (pi.nBitCount == 1 || pi.nBitCount == 8) &&
           pi.nBytesPerRow >= PictBytesPerRow(pi.nWidth, pi.nBitCount);
}

// The value-to-colour map the rows are documented with: 1 black for 1 bit,
// ink density (0 white) for grey.
QList<QRgb> OwnColours(int bitCount) {
    QList<QRgb> c;
    if (bitCount == 1)
        return {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    c.reserve(256);
    for (int i = 0; i < 256; ++i)
        c.push_back(qRgb(255 - i, 255 - i, 255 - i));
    return c;
}

bool IsInkDensity(const QList<QRgb> &c) {
    if (c.size() != 256)
        return false;
    for (int i = 0; i < 256; ++i)
        if (c[i] != qRgb(255 - i, 255 - i, 255 - i))
            return false;
    return true;
}

} // namespace

QList<QRgb> DisplayColours(const CPictInfo &pi, const void *dibHeader) {
    if (!HasRows(pi))
        return {};
    if (!dibHeader)
        return OwnColours(pi.nBitCount);
    const auto *p = static_cast<const uint8_t *>(dibHeader);
    const int32_t width = int32_t(platform::LoadU32(p + 4));
    const int32_t height = int32_t(platform::LoadU32(p + 8));
    const int bits = platform::LoadU16(p + 14);
    if (platform::LoadU32(p) != 40 || width != pi.nWidth || std::abs(height) != pi.nHeight || bits != pi.nBitCount)
        return {};
    uint32_t used = platform::LoadU32(p + 32);
    const uint32_t full = 1u << bits;
    if (used == 0 || used > full)
        used = full;
    QList<QRgb> c = OwnColours(pi.nBitCount);
    for (uint32_t i = 0; i < used; ++i)
        c[int(i)] = qRgb(p[42 + i * 4], p[41 + i * 4], p[40 + i * 4]);
    return c;
}

QImage PictToImage(const CPictInfo &pi, const QList<QRgb> &colours) {
    if (!HasRows(pi) || colours.size() != (pi.nBitCount == 1 ? 2 : 256))
        return {};
    const int w = pi.nWidth, h = pi.nHeight;
    if (pi.nBitCount == 1) {
        QImage img(w, h, QImage::Format_Mono);
        if (img.isNull())
            return {};
        img.setColorTable(colours);
        const size_t n = size_t(std::min<qsizetype>(img.bytesPerLine(), pi.nBytesPerRow));
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), pi.pBits + size_t(h - 1 - y) * size_t(pi.nBytesPerRow), n);
        return img;
    }
    // Grey: a plain grey image paints faster than an indexed one.
    const bool density = IsInkDensity(colours);
    QImage img(w, h, density ? QImage::Format_Grayscale8 : QImage::Format_Indexed8);
    if (img.isNull())
        return {};
    if (!density)
        img.setColorTable(colours);
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = pi.pBits + size_t(h - 1 - y) * size_t(pi.nBytesPerRow);
        uint8_t *dst = img.scanLine(y);
        if (!density) {
            std::memcpy(dst, src, size_t(w));
            continue;
        }
        // 255 - v is ~v for a byte: eight at a time.
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            uint64_t v;
            std::memcpy(&v, src + x, 8);
            v = ~v;
            std::memcpy(dst + x, &v, 8);
        }
        for (; x < w; ++x)
            dst[x] = uint8_t(255 - src[x]);
    }
    return img;
}

namespace {

struct PixDeleter {
    void operator()(Pix *p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// Whole reduction factors with a direct bi-level-to-grey reducer.
Pix *ToGray(Pix *pix, int factor) {
    switch (factor) {
    case 2: return pixScaleToGray2(pix);
    case 3: return pixScaleToGray3(pix);
    case 4: return pixScaleToGray4(pix);
    case 6: return pixScaleToGray6(pix);
    case 8: return pixScaleToGray8(pix);
    case 16: return pixScaleToGray16(pix);
    default: return nullptr;
    }
}

// A 1-bit PIX of black-on-white rows.
PixPtr BilevelPix(const CPictInfo &src) {
    const int w = src.nWidth, h = src.nHeight;
    PixPtr pix(pixCreateNoInit(w, h, 1));
    if (!pix)
        return {};
    uint32_t *data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    const size_t n = std::min<size_t>(size_t(wpl) * 4, size_t(src.nBytesPerRow));
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint8_t *>(data + size_t(y) * size_t(wpl));
        std::memcpy(row, src.pBits + size_t(h - 1 - y) * size_t(src.nBytesPerRow), n);
        std::memset(row + n, 0, size_t(wpl) * 4 - n);
    }
    pixEndianByteSwap(pix.get()); // bytes in file order -> Leptonica's words
    return pix;
}

// The grey picture of a 1-bit PIX (ink 1) at scale (< 1).
QImage ReduceBilevel(Pix *pix, double scale) {
    // The largest whole factor not beyond the scale, then the rest in grey.
    static constexpr int kFactors[] = {16, 8, 6, 4, 3, 2};
    int factor = 0;
    for (int f : kFactors)
        if (1.0 / f >= scale - 1e-12) {
            factor = f;
            break;
        }
    if (!factor)
        return {};
    PixPtr grey;
    if (scale == 1.0 / 12)
        grey.reset(pixScaleAreaMap2(PixPtr(ToGray(pix, 6)).get()));
    else
        grey.reset(ToGray(pix, factor));
    if (!grey)
        return {};
    const double rest = scale * factor;
    if (std::abs(rest - 1.0) > 1e-9 && !(scale == 1.0 / 12)) {
        // Area mapping is for real reductions; close to 1, interpolate.
        const float f = float(rest);
        PixPtr fine(rest < 0.7 ? pixScaleAreaMap(grey.get(), f, f) : pixScaleGrayLI(grey.get(), f, f));
        if (!fine)
            return {};
        grey = std::move(fine);
    }
    if (pixGetDepth(grey.get()) != 8)
        return {};
    pixEndianByteSwap(grey.get());
    const int gw = pixGetWidth(grey.get()), gh = pixGetHeight(grey.get()), gwpl = pixGetWpl(grey.get());
    QImage img(gw, gh, QImage::Format_Grayscale8); // both: 255 is white
    if (img.isNull())
        return {};
    const uint32_t *g = pixGetData(grey.get());
    for (int y = 0; y < gh; ++y)
        std::memcpy(img.scanLine(y), g + size_t(y) * size_t(gwpl), size_t(gw));
    return img;
}

// The full-size picture of a grey display holding only paper and ink, as
// the black-and-white image it is: an eighth of the memory of the grey copy
// and painted as fast as a bi-level display. Null for any other display.
QImage TwoLevelPicture(const CPictInfo &src, const QList<QRgb> &colours) {
    if (src.nBitCount != 8 || !IsInkDensity(colours))
        return {};
    const PixPtr pix(BilevelPixFromGrey(&src));
    if (!pix)
        return {};
    pixEndianByteSwap(pix.get()); // Leptonica's words -> bytes in pixel order
    const int w = pixGetWidth(pix.get()), h = pixGetHeight(pix.get()), wpl = pixGetWpl(pix.get());
    QImage img(w, h, QImage::Format_Mono);
    if (img.isNull())
        return {};
    img.setColorTable(OwnColours(1));
    const uint32_t *data = pixGetData(pix.get());
    const size_t n = std::min<size_t>(size_t(img.bytesPerLine()), size_t(wpl) * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(img.scanLine(y), data + size_t(y) * size_t(wpl), n);
    return img;
}

// The black-and-white picture of a grey reduction: a pixel is black where
// any ink fell into it, so that thin ruled lines stay on the reduced page.
QImage InkToMono(const QImage &grey) {
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return {};
    QImage mono(grey.size(), QImage::Format_Mono);
    if (mono.isNull())
        return {};
    mono.setColorTable(OwnColours(1));
    mono.fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *g = grey.constScanLine(y);
        uchar *m = mono.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (g[x] != 255)
                m[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return mono;
}

} // namespace

QImage ReducePict(const CPictInfo &src, const QList<QRgb> &colours, double scale, BilevelReduction look) {
    if (!HasRows(src) || !(scale > 0) || scale >= 1)
        return {};
    // The black-and-white display stays black and white when reduced; the
    // grey display of the same page is the one that shows grey levels.
    if (src.nBitCount == 1 && colours == OwnColours(1)) {
        const PixPtr pix = BilevelPix(src);
        if (!pix)
            return {};
        QImage grey = ReduceBilevel(pix.get(), scale);
        return look == BilevelReduction::BlackWhite ? InkToMono(grey) : grey;
    }
    // A grey display made from a bi-level image holds only paper and ink:
    // it is reduced as the bi-level image it came from, which is many times
    // faster than area-mapping the grey rows and gives the same grey levels.
    if (src.nBitCount == 8 && IsInkDensity(colours))
        if (const PixPtr pix(BilevelPixFromGrey(&src)); pix)
            if (QImage img = ReduceBilevel(pix.get(), scale); !img.isNull())
                return img;
    CPictInfo shrunk;
    InitCPictInfo(&shrunk);
    CPictInfo in = src; // the reducer takes a non-const descriptor; it only reads
    QImage img;
    if (MakeShrinkImageFromPict(&in, &shrunk, scale, 1) == 1) {
        // Grey for a bi-level source, in the source's polarity otherwise.
        const QList<QRgb> c = shrunk.nBitCount == src.nBitCount ? colours : DisplayColours(shrunk, nullptr);
        img = PictToImage(shrunk, c);
    }
    ClearCPictInfo(&shrunk);
    return img;
}

bool ExpandMonoPart(const QImage &mono, const QRect &part, QImage &out) {
    if (mono.format() != QImage::Format_Mono || mono.colorCount() != 2 || part.isEmpty() ||
        !mono.rect().contains(part))
        return false;
    const QRgb c0 = mono.color(0) | 0xFF000000u, c1 = mono.color(1) | 0xFF000000u;
    if (mono.color(0) != c0 || mono.color(1) != c1)
        return false; // translucent colours blend: not a plain copy
    if (out.size() != part.size() || out.format() != QImage::Format_RGB32) {
        out = QImage(part.size(), QImage::Format_RGB32);
        if (out.isNull())
            return false;
    }
    // Eight pixels of each byte value, most significant bit leftmost.
    static thread_local QRgb table[256][8];
    static thread_local QRgb tableFor[2] = {0, 0};
    if (tableFor[0] != c0 || tableFor[1] != c1 || table[0][0] != c0) {
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b)
                table[v][b] = (v >> (7 - b)) & 1 ? c1 : c0;
        tableFor[0] = c0;
        tableFor[1] = c1;
    }
    const int x0 = part.left(), w = part.width();
    for (int y = 0; y < part.height(); ++y) {
        const uchar *src = mono.constScanLine(part.top() + y);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        int x = 0;
        for (; x < w && (x0 + x) % 8; ++x)
            dst[x] = (src[(x0 + x) >> 3] >> (7 - (x0 + x) % 8)) & 1 ? c1 : c0;
        for (; x + 8 <= w; x += 8)
            std::memcpy(dst + x, table[src[(x0 + x) >> 3]], sizeof table[0]);
        for (; x < w; ++x)
            dst[x] = (src[(x0 + x) >> 3] >> (7 - (x0 + x) % 8)) & 1 ? c1 : c0;
    }
    return true;
}

const QImage &ZoomImageCache::At(const CPictInfo &src, const QList<QRgb> &colours, double scale,
                                 bool stepScale) {
    if (const QImage *made = Find(scale))
        return *made;
    if (!HasRows(src) || colours.isEmpty() || !(scale > 0))
        return m_null;
    QImage img;
    if (scale >= 1.0) {
        img = TwoLevelPicture(src, colours);
        if (img.isNull())
            img = PictToImage(src, colours);
    } else {
        img = m_reduce(src, colours, scale, m_look);
        if (img.isNull()) {
            // No reduced copy: scale the full-size picture instead.
            const QImage *made = Find(1.0);
            const QImage full = made ? *made : PictToImage(src, colours);
            const int w = std::max(1, int(src.nWidth * scale));
            const int h = std::max(1, int(src.nHeight * scale));
            if (!full.isNull())
                img = full.convertToFormat(QImage::Format_RGB32)
                          .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (img.isNull())
        return m_null;
    if (!stepScale)
        for (auto it = m_images.begin(); it != m_images.end();)
            it = it->second.step ? std::next(it) : m_images.erase(it);
    ++m_nBuilds;
    Entry &e = m_images[scale];
    e.image = std::move(img);
    e.step = e.step || stepScale;
    return e.image;
}

const QImage *ZoomImageCache::Find(double scale) const {
    auto it = m_images.find(scale);
    return it == m_images.end() ? nullptr : &it->second.image;
}

void ZoomImageCache::Clear() { m_images.clear(); }

void ZoomImageCache::SetBilevelReduction(BilevelReduction look) {
    if (look != m_look)
        Clear();
    m_look = look;
}

#pragma once
// The pictures the canvas paints: the full-size display image as a QImage
// and its reduced copies, one per display scale. Each is made once, on the
// first request for its scale, and kept until the image changes; painting
// only reads them.
#include "platform/imaging/rastio.h"

#include <QImage>
#include <QList>
#include <QRgb>

#include <map>

// The colours of a descriptor's pixel values as its bitmap header gives them
// (null: the descriptor's own polarity). Empty when the header does not
// describe the descriptor (another size or depth): such an image is not shown.
QList<QRgb> DisplayColours(const CPictInfo &pi, const void *dibHeader);

// A top-down copy of the descriptor's bottom-up rows; null when it has no
// usable image or colours.
QImage PictToImage(const CPictInfo &pi, const QList<QRgb> &colours);

// How a reduced bi-level page looks: in grey levels (the grey display) or
// black wherever any ink falls into a pixel (the black-and-white display).
// Both are made from the page's own bits.
enum class BilevelReduction { Grey, BlackWhite };

// The picture of src reduced to scale (< 1); null when it cannot be made.
// A black-on-white bi-level image goes through the bi-level reducers of
// whole factors, to grey levels or to black and white as `look` says; a grey
// one holding only paper and ink (the grey copy of a bi-level image) through
// the same grey reducers; anything else through MakeShrinkImageFromPict.
QImage ReducePict(const CPictInfo &src, const QList<QRgb> &colours, double scale, BilevelReduction look);

// The part of a black-and-white picture (Format_Mono) as 32-bit pixels in
// `out` (reused between calls, sized to the part): the paint engine would
// otherwise convert the part on every repaint through its general path.
// False, with `out` untouched, for any other picture or a part outside it.
bool ExpandMonoPart(const QImage &mono, const QRect &part, QImage &out);

class ZoomImageCache {
public:
    // The picture of src at scale (1.0 full size). A reduced copy that cannot
    // be made falls back to scaling the full-size picture. Null when src
    // holds no usable image.
    // Step scales are kept until Clear; a fit scale only until the next one.
    const QImage &At(const CPictInfo &src, const QList<QRgb> &colours, double scale, bool stepScale);
    // The picture already made for scale, or null.
    const QImage *Find(double scale) const;
    void Clear();
    int Builds() const { return m_nBuilds; }

    // The reducer (tests make it fail).
    using Reducer = QImage (*)(const CPictInfo &src, const QList<QRgb> &colours, double scale, BilevelReduction look);
    void SetReducer(Reducer reduce) { m_reduce = reduce; }
    // The look of reduced bi-level pages; a change drops the pictures made.
    void SetBilevelReduction(BilevelReduction look);

private:
    struct Entry {
        QImage image;
        bool step = false;
    };
    std::map<double, Entry> m_images;
    Reducer m_reduce = ReducePict;
    BilevelReduction m_look = BilevelReduction::Grey;
    QImage m_null;
    int m_nBuilds = 0;
};

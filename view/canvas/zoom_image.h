#pragma once
// The picture the canvas paints for one display scale: the full-size image
// as a QImage, or its reduced copy. Built once per scale change; painting
// only reads it.
#include "platform/rastio.h"

#include <QImage>

class ZoomImage {
public:
    // Makes the picture of src at scale (1.0 = full size). A reduced copy
    // that cannot be made falls back to scaling the full-size picture.
    // Returns false (and keeps what it had) when src has no usable image.
    bool Build(const CPictInfo &src, double scale);
    void Clear();
    bool IsNull() const { return m_image.isNull(); }
    const QImage &Image() const { return m_image; }
    double Scale() const { return m_scale; }
    // Which source and scale the picture was made from.
    bool IsFor(const CPictInfo &src, double scale) const;

private:
    QImage m_image;
    double m_scale = 0.0;
    const uint8_t *m_srcBits = nullptr;
    int m_srcWidth = 0;
    int m_srcHeight = 0;
};

/*
 * Keeps one text device on a 1 by 1 image, built on the first call and shared by later ones.
 */
#include "view/render/measure_device.h"

#include <QImage>
#include <QPainter>

namespace render {

namespace {

struct Measurer {
    // Members are built in this order: the painter needs the image, the device the painter.
    QImage image{1, 1, QImage::Format_ARGB32_Premultiplied};
    QPainter painter{&image};
    QtTextDevice device{painter};
};

} // namespace

Measurer &TheMeasurer() {
    static Measurer measurer;
    return measurer;
}

QtTextDevice &MeasureDevice() { return TheMeasurer().device; }

} // namespace render

/*
 * Loads an image from a Shift-JIS path and draws it centred in a rectangle, as large as fits with
 * its proportions kept. An empty path or one that names no file gives a null image, which
 * DrawFittedImage answers with false.
 */
#include "view/field_image.h"

#include "platform/sjis.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

QImage LoadFieldImage(std::string_view sjisPath) {
    if (sjisPath.empty())
        return {};
    const QString path = platform::SjisToQString(sjisPath);
    if (!QFileInfo(path).isFile())
        return {};
    QImage image(path);
    return image;
}

RECT FitImageRect(const RECT &rc, int width, int height) {
    if (width <= 0 || height <= 0)
        return RECT{rc.left, rc.top, rc.left, rc.top};
    const int rw = rc.right - rc.left, rh = rc.bottom - rc.top;
    // The tighter side decides: 200 x 100 in a 100 x 100 rectangle gives 0.5, so 100 x 50 placed
    // 25 down.
    const double f = std::min(double(rw) / width, double(rh) / height);
    const int dw = static_cast<int>(width * f);
    const int dh = static_cast<int>(height * f);
    const int left = rc.left + (rw / 2 - dw / 2);
    const int top = rc.top + (rh / 2 - dh / 2);
    return RECT{left, top, left + dw, top + dh};
}

bool DrawFittedImage(QPainter &painter, const RECT &rc, const QImage &image) {
    if (image.isNull())
        return false;
    const RECT d = FitImageRect(rc, image.width(), image.height());
    // Truncation can leave a very thin image without height: 1000 x 1 in 100 x 100 becomes 100 x
    // 0.
    if (d.right <= d.left || d.bottom <= d.top)
        return false;
    painter.drawImage(QRectF(QPointF(d.left, d.top), QPointF(d.right, d.bottom)), image);
    return true;
}

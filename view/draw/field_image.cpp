/*
 * Loads field images through a cache and paints them scaled into a rectangle. LoadFieldImage
 * checks the file on each call and decodes it only when the cached entry is absent or out of date.
 * DrawFittedImage takes its target from FitImageRect and treats an empty target as nothing to
 * draw.
 */
#include "view/draw/field_image.h"

#include "platform/sjis.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Decoded images by path, kept while the file's modification time and size
// stay as they were: a repaint looks at the file, it does not decode it.
struct CachedImage {
    qint64 mtime = 0;
    qint64 size = -1;
    QImage image;
};
constexpr size_t kMaxCachedImages = 64;

std::unordered_map<std::string, CachedImage> &ImageCache() {
    static std::unordered_map<std::string, CachedImage> cache;
    return cache;
}

} // namespace

QImage LoadFieldImage(std::string_view sjisPath) {
    if (sjisPath.empty())
        return {};
    const QString path = platform::SjisToQString(sjisPath);
    const QFileInfo info(path);
    auto &cache = ImageCache();
    const std::string key(sjisPath);
    if (!info.isFile()) {
        // Dropping the entry frees the decoded image and makes a file that comes back later decode
        // again.
        cache.erase(key);
        return {};
    }
    const qint64 mtime = info.lastModified().toMSecsSinceEpoch();
    const qint64 size = info.size();
    auto it = cache.find(key);
    // A file that could not be decoded is remembered too, as a null image, and is not tried again
    // until its time or size changes.
    if (it != cache.end() && it->second.mtime == mtime && it->second.size == size)
        return it->second.image;
    // Only a new path can trigger the clearing; refreshing a known one adds no entry. The iterator
    // is not used after this point.
    if (it == cache.end() && cache.size() >= kMaxCachedImages)
        cache.clear();
    CachedImage &entry = cache[key];
    entry.mtime = mtime;
    entry.size = size;
    entry.image = QImage(path);
    return entry.image;
}

RECT FitImageRect(const RECT &rc, int width, int height) {
    if (width <= 0 || height <= 0)
        return RECT{rc.left, rc.top, rc.left, rc.top};
    const int rw = rc.right - rc.left, rh = rc.bottom - rc.top;
    // The tighter side sets the scale: a 400 x 100 image in a 200 x 100 rectangle gets f = 0.5, is
    // drawn 200 x 50 and starts 25 below the top.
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
    // Truncation can leave no height: a 1000 x 1 image in a 100 x 100 rectangle gets dh = 0.
    if (d.right <= d.left || d.bottom <= d.top)
        return false;
    painter.drawImage(QRectF(QPointF(d.left, d.top), QPointF(d.right, d.bottom)), image);
    return true;
}

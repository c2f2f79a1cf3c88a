/*
 * Reads an SVG file into a view box and a list of polygons, then paints them in file order, later
 * ones on top. Reading ends before drawing begins, so a file that breaks off midway gives a null
 * image and not half a drawing. LoadPolygonIcon reads and draws afresh for each size instead of
 * scaling one image.
 */
#include "widgets/controls/polygon_icon.h"

#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QXmlStreamReader>

#include <vector>

namespace {

// Points and stroke width are in view box units: a stroke of 2 in a box 32 wide is one pixel at
// size 16.
struct Shape {
    QPolygonF points;
    QColor fill;   // invalid: none
    QColor stroke; // invalid: none
    double strokeWidth = 1;
};

// An absent or unreadable colour gives the fallback, while "none" gives an invalid colour, which
// is not painted.
QColor ReadColor(QStringView text, const QColor &fallback) {
    if (text.isEmpty())
        return fallback;
    if (text == u"none")
        return QColor();
    QColor color = QColor::fromString(text);
    return color.isValid() ? color : fallback;
}

// "0,0 16,0 8,16" gives three points; a last number without a partner is dropped.
QPolygonF ReadPoints(QStringView text) {
    QString normal = text.toString();
    normal.replace(QChar(','), QChar(' '));
    const QStringList numbers = normal.split(QChar(' '), Qt::SkipEmptyParts);
    QPolygonF polygon;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        polygon << QPointF(numbers[i].toDouble(), numbers[i + 1].toDouble());
    return polygon;
}

bool ReadIcon(const QString &path, QRectF &viewBox, std::vector<Shape> &shapes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        if (xml.name() == u"svg") {
            const QStringList box =
                attrs.value(QLatin1StringView("viewBox")).toString().split(QChar(' '), Qt::SkipEmptyParts);
            if (box.size() == 4)
                viewBox = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
        } else if (xml.name() == u"polygon") {
            Shape shape;
            shape.points = ReadPoints(attrs.value(QLatin1StringView("points")));
            shape.fill = ReadColor(attrs.value(QLatin1StringView("fill")), Qt::black);
            shape.stroke = ReadColor(attrs.value(QLatin1StringView("stroke")), QColor());
            if (attrs.hasAttribute(QLatin1StringView("stroke-width")))
                shape.strokeWidth = attrs.value(QLatin1StringView("stroke-width")).toDouble();
            if (shape.points.size() >= 3)
                shapes.push_back(shape);
        }
    }
    // RenderPolygonIcon divides by the box's width and height, so both must be positive. Without a
    // usable viewBox the rectangle stays empty and the file is refused.
    return !xml.hasError() && !shapes.empty() && viewBox.width() > 0 && viewBox.height() > 0;
}

} // namespace

QImage RenderPolygonIcon(const QString &path, int size) {
    QRectF viewBox;
    std::vector<Shape> shapes;
    if (size <= 0 || !ReadIcon(path, viewBox, shapes))
        return QImage();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter applies the later call first: points are moved to the box's origin, then scaled.
    // With the box "8 8 16 16" and size 32, point (16,16) becomes (8,8), then (16,16).
    painter.scale(size / viewBox.width(), size / viewBox.height());
    painter.translate(-viewBox.topLeft());
    for (const Shape &shape : shapes) {
        painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
        painter.setPen(shape.stroke.isValid() ? QPen(shape.stroke, shape.strokeWidth) : QPen(Qt::NoPen));
        painter.drawPolygon(shape.points);
    }
    return image;
}

QIcon LoadPolygonIcon(const QString &path) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        const QImage image = RenderPolygonIcon(path, size);
        // If no size can be drawn, the icon stays null.
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

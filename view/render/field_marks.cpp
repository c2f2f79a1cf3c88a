/*
 * Draws a field's stored image and its figure on the canvas, leaving loading, fitting and shape
 * geometry to the shared draw helpers.
 */
#include "view/render/field_marks.h"

#include "platform/paint/color.h"
#include "view/draw/field_figures.h"
#include "view/draw/field_image.h"

#include <QPainter>

#include <cstring>
#include <string_view>

namespace render {

bool DrawImageField(QPainter &painter, const RECT &rect, const FieldAttrRec &attr) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    // The length is bounded by the array size, because a path that fills the array has no
    // terminating null.
    const std::string_view path(attr.szImagePath, strnlen(attr.szImagePath, sizeof attr.szImagePath));
    const QImage image = LoadFieldImage(path);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    return DrawFittedImage(painter, rect, image);
}

void DrawFieldMark(QPainter &painter, const RECT &rect, double s, const FieldAttrRec &attr, int imageDpi) {
    // A point is dpi / 72 image pixels, times the zoom on the canvas.
    const double unitsPerPoint = imageDpi / 72.0 * s;
    // At 144 dpi and scale 0.5 a point is 144 / 72 * 0.5 = 1 canvas pixel.
    DrawFigure(painter, FigureArea(rect), attr.nShape, FigurePenWidth(attr.nLineWidth, unitsPerPoint),
               ToQColor(attr.crShape));
}

} // namespace render

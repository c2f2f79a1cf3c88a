#pragma once
// The program's own icons are small SVG files made of filled polygons. This
// draws that subset (a viewBox and <polygon> elements with fill, stroke and
// stroke-width) with QPainter, so the icons need no SVG module.
#include <QIcon>
#include <QImage>
#include <QString>

// The drawing of the file at path (a resource or a file) at size x size
// pixels; a null image when the file cannot be read or holds no polygon.
QImage RenderPolygonIcon(const QString &path, int size);

// An icon with the drawing at the usual button sizes.
QIcon LoadPolygonIcon(const QString &path);

#pragma once
// Images inserted into fields: read from the path the field keeps and drawn
// fitted into a rectangle, keeping their proportions, centred.
#include "platform/win_types.h"

#include <QImage>

#include <string_view>

class QPainter;

// The image at a Shift-JIS path; a null image when the path is empty, the
// file is missing or cannot be read. Decoded once and kept while the file's
// modification time and size stay the same (copies share the decoded data).
QImage LoadFieldImage(std::string_view sjisPath);

// Where an image of width x height pixels lands when fitted into rc (any
// y-down units): scale f = min(rc width / width, rc height / height), drawn
// size trunc(size * f), centred.
RECT FitImageRect(const RECT &rc, int width, int height);

// Draws image fitted into rc; false when there is nothing to draw.
bool DrawFittedImage(QPainter &painter, const RECT &rc, const QImage &image);

#pragma once
// A field's inserted image and its figure mark on the canvas, with the
// geometry the printer uses (view/field_image.h, view/field_figures.h).
#include "model/attr/field_attr_rec.h"
#include "platform/win_types.h"

class QPainter;

namespace render {

// Draws the field's image fitted into rect (canvas pixels), proportions
// kept, centred; an image exactly the rectangle's size is copied pixel for
// pixel. False, with nothing drawn, when the path is empty, the file is
// missing or unreadable, the image has no size or the rectangle no room.
bool DrawImageField(QPainter &painter, const RECT &rect, const FieldAttrRec &attr);

// Draws the field's figure inside rect (canvas pixels) at display scale s;
// the pen keeps the physical width it has on paper (at least 1 pixel).
void DrawFieldMark(QPainter &painter, const RECT &rect, double s, const FieldAttrRec &attr, int imageDpi);

} // namespace render

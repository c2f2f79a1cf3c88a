#pragma once
// The field layer of the canvas, drawn over the form image: each field's
// fill, text, image or figure, its frame, digit division lines or cells and
// control rectangles, the selection frames and trackers, the split guides,
// the input-order numbers and the timing-mark labels.
//
// Text is laid out at image resolution and drawn at the zoom: line breaks
// come from fonts sized in image pixels, and each line is drawn with the
// zoomed font a character at a time, spread or pulled together to its image
// length, so the same characters end each line at every zoom. What the
// layout of a field's text gives at one zoom (whether it fits, its glyphs)
// is kept under a key of everything the layout reads, so a repaint only
// reads the values and draws (GUI thread only).
#include "model/attr/field_attr_rec.h"
#include "platform/formdef/formdef.h"
#include "view/render/render_params.h"

#include <string>

class QPainter;
class QtTextDevice;

namespace render {

// The whole layer at the display scale of params. dirty limits the fields
// drawn (canvas pixels; an empty rectangle: all).
void DrawFieldLayer(QPainter &painter, const FieldLayerParams &params, const QRect &dirty = QRect());

// One field's fill, text, image and figure.
void DrawFieldContent(QPainter &painter, const CField &field, const FieldLayerParams &params);

// The cell rectangles of a digit-box field in colour.
void DrawCellRects(QPainter &painter, const OutLine *cells, const FieldLayerParams &params, COLORREF colour);

// The selection frames (at least 1 pixel wide at every zoom) and trackers.
void DrawSelection(QPainter &painter, const FieldLayerParams &params);

// One horizontal line into clip (canvas pixels) with the zoomed font
// selected on zoomed; imageFont measures it at image resolution.
void DrawHorizontalLine(QtTextDevice &zoomed, const std::string &line, const RECT &clip, const FieldAttrRec &attr,
                        double s, QtTextDevice &imageFont, int overhang, int imageOverhang);

// One vertical column from (x, y) clipped to clip.
void DrawVerticalColumn(QtTextDevice &zoomed, const std::string &line, const RECT &clip, int x, int y,
                        const FieldAttrRec &attr, double s, QtTextDevice &imageFont, int overhang, int imageOverhang);

// The whole-paper correction in canvas pixels: only a positive part moves
// the fields.
POINT ScreenPaperOffset(const FieldLayerParams &params);

// An image-pixel rectangle in canvas pixels (rounded, with origin and
// correction).
RECT ToScreen(const RECT &rc, const FieldLayerParams &params);

} // namespace render

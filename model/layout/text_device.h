#pragma once
// The small drawing surface that field text is laid out and drawn on. The
// model measures and places characters through it; the widget layer
// implements it over a QPainter for the screen, the preview and paper, so the
// same line breaks come out everywhere.
//
// Coordinates are the caller's logical units (screen pixels, image pixels or
// twips). A device in the printer's twips mapping takes y growing upward, so
// callers pass negated y values to it, as the layout functions do with their
// sign of -1.
//
// With a vertical font selected, text runs top-down: an extent's cx is the
// length along the column, cy its thickness, and the reference point of drawn
// text is the column's right edge at the top of the first character.
#include "platform/win_types.h"

#include <string_view>

class CTextDevice {
public:
    virtual ~CTextDevice() = default;

    // Size of Shift-JIS text with the current font (cx along the writing
    // direction, cy across it).
    virtual SIZE GetTextExtent(std::string_view text) = 0;

    // Draws text with its reference point at (x, y); with clip, nothing is
    // drawn outside that rectangle.
    virtual void ExtTextOut(int x, int y, const RECT *clip, std::string_view text) = 0;

    // Limits the following drawing to clip; null removes the limit.
    virtual void SelectClipRect(const RECT *clip) = 0;

    void TextOut(int x, int y, std::string_view text) { ExtTextOut(x, y, nullptr, text); }
};

#pragma once
// A field's text as drawn at one zoom, kept for the following paints: the
// layout measures every character with Qt's text shaping, which costs far
// more than drawing, while a repaint at an unchanged zoom draws the very
// same glyphs at the very same places. The recorder is a text device that
// keeps what the layout draws instead of drawing it; the plan replays it as
// glyph runs. The first paint draws through the recorder, which draws as
// it keeps; vertical text is not planned and is drawn afresh each time.
#include "view/draw/qt_text_device.h"

#include <QColor>
#include <QGlyphRun>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace render {

class TextPlan {
public:
    struct Run {
        std::optional<QRectF> clip; // relative to the plan's origin
        QGlyphRun glyphs;
        // A narrowed yen sign: its glyph at the origin, drawn scaled by
        // xScale across from anchor.
        double xScale = 1.0;
        QPointF anchor;
    };
    // Draws the text with its origin at `at` in colour.
    void Replay(QPainter &painter, QPointF at, const QColor &colour) const;
    std::vector<Run> runs;
};

class TextPlanRecorder : public QtTextDevice {
public:
    explicit TextPlanRecorder(QPainter &painter) : QtTextDevice(painter) {}
    void ExtTextOut(int x, int y, const RECT *clip, std::string_view text) override;
    void SelectClipRect(const RECT *clip) override;
    // What was drawn, relative to origin; null when it cannot be replayed
    // as glyph runs.
    std::shared_ptr<const TextPlan> Finish(POINT origin) const;

private:
    struct Op {
        std::optional<QRectF> clip;
        int x, y;
        QString text;
        QFont font;
    };
    std::vector<Op> m_ops;
    std::vector<QRectF> m_clips;
    bool m_replayable = true;
};

} // namespace render

/*
 * Turns text drawn once into glyph runs that can be painted again without laying it out. The
 * recorder passes each call on to the real device and notes the text, position, font and clip;
 * Finish then converts these notes into runs measured from an origin, and Replay paints them at a
 * new place and in a new colour. A null plan means the text has to be drawn through a device
 * again, while a plan without runs is a valid result.
 */
#include "view/render/text_plan.h"

#include "platform/sjis.h"
#include "view/draw/vertical_text.h"
#include "view/draw/yen_sign.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

namespace render {

void TextPlan::Replay(QPainter &painter, QPointF at, const QColor &colour) const {
    painter.setPen(colour);
    for (const Run &run : runs) {
        if (run.xScale != 1.0) {
            painter.save();
            if (run.clip)
                painter.setClipRect(run.clip->translated(at), Qt::IntersectClip);
            // Moving before scaling keeps the anchor unscaled: at xScale 0.5 an anchor x of 40
            // stays 40 instead of becoming 20. The clip is set before both, in unscaled
            // coordinates.
            painter.translate(at + run.anchor);
            painter.scale(run.xScale, 1.0);
            painter.drawGlyphRun(QPointF(0, 0), run.glyphs);
            painter.restore();
        } else if (run.clip) {
            painter.save();
            painter.setClipRect(run.clip->translated(at), Qt::IntersectClip);
            painter.drawGlyphRun(at, run.glyphs);
            painter.restore();
        } else {
            painter.drawGlyphRun(at, run.glyphs);
        }
    }
}

void TextPlanRecorder::ExtTextOut(int x, int y, const RECT *clip, std::string_view text) {
    QtTextDevice::ExtTextOut(x, y, clip, text);
    if (vertical()) {
        // One vertical text rules out the whole plan, since the flag is not set back.
        m_replayable = false;
        return;
    }
    Op op{std::nullopt, x, y, platform::SjisToQString(text, true), font()};
    if (!m_clips.empty())
        op.clip = m_clips.back();
    if (clip) {
        const QRectF r(QPointF(clip->left, clip->top), QPointF(clip->right, clip->bottom));
        op.clip = op.clip ? op.clip->intersected(r) : r;
    }
    m_ops.push_back(std::move(op));
}

void TextPlanRecorder::SelectClipRect(const RECT *clip) {
    QtTextDevice::SelectClipRect(clip);
    if (clip) {
        QRectF r(QPointF(clip->left, clip->top), QPointF(clip->right, clip->bottom));
        if (!m_clips.empty())
            r = m_clips.back().intersected(r);
        // Each pushed rectangle already lies within the one below it, so the last alone is the
        // clip in force, and a null call returns to the one before.
        m_clips.push_back(r);
    } else if (!m_clips.empty()) {
        m_clips.pop_back();
    }
}

std::shared_ptr<const TextPlan> TextPlanRecorder::Finish(POINT origin) const {
    if (!m_replayable)
        return nullptr;
    auto plan = std::make_shared<TextPlan>();
    if (m_ops.empty())
        return plan;
    const QFont &font = m_ops.front().font;
    const QFontMetricsF fm(font);
    const CellMetrics cell = CellMetricsOf(font, fm);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return nullptr;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    std::optional<QRectF> clip;
    auto makeRun = [&](const QList<quint32> &g, const QList<QPointF> &p) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(g);
        run.setPositions(p);
        run.setUnderline(font.underline());
        run.setStrikeOut(font.strikeOut());
        return run;
    };
    auto flush = [&] {
        if (glyphs.isEmpty())
            return;
        TextPlan::Run run;
        run.clip = clip;
        run.glyphs = makeRun(glyphs, positions);
        plan->runs.push_back(std::move(run));
        glyphs.clear();
        positions.clear();
    };
    const QPointF shift(-origin.x, -origin.y);
    for (const Op &op : m_ops) {
        // One font and characters that map one to one onto glyphs:
        // otherwise the text is drawn afresh.
        if (op.font != font)
            return nullptr;
        const bool narrowYen = NeedsNarrowedYen(op.text, cell.yenScale);
        const QList<quint32> g = raw.glyphIndexesForString(op.text);
        // A surrogate pair would put g[i] out of step with op.text[i], and glyph 0 means the font
        // lacks the character.
        if (g.size() != op.text.size() || g.contains(0u))
            return nullptr;
        const std::optional<QRectF> opClip = op.clip ? std::optional<QRectF>(op.clip->translated(shift)) : std::nullopt;
        if (opClip != clip) {
            // A run has one clip, so the pending glyphs must go out under the old clip before it
            // changes.
            flush();
            clip = opClip;
        }
        double x = op.x - origin.x;
        // Glyph positions lie on the baseline, while the recorded y is the top of the text, hence
        // the ascent.
        const double y = op.y - origin.y + cell.ascent;
        for (qsizetype i = 0; i < op.text.size(); ++i) {
            if (narrowYen && op.text[i] == QChar(kYenSign)) {
                // An unscaled run cannot hold the narrowed sign, so the glyphs before it are
                // closed off first: A, yen, B becomes three runs in that order.
                flush();
                TextPlan::Run run;
                run.clip = clip;
                run.glyphs = makeRun({g[i]}, {QPointF(0, 0)});
                run.xScale = cell.yenScale;
                run.anchor = QPointF(x, y);
                plan->runs.push_back(std::move(run));
                x += CharAdvance(fm, op.text[i], cell.yenScale);
                continue;
            }
            glyphs.push_back(g[i]);
            positions.push_back(QPointF(x, y));
            x += fm.horizontalAdvance(op.text[i]);
        }
    }
    flush();
    return plan;
}

} // namespace render

#include "view/draw/qt_text_device.h"

#include "platform/sjis.h"
#include "view/draw/vertical_text.h"
#include "view/draw/yen_sign.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

QString FieldText(std::string_view sjis) { return platform::SjisToQString(sjis, true); }

} // namespace

QtTextDevice::QtTextDevice(QPainter &painter, int ySign) : m_painter(painter), m_ySign(ySign < 0 ? -1 : 1) {
    SelectFont(painter.font(), false);
}

void QtTextDevice::SelectFont(const QFont &font, bool vertical) {
    // The field fonts come from a cache, so the same font is the same copy.
    auto known = std::find_if(m_known.begin(), m_known.end(),
                              [&font](const KnownFont &k) { return k.font.isCopyOf(font); });
    if (known == m_known.end()) {
        if (m_known.size() >= kKnownFonts)
            m_known.clear();
        QFontMetricsF metrics(font);
        const CellMetrics cell = CellMetricsOf(font, metrics);
        m_known.push_back(KnownFont{font, metrics, cell});
        known = m_known.end() - 1;
    }
    m_font = known->font;
    m_metrics = known->metrics;
    m_cell = known->cell;
    m_lastLength = -1;
    m_vertical = vertical;
}

double QtTextDevice::Length(std::string_view text, const QString &s) {
    if (m_lastLength >= 0 && text == m_lastText)
        return m_lastLength;
    m_lastLength = m_vertical ? VerticalExtent(*m_metrics, m_cell, s) : LineAdvance(*m_metrics, s, m_cell.yenScale);
    m_lastText.assign(text);
    return m_lastLength;
}

SIZE QtTextDevice::GetTextExtent(std::string_view text) {
    if (m_lastLength >= 0 && text == m_lastText)
        return SIZE{Round(m_lastLength), LineHeight()};
    return SIZE{Round(Length(text, FieldText(text))), LineHeight()};
}

int QtTextDevice::LineHeight() const { return Round(m_cell.em); }

QRectF QtTextDevice::DeviceRect(const RECT &rc) const {
    const double top = double(rc.top) * m_ySign;
    const double bottom = double(rc.bottom) * m_ySign;
    return QRectF(QPointF(rc.left, std::min(top, bottom)), QPointF(rc.right, std::max(top, bottom)));
}

void QtTextDevice::DrawAt(double x, double y, const QString &text) {
    m_painter.setFont(m_font);
    m_painter.setPen(m_colour);
    if (m_vertical)
        DrawVerticalText(m_painter, *m_metrics, m_cell, x, y, text);
    else if (NeedsNarrowedYen(text, m_cell.yenScale))
        DrawNarrowedYenLine(m_painter, *m_metrics, QPointF(x, y + m_cell.ascent), text, m_cell.yenScale);
    else
        m_painter.drawText(QPointF(x, y + m_cell.ascent), text);
}

void QtTextDevice::ExtTextOut(int x, int y, const RECT *clip, std::string_view text) {
    const QString s = FieldText(text);
    if (clip) {
        m_painter.save();
        m_painter.setClipRect(DeviceRect(*clip), Qt::IntersectClip);
        DrawAt(x, double(y) * m_ySign, s);
        m_painter.restore();
    } else {
        DrawAt(x, double(y) * m_ySign, s);
    }
}

void QtTextDevice::SelectClipRect(const RECT *clip) {
    if (clip) {
        m_painter.save();
        m_painter.setClipRect(DeviceRect(*clip), Qt::IntersectClip);
        ++m_clipDepth;
    } else if (m_clipDepth > 0) {
        m_painter.restore();
        --m_clipDepth;
    }
}

void QtTextDevice::DrawText(const RECT &rc, std::string_view text, UINT format) {
    // Qt lays the line out, aligns it and clips it only when it does not
    // fit, in one pass. Its line box is ascent + descent high while the
    // program's cell is one em: the box is moved so that centred and
    // bottom-aligned text sits on the em cell.
    QRectF box = DeviceRect(rc);
    const double lineBox = m_metrics->ascent() + m_metrics->descent();
    int flags = Qt::TextSingleLine;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_VCENTER) {
        flags |= Qt::AlignVCenter;
        box.translate(0, (lineBox - m_cell.em) / 2);
    } else if (format & DT_BOTTOM) {
        flags |= Qt::AlignBottom;
        box.translate(0, lineBox - m_cell.em);
    } else {
        flags |= Qt::AlignTop;
    }
    m_painter.setFont(m_font);
    m_painter.setPen(m_colour);
    const QString s = FieldText(text);
    if (NeedsNarrowedYen(s, m_cell.yenScale))
        DrawAlignedNarrowedYenLine(box, flags, text, s);
    else
        m_painter.drawText(box, flags, s);
}

void QtTextDevice::DrawAlignedNarrowedYenLine(const QRectF &box, int flags, std::string_view sjis,
                                              const QString &text) {
    // Qt cannot lay out a narrowed glyph, so the line is placed here as Qt
    // would place it: aligned in the box, clipped only when it does not fit.
    // (A horizontal line's length, as the layout may just have measured it.)
    const double length = m_vertical ? LineAdvance(*m_metrics, text, m_cell.yenScale) : Length(sjis, text);
    const double lineBox = m_metrics->ascent() + m_metrics->descent();
    double x = box.left();
    if (flags & Qt::AlignHCenter)
        x += (box.width() - length) / 2;
    else if (flags & Qt::AlignRight)
        x = box.right() - length;
    double top = box.top();
    if (flags & Qt::AlignVCenter)
        top += (box.height() - lineBox) / 2;
    else if (flags & Qt::AlignBottom)
        top = box.bottom() - lineBox;
    const bool clip = length > box.width() || lineBox > box.height();
    if (clip) {
        m_painter.save();
        m_painter.setClipRect(box, Qt::IntersectClip);
    }
    DrawNarrowedYenLine(m_painter, *m_metrics, QPointF(x, top + m_metrics->ascent()), text, m_cell.yenScale);
    if (clip)
        m_painter.restore();
}

int QtTextDevice::AbcOverhang() {
    const QChar a(0x3042);
    return Round(std::abs(m_metrics->leftBearing(a)) + std::abs(m_metrics->rightBearing(a)));
}

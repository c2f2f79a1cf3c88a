/*
 * Fits the yen sign into the width of a digit, both when text is measured and when it is drawn.
 * The factor comes from YenSignScale, and the caller hands it to the other functions; lengths and
 * drawing agree only while the same metrics and factor are used.
 */
#include "view/draw/yen_sign.h"

#include <QPainter>

double YenSignScale(const QFontMetricsF &fm) {
    const double yen = fm.horizontalAdvance(QChar(kYenSign));
    const double digit = fm.horizontalAdvance(QChar('0'));
    // A glyph 20 wide beside a digit 10 wide gives 0.5. A zero-width glyph falls to 1.0, so there
    // is no division by zero.
    return yen > digit && yen > 0 ? digit / yen : 1.0;
}

double CharAdvance(const QFontMetricsF &fm, QChar ch, double yenScale) {
    const double advance = fm.horizontalAdvance(ch);
    return ch == QChar(kYenSign) ? advance * yenScale : advance;
}

bool NeedsNarrowedYen(const QString &text, double yenScale) {
    return yenScale < 1.0 && text.contains(QChar(kYenSign));
}

double LineAdvance(const QFontMetricsF &fm, const QString &text, double yenScale) {
    const double whole = fm.horizontalAdvance(text);
    if (!NeedsNarrowedYen(text, yenScale))
        return whole;
    // The fonts are drawn without kerning, so a line is the sum of its
    // characters and each sign gives back what its narrowing saves.
    const double saved = fm.horizontalAdvance(QChar(kYenSign)) * (1.0 - yenScale);
    // With a glyph 20 wide, a factor of 0.5 and two signs, 20 comes off the whole.
    return whole - saved * text.count(QChar(kYenSign));
}

void DrawNarrowedYenLine(QPainter &painter, const QFontMetricsF &fm, QPointF baseline, const QString &text,
                         double yenScale) {
    double x = baseline.x();
    qsizetype runStart = 0;
    auto drawRun = [&](qsizetype end) {
        if (end > runStart) {
            const QString run = text.mid(runStart, end - runStart);
            painter.drawText(QPointF(x, baseline.y()), run);
            // The last run's length would move nothing.
            if (end < text.size())
                x += fm.horizontalAdvance(run);
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QChar(kYenSign))
            continue;
        drawRun(i);
        painter.save();
        // The origin moves to the pen position first, because scaling about the old origin would
        // shrink x as well and shift the sign left.
        painter.translate(x, baseline.y());
        painter.scale(yenScale, 1.0);
        painter.drawText(QPointF(0, 0), QString(QChar(kYenSign)));
        painter.restore();
        x += CharAdvance(fm, text[i], yenScale);
        runStart = i + 1;
    }
    drawRun(text.size());
}

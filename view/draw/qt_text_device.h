#pragma once
// The text device of the field layout over a QPainter: the one place where
// field text crosses from Shift-JIS into Qt (byte 0x5C is drawn as a
// half-width "¥").
//
// ySign +1: logical y grows downward (screen). ySign -1: the printer's twips
// mapping, where the layout passes negated y values; they are turned back
// here, because the painter itself always runs with y downward.
#include "model/layout/text_device.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

#include "view/draw/vertical_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// Format flags of DrawText.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOPREFIX = 0x0800;

class QtTextDevice : public CTextDevice {
public:
    explicit QtTextDevice(QPainter &painter, int ySign = 1);

    // The font the following calls measure and draw with; vertical runs the
    // text top-down one character at a time.
    void SelectFont(const QFont &font, bool vertical);
    const QFont &font() const { return m_font; }
    bool vertical() const { return m_vertical; }
    void SetTextColor(const QColor &colour) { m_colour = colour; }

    SIZE GetTextExtent(std::string_view text) override;
    // The thickness of a line with the current font (the cy of every extent).
    int LineHeight() const;
    void ExtTextOut(int x, int y, const RECT *clip, std::string_view text) override;
    void SelectClipRect(const RECT *clip) override;

    // One line of horizontal text placed in rc by the DT_ alignment flags and
    // clipped to rc (rc in logical units, y as the mapping takes it).
    void DrawText(const RECT &rc, std::string_view text, UINT format);

    // The italic overhang: |A| + |C| of the ABC widths of "あ" with the
    // current font, rounded.
    int AbcOverhang();

    QPainter &painter() { return m_painter; }

private:
    QRectF DeviceRect(const RECT &rc) const;
    double Length(std::string_view text, const QString &s);
    void DrawAt(double x, double y, const QString &text);
    void DrawAlignedNarrowedYenLine(const QRectF &box, int flags, std::string_view sjis, const QString &text);

    // The fonts selected so far with their metrics: a print job selects the
    // same few fonts field after field, record after record, and measures
    // each once.
    struct KnownFont {
        QFont font;
        QFontMetricsF metrics;
        CellMetrics cell;
    };
    static constexpr size_t kKnownFonts = 32;

    QPainter &m_painter;
    int m_ySign;
    std::vector<KnownFont> m_known;
    QFont m_font;
    std::optional<QFontMetricsF> m_metrics;
    CellMetrics m_cell;
    // The last text measured: drawing measures what the layout just measured.
    std::string m_lastText;
    double m_lastLength = -1;
    bool m_vertical = false;
    int m_clipDepth = 0;
    QColor m_colour = Qt::black;
};

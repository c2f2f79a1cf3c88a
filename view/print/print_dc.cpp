/*
 * Supplies painters and device measurements for drawing pages in twips. CapsOfPagedDevice reads
 * the measurements from a paged device, while CImagePrintDevice makes up its own for a sheet held
 * in memory. Either set goes into a CPrintDC with the matching painter, whose origin must already
 * be the printable corner. CPrintDC only borrows that painter, so the painter must outlive it.
 */
#include "view/print/print_dc.h"

#include "view/draw/units.h"

#include <QPagedPaintDevice>

PrintDeviceCaps CapsOfPagedDevice(QPagedPaintDevice &device) {
    PrintDeviceCaps caps;
    const int res = device.logicalDpiY();
    caps.dpiX = device.logicalDpiX();
    caps.dpiY = res;
    const QPageLayout layout = device.pageLayout();
    const QRect full = layout.fullRectPixels(res);
    const QRect paint = layout.paintRectPixels(res);
    caps.physOffsetX = paint.left() - full.left();
    caps.physOffsetY = paint.top() - full.top();
    caps.horzRes = paint.width();
    caps.vertRes = paint.height();
    return caps;
}

CPrintDC::CPrintDC(QPainter &painter, const PrintDeviceCaps &caps)
    : m_painter(painter), m_caps(caps), m_base(painter.worldTransform()), m_text(painter, -1) {}

void CPrintDC::SetMapModeTwips() {
    // Starting from m_base keeps repeated calls from multiplying the scale. At 600 dpi the factor
    // is 600 / 1440, so 1440 twips cover 600 pixels.
    QTransform t = m_base;
    t.scale(m_caps.dpiX / units::kTwipsPerInch, m_caps.dpiY / units::kTwipsPerInch);
    m_painter.setWorldTransform(t);
}

SIZE CPrintDC::DeviceToTwips(int cx, int cy) const {
    return SIZE{std::abs(units::DeviceToTwips(cx, m_caps.dpiX)), std::abs(units::DeviceToTwips(cy, m_caps.dpiY))};
}

CImagePrintDevice::CImagePrintDevice(int paperWidthPx, int paperHeightPx, double dpi, int physOffsetX,
                                     int physOffsetY, int printableWidthPx, int printableHeightPx)
    : m_image(paperWidthPx, paperHeightPx, QImage::Format_RGB32) {
    // Dots per metre, rounded: 600 dpi gives 23622.
    m_image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    m_image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    m_image.fill(Qt::white);
    m_caps.dpiX = m_caps.dpiY = dpi;
    m_caps.physOffsetX = physOffsetX;
    m_caps.physOffsetY = physOffsetY;
    // Unless told otherwise the unprintable margins are the same on all sides.
    m_caps.horzRes = printableWidthPx >= 0 ? printableWidthPx : std::max(0, paperWidthPx - 2 * physOffsetX);
    m_caps.vertRes = printableHeightPx >= 0 ? printableHeightPx : std::max(0, paperHeightPx - 2 * physOffsetY);
    m_painter.begin(&m_image);
    // The clip is given in sheet pixels, so it must be set before the origin moves.
    m_painter.setClipRect(QRect(physOffsetX, physOffsetY, m_caps.horzRes, m_caps.vertRes));
    m_painter.translate(physOffsetX, physOffsetY);
}

const QImage &CImagePrintDevice::finish() {
    // A second call just returns the sheet.
    if (m_painter.isActive())
        m_painter.end();
    return m_image;
}

#pragma once
// The device a record is printed on: a QPainter on a printer, a PDF file, the
// preview or an image, with the device's capabilities (resolution, physical
// printing offset, printable area) as a printer reports them. The record
// printer draws in twips: SetMapModeTwips scales the painter to 1440 units per
// inch with the origin at the top-left corner of the printable area and y
// growing downward.
#include "platform/win_types.h"
#include "view/draw/qt_text_device.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

class QPagedPaintDevice;

struct PrintDeviceCaps {
    double dpiX = 600;     // LOGPIXELSX
    double dpiY = 600;     // LOGPIXELSY
    int physOffsetX = 0;   // PHYSICALOFFSETX: paper edge to printable area, device pixels
    int physOffsetY = 0;   // PHYSICALOFFSETY
    int horzRes = 0;       // HORZRES: printable width, device pixels
    int vertRes = 0;       // VERTRES
    bool preview = false;  // the framework's preview device
    double previewDpi = 0; // preview: output pixels per inch the page is shown at
};

// What a printer or PDF writer reports: its resolution, and the paint area
// within the full page as the physical offset and printable size. The
// painter must be active on the device with its origin at the paint area.
PrintDeviceCaps CapsOfPagedDevice(QPagedPaintDevice &device);

class CPrintDC {
public:
    CPrintDC(QPainter &painter, const PrintDeviceCaps &caps);

    // MM_TWIPS: 1440 logical units per inch from the printable area's corner.
    void SetMapModeTwips();
    // Device pixels as a size in twips (magnitudes, rounded).
    SIZE DeviceToTwips(int cx, int cy) const;

    QPainter &painter() { return m_painter; }
    // The text device in the twips mapping (y values passed negated).
    QtTextDevice &text() { return m_text; }
    const PrintDeviceCaps &caps() const { return m_caps; }
    bool IsPreview() const { return m_caps.preview; }

private:
    QPainter &m_painter;
    PrintDeviceCaps m_caps;
    QTransform m_base; // the painter's transform when the device context was made
    QtTextDevice m_text;
};

// An image standing for a sheet of paper: the whole sheet at dpi, with a
// printable area that begins at a physical offset the caller chooses. The
// painter is clipped to the printable area and has its origin there, as a
// printer's has.
class CImagePrintDevice {
public:
    CImagePrintDevice(int paperWidthPx, int paperHeightPx, double dpi, int physOffsetX, int physOffsetY,
                      int printableWidthPx = -1, int printableHeightPx = -1);
    QPainter &painter() { return m_painter; }
    PrintDeviceCaps caps() const { return m_caps; }
    // Ends painting and returns the sheet.
    const QImage &finish();

private:
    QImage m_image;
    QPainter m_painter;
    PrintDeviceCaps m_caps;
};

// The form image under the fields on real PDF output: measured on 2400 dpi
// renderings of small crops (pdftoppm), at every print scale, with the
// correction pushing the image off the printable area or away from it, and
// embedded as one 1-bit image (pdfimages).
#include "support/test_form_window.h"
#include "support/test_support.h"
#include "view/print/print_job.h"
#include "view/print/record_printer.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

constexpr double kRasterDpi = 2400;
constexpr double kMmPerRasterPx = 25.4 / kRasterDpi;
constexpr double kPhysOffsetMm = 5;

struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN; // right, bottom exclusive
    bool empty() const { return right <= left; }
};

// Ink bounding box within `area` of a grey raster.
Box InkIn(const QImage &grey, const QRect &area) {
    Box b;
    const QRect a = area.intersected(grey.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = a.left(); x <= a.right(); ++x)
            if (row[x] < 128) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y + 1);
            }
    }
    return b;
}

// Only the part of page 1 that `crop` (2400 dpi pixels) covers.
QImage RasteriseCrop(const std::string &pdf, const QRect &crop) {
    const QString prefix = QString::fromStdString(pdf + ".crop");
    const int rc = QProcess::execute(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(kRasterDpi), QStringLiteral("-gray"), QStringLiteral("-aa"),
         QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-x"),
         QString::number(crop.x()), QStringLiteral("-y"), QString::number(crop.y()), QStringLiteral("-W"),
         QString::number(crop.width()), QStringLiteral("-H"), QString::number(crop.height()),
         QStringLiteral("-singlefile"), QString::fromStdString(pdf), prefix});
    EXPECT_EQ(rc, 0);
    QImageReader::setAllocationLimit(0);
    QImage raster(prefix + QStringLiteral(".pgm"));
    QFile::remove(prefix + QStringLiteral(".pgm"));
    return raster.convertToFormat(QImage::Format_Grayscale8);
}

QString ImageList(const std::string &pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf)});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A solid box figure over the field rectangle.
void SolidBox(FieldAttrRec &r) {
    r.wImageFlags = ATTR_IMAGE_FIGURE;
    r.nShape = 1;
    r.nLineWidth = 4000;
}

} // namespace

TEST(PrintBackground, LiesUnderTheFieldsAtEveryScaleCorrectionAndResolution) {
    testsupport::TempDir dir;
    bool listed = false;
    for (const int dpi : {200, 300, 600}) {
        // Positions in quarter inches, whole twips at every resolution, so
        // the fields carry no rounding of their own.
        const auto q = [dpi](double quarters) { return int(std::lround(quarters * dpi / 4)); };
        TestFormImage image(q(12), q(12), dpi);
        const RECT bg{q(8), q(8), q(9), q(9)};
        image.Blacken(bg.left, bg.top, bg.right, bg.bottom);
        for (const int scale : {80, 100, 120}) {
            for (const int correction : {-300, 300}) { // 0.1 mm
                SCOPED_TRACE(testing::Message() << dpi << " dpi, " << scale << " %, " << correction / 10 << " mm");
                TestFormWindow form;
                // One field below the background box (same columns), one
                // beside it (same rows).
                form.AddField(RECT{bg.left, q(10), bg.right, q(11)}, SolidBox);
                form.AddField(RECT{q(10), bg.top, q(11), bg.bottom}, SolidBox);
                form.SetValue(0, 1, "x");
                PrintJob job;
                job.settings.nImageDpi = dpi;
                job.settings.nPrintScaleX = job.settings.nPrintScaleY = scale;
                job.paperOffset = POINT{correction, correction};
                g_pPrintPict = &image.pict;
                const std::string pdf = dir.file("bg.pdf");
                const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kPhysOffsetMm, kPhysOffsetMm, kPhysOffsetMm, kPhysOffsetMm),
                                         QPageLayout::Millimeter);
                const int rc = PrintRecordsToPdf(QString::fromStdString(pdf), layout, 1200, &form, job);
                g_pPrintPict = nullptr;
                ASSERT_EQ(rc, PRINTJOB_OK);

                // Where the boxes should roughly be, in raster pixels.
                const auto at = [&](int px) {
                    const double mm = px * 25.4 / dpi * scale / 100 + correction / 10.0;
                    return int(mm / kMmPerRasterPx);
                };
                const int margin = int(1.0 / kMmPerRasterPx);
                const QRect crop(QPoint(at(bg.left) - margin, at(bg.top) - margin),
                                 QPoint(at(q(11)) + margin, at(q(11)) + margin));
                const QImage r = RasteriseCrop(pdf, crop);
                ASSERT_FALSE(r.isNull());
                const int split = at(q(9)) + (at(q(10)) - at(q(9))) / 2 - crop.y();
                const int splitX = at(q(9)) + (at(q(10)) - at(q(9))) / 2 - crop.x();
                const Box image = InkIn(r, QRect(0, 0, splitX, split));
                const Box below = InkIn(r, QRect(0, split, splitX, r.height() - split));
                const Box beside = InkIn(r, QRect(splitX, 0, r.width() - splitX, split));
                ASSERT_FALSE(image.empty() || below.empty() || beside.empty());
                // A box figure fills its rectangle less one twip on each side.
                const double inset = 25.4 / 1440 / kMmPerRasterPx;
                const double tol = 0.02 / kMmPerRasterPx;
                EXPECT_NEAR(image.left, below.left - inset, tol);
                EXPECT_NEAR(image.right, below.right + inset, tol);
                EXPECT_NEAR(image.top, beside.top - inset, tol);
                EXPECT_NEAR(image.bottom, beside.bottom + inset, tol);
                if (!listed) {
                    // One image in the file, 1 bit deep, grey.
                    listed = true;
                    const QStringList rows = ImageList(pdf).split(QChar('\n'), Qt::SkipEmptyParts).mid(2);
                    ASSERT_EQ(rows.size(), 1) << ImageList(pdf).toStdString();
                    const QStringList cols = rows[0].simplified().split(QChar(' '));
                    ASSERT_GE(cols.size(), 9);
                    EXPECT_EQ(cols[2], QStringLiteral("image"));
                    EXPECT_EQ(cols[5], QStringLiteral("gray"));
                    EXPECT_EQ(cols[7], QStringLiteral("1"));
                }
            }
        }
    }
    FreePrintImages();
}

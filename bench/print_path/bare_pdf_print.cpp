// The yardstick of command-line printing: a bare Qt program that draws the
// same pages as `luminaris /pt FORM out.pdf` with nothing of the program
// around it. It reads the 1-bit form image with libtiff, then draws RECORDS
// pages of the benchmark's 40 strings onto a QPdfWriter at 1200 dpi, each
// over the image as one 1-bit picture at its true size.
//
//   bench_bare_pdf_print IMAGE.tif|- OUT.pdf RECORDS
//
// With "-" for the image only the text is drawn.
#include "bench/print_path/print_path_values.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The image as a black-and-white QImage whose set bits are white, the table
// the paint device embeds as 1-bit grey; null when it cannot be read.
QImage ReadBilevelTiff(const char *path, int &dpi) {
    TIFF *tif = TIFFOpen(path, "r");
    if (!tif)
        return {};
    uint32_t w = 0, h = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE, bits = 1;
    float xres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    dpi = xres > 0 ? int(xres + 0.5f) : 600;
    QImage img;
    if (bits == 1 && w > 0 && h > 0)
        img = QImage(int(w), int(h), QImage::Format_Mono);
    if (!img.isNull()) {
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        const bool invert = photometric == PHOTOMETRIC_MINISWHITE;
        const tmsize_t n = TIFFScanlineSize(tif);
        for (uint32_t y = 0; y < h; ++y) {
            uchar *row = img.scanLine(int(y));
            if (TIFFReadScanline(tif, row, y) < 0) {
                img = QImage();
                break;
            }
            if (invert)
                for (tmsize_t k = 0; k < n; ++k)
                    row[k] = uchar(~row[k]);
        }
    }
    TIFFClose(tif);
    return img;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IMAGE.tif|- OUT.pdf RECORDS\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const int records = std::atoi(argv[3]);
    QImage image;
    int dpi = 600;
    if (std::strcmp(argv[1], "-") != 0) {
        image = ReadBilevelTiff(argv[1], dpi);
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
    }
    const QFont font = MakeFieldFont(FieldFontDesc{platform::Sjis("ＭＳ ゴシック"), -220});
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(1200);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter p(&writer);
    p.scale(1200.0 / 1440, 1200.0 / 1440); // twips
    p.setFont(font);
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    const double k = 1440.0 / dpi;
    std::vector<std::vector<QString>> texts(size_t(std::max(records, 0)));
    for (int r = 0; r < records; ++r)
        for (int f = 1; f <= printbench::kFields; ++f)
            texts[size_t(r)].push_back(platform::SjisToQString(platform::Sjis(printbench::Value(r, f)), true));
    for (int r = 0; r < records; ++r) {
        if (r > 0)
            writer.newPage();
        if (!image.isNull())
            p.drawImage(QRectF(0, 0, image.width() * k, image.height() * k), image);
        for (int i = 0; i < printbench::kFields; ++i) {
            const RECT rc = printbench::FieldRect(i);
            p.drawText(QRectF(rc.left * 4.8, rc.top * 4.8, (rc.right - rc.left) * 4.8, (rc.bottom - rc.top) * 4.8),
                       i % 3 == 0 ? Qt::AlignRight : Qt::AlignLeft, texts[size_t(r)][size_t(i)]);
        }
    }
    return p.end() ? 0 : 1;
}

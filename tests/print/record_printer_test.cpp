// The record printer on real PDF output (rasterised with pdftoppm, read back
// with pdftotext) and on an image sheet with a chosen physical offset.
#include "model/attr/formula.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "support/test_form_window.h"
#include "support/test_support.h"
#include "view/print/print_job.h"
#include "view/print/record_printer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

#include <cstdio>
#include <cstring>
#include <vector>

using platform::Sjis;

namespace {

// One pixel of a 600 dpi raster is about 0.042 mm, so pixel 600 lies at 25.4 mm. The tests also
// use it as their tolerance, which lets an edge be off by a single pixel.
constexpr double kMmPerPx600 = 25.4 / 600;

// Ink (dark pixels) bounding box; right and bottom are exclusive.
struct Ink {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Width alone decides: InkOf widens columns and rows together, so ink that has a width also
    // has a height. The default Ink, all zeros, counts as empty.
    bool empty() const { return right <= left; }
    double cx() const { return (left + right) / 2.0; }
    double cy() const { return (top + bottom) / 2.0; }
};

// Grey level of pixel x of a scan line: pages read back from PDF are grey,
// sheets printed on are RGB32.
int GreyAt(const uchar *row, int x, bool grey) {
    return grey ? row[x] : qGray(reinterpret_cast<const QRgb *>(row)[x]);
}

// A null area stands for the whole image. A pixel darker than mid-grey (below 128) counts as ink,
// so faint anti-aliased fringes do not widen the box.
Ink InkOf(const QImage &img, QRect area = QRect()) {
    if (area.isNull())
        area = img.rect();
    // Clipping comes before the pointer arithmetic below, which would otherwise run past the scan
    // line. An area wholly outside the image becomes empty and gives an empty Ink, and so does a
    // null image, whose rectangle is empty.
    area = area.intersected(img.rect());
    // Inverted limits let the first dark pixel set all four sides: a single one at (5, 7) gives
    // 5..6 x 7..8. If none is found, left is still INT_MAX and the end of the function returns an
    // empty Ink instead of these limits.
    Ink ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    if (area.isEmpty())
        return Ink{};
    const bool grey = img.format() == QImage::Format_Grayscale8;
    EXPECT_TRUE(grey || img.format() == QImage::Format_RGB32) << img.format();
    const int depth = grey ? 1 : 4;
    // Paper is mostly blank: a row that is white all through (every byte
    // 0xFF in both formats) is passed over in one comparison.
    const std::vector<uchar> white(size_t(area.width()) * depth, 0xFF);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar *row = img.constScanLine(y);
        // The comparison starts at the area's left edge, in bytes, so ink beside the area does not
        // matter. A row that is merely light grey fails it and goes through the pixel loop, where
        // it adds nothing.
        if (std::memcmp(row + area.left() * depth, white.data(), white.size()) == 0)
            continue;
        for (int x = area.left(); x <= area.right(); ++x)
            if (GreyAt(row, x, grey) < 128) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
            }
    }
    return ink.left == INT_MAX ? Ink{} : ink;
}

// Page 1 of a PDF at 600 dpi, grey.
QImage Rasterise(const std::string &pdf, int page = 1) {
    // With -singlefile, pdftoppm appends no page number, so the output is known to be the prefix
    // plus .pgm. The prefix starts with the PDF's own path, which puts the raster in the same
    // folder until it is removed below.
    const QString prefix = QString::fromStdString(pdf + ".raster");
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"), QStringLiteral("-f"),
                       QString::number(page), QStringLiteral("-l"), QString::number(page),
                       QStringLiteral("-singlefile"), QString::fromStdString(pdf), prefix});
    // This is a static setting of Qt: once lifted, the limit stays lifted for the rest of the test
    // process.
    QImageReader::setAllocationLimit(0); // a 600 dpi A4 page is larger than Qt's default limit
    QImage raster(prefix + QStringLiteral(".pgm"));
    QFile::remove(prefix + QStringLiteral(".pgm"));
    // InkOf accepts Grayscale8 or RGB32 and derives its bytes per pixel from the format, so the
    // raster is brought to one byte a pixel whatever format the reader chose.
    return raster.convertToFormat(QImage::Format_Grayscale8);
}

// The "-" makes pdftotext write to standard output, which is read once the process has ended. It
// closes each page with a form feed; the tests count these to count pages, or strip them before
// comparing lines.
QString PdfText(const std::string &pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QPageLayout A4(double marginMm) {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
}

// With nImageDpi at 300, a form pixel is 1440 / 300 = 4.8 twips. A field from x = 300 to 900
// therefore runs from 1440 to 4320 twips, which is 600 to 1800 px on a 600 dpi page. The expected
// positions in the tests follow from this. Tests that need the background set bPrintTextOnly back
// to 0.
PrintSettings TextOnly(int scaleX = 100, int scaleY = 100) {
    PrintSettings s;
    s.bPrintTextOnly = 1;
    s.nImageDpi = 300;
    s.nPrintScaleX = scaleX;
    s.nPrintScaleY = scaleY;
    return s;
}

// The box (300,600)-(900,700) px of a 300 dpi form filled by a box figure.
int AddSolidBox(TestFormWindow &form) {
    // nLineWidth counts hundredths of a point. The box is 100 px high at 300 dpi, or 24 pt, so the
    // 20 pt lines along its top and bottom overlap and leave no hole. The ink edges can then be
    // read as the box edges.
    return form.AddField(RECT{300, 600, 900, 700}, [](FieldAttrRec &r) {
        r.wImageFlags = ATTR_IMAGE_FIGURE;
        r.nShape = 1;
        r.nLineWidth = 2000; // 20 pt: thicker than half the box, so solid
    });
}

// Previews two pages of the record on a 200 dpi sheet whose preview shows
// 96 dpi, calling afterPage with each page number once it is painted.
QImage PreviewTwoPages(TestFormWindow &form, const PrintSettings &s, const std::function<void(int)> &afterPage) {
    // 1654 x 2339 px is A4 at 200 dpi. Both pages are painted on this one sheet with nothing
    // cleared between them, so the returned image holds the ink of both. FreePrintImages is left
    // to the caller.
    CImagePrintDevice dev(1654, 2339, 200, 0, 0);
    PrintDeviceCaps caps = dev.caps();
    // The preview values must be in caps before the CPrintDC is built from them, and
    // SetupPrintMetrics runs once, ahead of the first page.
    caps.preview = true;
    caps.previewDpi = 96;
    CPrintDC dc(dev.painter(), caps);
    SetupPrintMetrics(dc, 0, 0, s);
    for (int page = 1; page <= 2; ++page) {
        CPrintInfo info;
        info.m_nCurPage = page;
        info.m_bPreview = true;
        PrintRecord(dc, info, &form);
        afterPage(page);
    }
    return dev.finish();
}

class RecordPrinterPdf : public ::testing::Test {
protected:
    // The name lets one test keep several PDFs side by side in the fixture's folder. The result is
    // checked with EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value; a failed job shows up again when the caller finds no ink or text.
    std::string Print(TestFormWindow &form, const PrintJob &job, double marginMm = 0, const char *name = "out.pdf") {
        const std::string path = dir.file(name);
        EXPECT_EQ(PrintRecordsToPdf(QString::fromStdString(path), A4(marginMm), 1200, &form, job), PRINTJOB_OK);
        return path;
    }
    testsupport::TempDir dir;
    // Captures the message boxes of the test, so that a test can also assert that none was shown.
    // gtest builds a new fixture for each test, so nothing is carried over.
    testsupport::MessageBoxRecorder boxes;
};

TEST_F(RecordPrinterPdf, BoxLandsAtTrueSizeWhateverThePrinterMargins) {
    // 6.35 mm is a quarter inch, or 150 px at 600 dpi, far beyond the one-pixel tolerance. If the
    // margin shifted the page, the left edge would land at 31.75 mm instead of 25.4. The box
    // corners are 1, 2, 3 and 2.333 inches from the paper edges, hence 25.4, 50.8, 76.2 and 59.27
    // mm.
    for (double margin : {0.0, 6.35}) {
        TestFormWindow form;
        AddSolidBox(form);
        form.SetValue(0, 1, "x");
        PrintJob job;
        job.settings = TextOnly();
        const Ink ink = InkOf(Rasterise(Print(form, job, margin)));
        ASSERT_FALSE(ink.empty()) << margin;
        EXPECT_NEAR(ink.left * kMmPerPx600, 25.4, kMmPerPx600) << margin;
        EXPECT_NEAR(ink.top * kMmPerPx600, 50.8, kMmPerPx600) << margin;
        EXPECT_NEAR(ink.right * kMmPerPx600, 76.2, kMmPerPx600) << margin;
        EXPECT_NEAR(ink.bottom * kMmPerPx600, 59.27, kMmPerPx600) << margin;
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RecordPrinterPdf, CorrectionMovesByWholeTwipsAndScaleIsAboutThePaperCorner) {
    TestFormWindow form;
    AddSolidBox(form);
    form.SetValue(0, 1, "x");
    PrintJob job;
    job.settings = TextOnly();
    const Ink base = InkOf(Rasterise(Print(form, job, 6.35, "base.pdf")));
    // Raster pixels in a twip, about 0.417.
    const double twip = 600.0 / 1440;
    for (int correction : {15, -15}) {
        job.paperOffset = POINT{correction, correction};
        const Ink moved = InkOf(Rasterise(Print(form, job, 6.35, "moved.pdf")));
        // A correction of 15 moves the print by 85 twips, the whole-twip value of 1.5 mm (85.04),
        // or about 35.4 px. The negative correction must give the same distance the other way.
        const double expected = (correction > 0 ? 85 : -85) * twip;
        EXPECT_NEAR(moved.left - base.left, expected, 1.0) << correction;
        EXPECT_NEAR(moved.top - base.top, expected, 1.0) << correction;
        EXPECT_NEAR(moved.right - base.right, expected, 1.0) << correction;
    }
    // The job is reused, so the last correction has to be cleared or it would be added to the
    // scaled position.
    job.paperOffset = POINT{};
    job.settings.nPrintScaleX = 120;
    const Ink wide = InkOf(Rasterise(Print(form, job, 6.35, "wide.pdf")));
    // 1440 twips at 120 % is 1728, or 720 px. Scaling about the corner inside the 6.35 mm margin
    // would give 150 + 450 * 1.2 = 690 px instead, so this tells the two origins apart.
    EXPECT_NEAR(wide.left, 1440 * 1.2 * twip, 1.0);
    EXPECT_NEAR(wide.right, 4320 * 1.2 * twip, 1.0);
    EXPECT_NEAR(wide.top, base.top, 1.0); // only the horizontal percentage
    EXPECT_NEAR(wide.bottom, base.bottom, 1.0);
}

// A percentage of 0, if applied, would collapse the box to nothing. The edges expected here are
// those of a 100 % print.
TEST_F(RecordPrinterPdf, ScaleOutsideItsRangePrintsAtTrueSize) {
    TestFormWindow form;
    AddSolidBox(form);
    form.SetValue(0, 1, "x");
    PrintJob job;
    job.settings = TextOnly(0, 0); // what the scale dialog lets through
    const Ink ink = InkOf(Rasterise(Print(form, job)));
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR(ink.left * kMmPerPx600, 25.4, kMmPerPx600);
    EXPECT_NEAR(ink.bottom * kMmPerPx600, 59.27, kMmPerPx600);
}

TEST_F(RecordPrinterPdf, ValuesAppearAsTextWithYenAndJapanese) {
    TestFormWindow form;
    const int name = form.AddField(RECT{300, 300, 1500, 400});
    const int amount = form.AddField(RECT{300, 500, 1500, 600}, [](FieldAttrRec &r) { r.nAlignH = 2; });
    const int total = form.AddField(RECT{300, 700, 1500, 800});
    form.list.FindField(total)->pFormula = new CFormula;
    // From 1 upwards nDecimals is one more than the number of decimals, which leaves 0 free to
    // mean unspecified. The value itself comes from form.values, not from evaluating the formula.
    form.list.FindField(total)->nDecimals = 3; // two decimals
    form.values[total] = 1234.5;
    for (int r = 0; r < 2; ++r) {
        form.SetValue(r, name, r == 0 ? "株式会社ルミナリス" : "二枚目");
        // The literal is split because a hex escape takes in as many hex digits as follow:
        // "\x5C12" would be read as one escape. Byte 0x5C is the yen sign in Japanese Shift-JIS
        // fonts but a backslash in ASCII, so the test wants the yen sign in the PDF and no
        // backslash.
        form.SetRawValue(r, amount, "\x5C" "12,000");
    }
    PrintJob job;
    job.settings = TextOnly();
    const std::string pdf = Print(form, job);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("株式会社ルミナリス"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("二枚目"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("¥12,000"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar('\\')));
    EXPECT_TRUE(text.contains(QStringLiteral("1234.5"))) << text.toStdString();
    EXPECT_EQ(text.count(QChar('\f')), 2); // one page a record
}

TEST_F(RecordPrinterPdf, CentredGlyphInkCentreIsTheBoxCentre) {
    TestFormWindow form;
    // A 2 x 1 inch box with a 36-point full block, centred both ways.
    form.AddField(RECT{300, 600, 900, 900}, [](FieldAttrRec &r) {
        r.nAlignH = 1;
        r.nAlignV = 1;
    }, "ＭＳ ゴシック", 36);
    // The square's ink is symmetrical, so the centre of its ink shows where the character was
    // placed. With a lopsided glyph the offset of its own shape would be mixed in.
    form.SetValue(0, 1, "■");
    PrintJob job;
    job.settings = TextOnly();
    const Ink ink = InkOf(Rasterise(Print(form, job, 6.35)));
    ASSERT_FALSE(ink.empty());
    // The box is 600..1800 x 1200..1800 at 600 dpi.
    EXPECT_NEAR(ink.cx(), 1200, 3);
    EXPECT_NEAR(ink.cy(), 1500, 3);
}

TEST_F(RecordPrinterPdf, DigitCellsHoldOneCharacterEach) {
    TestFormWindow form;
    // Five cells of 120 px (240 px at 600 dpi) across the field.
    form.AddField(RECT{300, 600, 900, 700}, [](FieldAttrRec &r) {
        r.wLayout = ATTR_LAYOUT_DIGITS;
        r.nDigits = 5;
        r.nAlignH = 2;
        r.nAlignV = 1;
    }, "ＭＳ ゴシック", 14);
    form.SetValue(0, 1, "98765");
    PrintJob job;
    job.settings = TextOnly();
    const QImage page = Rasterise(Print(form, job));
    for (int k = 0; k < 5; ++k) {
        const int cellLeft = 600 + 240 * k;
        // The window is exactly one cell wide but 50 px taller than the field at top and bottom.
        // Ink from a character that crosses a cell border would touch the window's edge, and the
        // strict comparisons below would fail.
        const Ink ink = InkOf(page, QRect(cellLeft, 1150, 240, 300));
        ASSERT_FALSE(ink.empty()) << k;
        EXPECT_GT(ink.left, cellLeft) << k;
        EXPECT_LT(ink.right, cellLeft + 240) << k;
        // The tolerance is wide because a digit's ink need not sit in the middle of its advance
        // width.
        EXPECT_NEAR(ink.cx(), cellLeft + 120, 20) << k;
    }
}

TEST_F(RecordPrinterPdf, VerticalTextRunsTopDownFromTheRightColumn) {
    TestFormWindow form;
    // Two columns: the first line goes to the right one.
    form.AddField(RECT{300, 300, 500, 900}, [](FieldAttrRec &r) {
        r.wLayout = ATTR_LAYOUT_VERTICAL | ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT;
        r.nLines = 2;
    }, "ＭＳ 明朝", 20);
    form.SetValue(0, 1, "ーー\r\n一");
    PrintJob job;
    job.settings = TextOnly();
    const QImage page = Rasterise(Print(form, job));
    // The field is 600..1000 x 600..1800 at 600 dpi; each column 200 wide.
    const Ink right = InkOf(page, QRect(800, 600, 200, 1200));
    const Ink left = InkOf(page, QRect(600, 600, 200, 1200));
    ASSERT_FALSE(right.empty());
    ASSERT_FALSE(left.empty());
    // Long-vowel marks turn with the column and run downward from its top.
    EXPECT_GT(right.bottom - right.top, 3 * (right.right - right.left));
    EXPECT_LT(right.top, 700);
    // 一 stands upright: wider than tall.
    EXPECT_GT(left.right - left.left, 3 * (left.bottom - left.top));
}

TEST_F(RecordPrinterPdf, TextOnlyDrawsNoBackgroundAndTheBackgroundIsEmbeddedOnce) {
    // A 300 dpi background, black across a band.
    TestFormImage background(2480, 3508, 300);
    background.Blacken(0, 1000, 2480, 1100);
    CPictInfo &pict = background.pict;

    TestFormWindow form;
    form.AddField(RECT{300, 600, 900, 700});
    for (int r = 0; r < 3; ++r)
        form.SetValue(r, 1, "abc");
    // The picture is set before the text-only job too, so the blank band there is due to
    // bPrintTextOnly and not to a lack of background. The global points to a local and is reset
    // before the next ASSERT, because a failed ASSERT leaves the test at once.
    g_pPrintPict = &pict;
    PrintJob job;
    job.settings = TextOnly();
    const std::string textOnly = Print(form, job, 0, "text.pdf");
    EXPECT_TRUE(InkOf(Rasterise(textOnly), QRect(0, 1900, 4960, 400)).empty());
    job.settings.bPrintTextOnly = 0;
    const std::string over = Print(form, job, 0, "over.pdf");
    g_pPrintPict = nullptr;
    // Rows 1000 to 1100 at 300 dpi become 2000 to 2200 at 600. Page 3 is the one read, to show
    // that the last record still gets the background although the file holds a single image
    // object; the field lies above the searched band.
    const Ink band = InkOf(Rasterise(over, 3), QRect(0, 1900, 4960, 400));
    ASSERT_FALSE(band.empty());
    EXPECT_NEAR(band.top, 2000, 1);
    EXPECT_NEAR(band.bottom, 2200, 1);
    QFile file(QString::fromStdString(over));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Counts image objects in the raw file. Three pages share one background, so a count of 3
    // would mean that it is stored again for each record.
    EXPECT_EQ(bytes.count("/Subtype /Image"), 1);
}

// On an image sheet: 600 dpi A4 with the physical offset of the test.
struct Sheet {
    // 4960 x 7016 px is A4 at 600 dpi. The same offset is used across and down.
    explicit Sheet(int offsetPx = 0) : dev(4960, 7016, 600, offsetPx, offsetPx) {}
    CImagePrintDevice dev;
};

// Prints the pages straight onto an image, without a PDF in between, and returns it as RGB32 for
// InkOf. Metrics are set up once before the first page and FreePrintImages is called once after
// the last. The preview choice goes into both caps and each CPrintInfo, so the two agree. Several
// pages would be painted over one another.
QImage PrintOnSheet(TestFormWindow &form, const PrintSettings &s, int offsetPx = 0, POINT correction = {},
                    bool preview = false, int pages = 1) {
    Sheet sheet(offsetPx);
    PrintDeviceCaps caps = sheet.dev.caps();
    caps.preview = preview;
    caps.previewDpi = preview ? 96 : 0;
    CPrintDC dc(sheet.dev.painter(), caps);
    SetupPrintMetrics(dc, correction.x, correction.y, s);
    for (int page = 1; page <= pages; ++page) {
        CPrintInfo info;
        info.m_nCurPage = page;
        info.m_bPreview = preview;
        PrintRecord(dc, info, &form);
    }
    FreePrintImages();
    return sheet.dev.finish();
}

TEST(RecordPrinter, RecordWithoutTemplateFieldIsSkipped) {
    TestFormWindow form;
    // The orphan goes in ahead of the box, so the printer has to pass over it and carry on: the
    // ink must begin at the box's left edge, 600 px.
    form.AddOrphanRecord(7);
    AddSolidBox(form);
    form.SetValue(0, 7, "lost");
    form.SetValue(0, 1, "x");
    const Ink ink = InkOf(PrintOnSheet(form, TextOnly()));
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR(ink.left, 600, 1);
}

TEST(RecordPrinter, FigurePenWidthIsPhysical) {
    // A 1-point horizontal line is 1/72 inch thick at any resolution.
    for (double dpi : {300.0, 600.0}) {
        TestFormWindow form;
        form.AddField(RECT{300, 600, 900, 700}, [](FieldAttrRec &r) {
            r.wImageFlags = ATTR_IMAGE_FIGURE;
            r.nShape = 5;
            // 100 hundredths of a point is 1 pt: about 4.2 px at 300 dpi and 8.3 px at 600. A pen
            // of fixed pixel width could not satisfy both within the 1.5 px tolerance.
            r.nLineWidth = 100;
        });
        CImagePrintDevice dev(int(8.27 * dpi), int(11.69 * dpi), dpi, 0, 0);
        CPrintDC dc(dev.painter(), dev.caps());
        SetupPrintMetrics(dc, 0, 0, TextOnly());
        CPrintInfo info;
        PrintRecord(dc, info, &form);
        FreePrintImages();
        const Ink ink = InkOf(dev.finish());
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.bottom - ink.top, dpi / 72, 1.5) << dpi;
    }
}

TEST(RecordPrinter, BackgroundStaysUnderTheFieldsAtAnyScaleAndCorrection) {
    // The background holds a black box exactly where the field is; whatever
    // the scale and however far left the correction pushes it, the printed
    // box and the field's box coincide, and a mark near the image's bottom
    // that fits on the page at 80 % is printed.
    TestFormImage form600(2480, 3508, 300);
    form600.Blacken(600, 600, 900, 700);
    form600.Blacken(600, 3400, 900, 3450);
    CPictInfo &pict = form600.pict;
    struct Case {
        int scale;
        POINT correction;
    } cases[] = {{100, {0, 0}}, {80, {-200, -200}}, {120, {-200, 0}}, {80, {0, 0}}};
    // Fields and background are printed on separate sheets, since on a shared one the two black
    // boxes would hide any shift between them. The second form has a record but no field, so its
    // ink is the background's alone.
    for (const Case &c : cases) {
        TestFormWindow form;
        form.AddField(RECT{600, 600, 900, 700}, [](FieldAttrRec &r) {
            r.wImageFlags = ATTR_IMAGE_FIGURE;
            r.nShape = 1;
            r.nLineWidth = 2000;
        });
        form.SetValue(0, 1, "x");
        PrintSettings s = TextOnly(c.scale, c.scale);
        const QImage fieldOnly = PrintOnSheet(form, s, 150, c.correction);
        s.bPrintTextOnly = 0;
        g_pPrintPict = &pict;
        TestFormWindow empty;
        empty.SetValue(0, 1, "x");
        const QImage background = PrintOnSheet(empty, s, 150, c.correction);
        g_pPrintPict = nullptr;
        const Ink field = InkOf(fieldOnly);
        // The search stops at row 2000 to keep the mark near the image's bottom out of the
        // bounding box. The field box ends at row 1680 at most, at 120 % without a vertical
        // correction.
        const Ink image = InkOf(background, QRect(0, 0, 4960, 2000));
        ASSERT_FALSE(image.empty()) << c.scale;
        EXPECT_NEAR(image.left, field.left, 3) << c.scale << " " << c.correction.x;
        EXPECT_NEAR(image.top, field.top, 3) << c.scale << " " << c.correction.y;
        EXPECT_NEAR(image.right, field.right, 3) << c.scale;
        if (c.scale == 80 && c.correction.y == 0) {
            // At 80 % the mark lies about 3400 * 2 * 0.8 = 5440 px down, before the physical
            // offset, well inside this window.
            EXPECT_FALSE(InkOf(background, QRect(0, 5000, 4960, 2016)).empty());
        }
    }
}

TEST(RecordPrinter, PreviewShrinkFailureFallsBackAndIsReportedAfterTheJob) {
    testsupport::MessageBoxRecorder boxes;
    TestFormImage black(800, 1000, 300);
    black.BlackenAll();
    CPictInfo &pict = black.pict;
    TestFormWindow form;
    form.AddField(RECT{10, 10, 100, 100});
    form.SetValue(1, 1, "x");
    PrintSettings s = TextOnly();
    s.bPrintTextOnly = 0;
    g_pPrintPict = &pict;
    SetPreviewShrinkFailsForTest(true);
    // The callback runs between painting and the end of the job, so it catches a message box that
    // appears too early. Two pages are painted to show that the failure is reported once, not once
    // a page.
    const QImage page = PreviewTwoPages(form, s, [&](int n) {
        EXPECT_TRUE(boxes.shown().empty()) << "a box while page " << n << " was painted";
    });
    FreePrintImages();
    SetPreviewShrinkFailsForTest(false);
    g_pPrintPict = nullptr;
    // The 800 x 1000 image covers about 533 x 667 px at 200 dpi, so the window lies inside it. The
    // field ends near px 67, outside the window, so ink found here must be the background.
    EXPECT_FALSE(InkOf(page, QRect(100, 100, 300, 300)).empty()); // the full image was drawn
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), QString::fromUtf8("縮小できん"));
}

TEST(RecordPrinter, PreviewDrawsTheReducedCopyInPlace) {
    testsupport::MessageBoxRecorder boxes;
    TestFormImage form300(2480, 3508, 300);
    form300.Blacken(600, 600, 900, 700);
    TestFormWindow form;
    form.SetValue(1, 1, "x");
    PrintSettings s = TextOnly();
    s.bPrintTextOnly = 0;
    g_pPrintPict = &form300.pict;
    double scale = 0;
    // g_dShrinkScale is read while the job is still going, before FreePrintImages runs. The copy
    // is made for the 96 dpi of the preview from a 300 dpi image, hence 0.32. One pixel of it
    // covers about two sheet pixels, which is why the edges below are allowed 4.
    const Ink ink = InkOf(PreviewTwoPages(form, s, [&](int) { scale = g_dShrinkScale; }));
    FreePrintImages();
    g_pPrintPict = nullptr;
    EXPECT_NEAR(scale, 96.0 / 300, 0.01);
    // (600, 600)-(900, 700) at 300 dpi is (400, 400)-(600, 467) at 200 dpi.
    EXPECT_NEAR(ink.left, 400, 4);
    EXPECT_NEAR(ink.top, 400, 4);
    EXPECT_NEAR(ink.right, 600, 4);
    EXPECT_NEAR(ink.bottom, 467, 4);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(RecordPrinter, FormulaDecimalsAreHeldToTheirRangeAndUnansweredValueIsZero) {
    testsupport::TempDir dir;
    TestFormWindow form;
    struct Case {
        int decimals;
        double value;
        bool answered;
        const char *expected;
    } cases[] = {
        {9, 1.23456, true, "1.235"},   // above 4: three decimals
        {-2, 1.23456, true, "1.2346"}, // below 0: unspecified, four
        {1, 7.6, true, "8"},
        {2, 0, false, "0"},            // the view left the value alone
    };
    // Fields are stacked 200 px apart in table order, so the lines pdftotext returns can be
    // compared with the cases one to one.
    int top = 100;
    for (const Case &c : cases) {
        const int f = form.AddField(RECT{300, top, 1500, top + 100});
        form.list.FindField(f)->pFormula = new CFormula;
        form.list.FindField(f)->nDecimals = c.decimals;
        if (c.answered)
            form.values[f] = c.value;
        top += 200;
    }
    form.SetValue(0, 1, "");
    form.store.AppendRecord();
    PrintJob job;
    job.settings = TextOnly();
    // A second record exists, but the job ends at page 1. Without this limit its page would add
    // further lines to the output.
    job.toPage = 1;
    const std::string pdf = dir.file("formula.pdf");
    ASSERT_EQ(PrintRecordsToPdf(QString::fromStdString(pdf), A4(0), 600, &form, job), PRINTJOB_OK);
    const QStringList lines = PdfText(pdf).split(QChar('\n'), Qt::SkipEmptyParts);
    QStringList expected;
    for (const Case &c : cases)
        expected << QString::fromUtf8(c.expected);
    QStringList got;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty() && l != QStringLiteral("\f"))
            got << l.trimmed();
    EXPECT_EQ(got, expected);
}

TEST(RecordPrinter, EmptyFormulaReferenceCountsAsZero) {
    // The formula is evaluated over the printed record: a referenced field
    // that is empty in that record counts as 0, not as the previous
    // record's value or a failure.
    testsupport::TempDir dir;
    TestFormWindow form;
    // Makes the test window work out the formulas from the record's values, where the other tests
    // put ready results into form.values.
    form.evaluateFormulas = true;
    const int a = form.AddField(RECT{300, 100, 1500, 200});
    const int b = form.AddField(RECT{300, 300, 1500, 400});
    auto addFormula = [&form](int top, const char *text) {
        const int f = form.AddField(RECT{300, top, 1500, top + 100});
        FieldAttrRec *rec = form.list.FindField(f);
        rec->pFormula = new CFormula;
        // The numbers in angle brackets are field numbers: <1> is field a and <2> is field b.
        rec->pFormula->Parse(f, text);
        rec->nDecimals = 1; // no decimals
    };
    addFormula(500, "<1>+<2>");
    addFormula(700, "<2>*3+1");
    form.SetValue(0, a, "120");
    form.SetValue(0, b, "");
    form.SetValue(1, a, "");
    // Full-width digits with a full-width comma must be read as 1000 in a formula, while the field
    // itself prints them unchanged.
    form.SetValue(1, b, "１，０００");
    PrintJob job;
    job.settings = TextOnly();
    const std::string pdf = dir.file("empty-ref.pdf");
    ASSERT_EQ(PrintRecordsToPdf(QString::fromStdString(pdf), A4(0), 600, &form, job), PRINTJOB_OK);
    QStringList got;
    for (const QString &l : PdfText(pdf).split(QChar('\n'), Qt::SkipEmptyParts))
        if (!l.trimmed().isEmpty() && l.trimmed() != QStringLiteral("\f"))
            got << l.trimmed().remove(QChar('\f'));
    // Record one prints 120, then 120 + 0 = 120 and 0 * 3 + 1 = 1. Record two prints its
    // full-width value, then 0 + 1000 = 1000 and 1000 * 3 + 1 = 3001; a carried-over 120 would
    // have made the sum 1120. Empty fields yield no line.
    EXPECT_EQ(got, (QStringList{QStringLiteral("120"), QStringLiteral("120"), QStringLiteral("1"),
                                QString::fromUtf8("１，０００"), QStringLiteral("1000"),
                                QStringLiteral("3001")}));
}

TEST(RecordPrinter, FailedJobsSayWhy) {
    testsupport::MessageBoxRecorder boxes;
    TestFormWindow form;
    form.AddField(RECT{0, 0, 100, 100});
    form.SetValue(0, 1, "x");
    PrintJob job;
    job.settings = TextOnly();
    EXPECT_EQ(PrintRecordsToPdf(QStringLiteral("/nonexistent-folder/out.pdf"), A4(0), 600, &form, job),
              PRINTJOB_CANNOT_START);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgCannotStartPrint));
    // Clearing after each job makes the next count of 1 belong to that job alone.
    boxes.clear();
    QPrinter printer;
    printer.setPrinterName(QStringLiteral("no-such-printer-here"));
    EXPECT_EQ(PrintRecordsOn(printer, &form, job), PRINTJOB_NO_PRINTER);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgNoPrinter));
    boxes.clear();
    QPrinter pdfPrinter;
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
    // The exact code is left open here; what matters is that the job does not report success and
    // that the user sees one message.
    EXPECT_NE(PrintRecordsOn(pdfPrinter, &form, job), PRINTJOB_OK);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST(RecordPrinter, PdfThatCannotBeWrittenOutFailsAndKeepsTheOldFile) {
    // A disk that fills up while the PDF is written: the job says so, and the
    // PDF printed before is still there, whole.
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    TestFormWindow form;
    form.AddField(RECT{300, 300, 1500, 400});
    for (int r = 0; r < 3; ++r)
        form.SetValue(r, 1, "abc");
    PrintJob job;
    job.settings = TextOnly();
    const std::string pdf = dir.file("out.pdf");
    ASSERT_EQ(PrintRecordsToPdf(QString::fromStdString(pdf), A4(0), 600, &form, job), PRINTJOB_OK);
    const std::vector<uint8_t> before = testsupport::ReadBytes(pdf);
    // The new value makes a fresh PDF differ from the old one, so equal bytes afterwards mean that
    // the old file was kept.
    form.SetValue(0, 1, "changed");
    // The writes fail at the start, after 100 bytes and 10 bytes before the old file's length, so
    // a failure during the last flush is covered too. The failing object lives for one turn of the
    // loop, which ends its effect before the next.
    for (long long after : {0LL, 100LL, static_cast<long long>(before.size()) - 10}) {
        testsupport::FailWritesAfter failing(after);
        EXPECT_EQ(PrintRecordsToPdf(QString::fromStdString(pdf), A4(0), 600, &form, job), PRINTJOB_FAILED) << after;
        EXPECT_EQ(testsupport::ReadBytes(pdf), before) << after;
    }
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kMsgPrintFailed));
    // The folder listing also proves that the failed jobs left no temporary file behind.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});
}

TEST(RecordPrinter, ImageFieldWithMissingFileLeavesTheRestOfThePage) {
    TestFormWindow form;
    form.AddField(RECT{100, 100, 300, 300}, [](FieldAttrRec &r) {
        r.wImageFlags = ATTR_IMAGE_BITMAP | ATTR_IMAGE_FIGURE;
        std::snprintf(r.szImagePath, sizeof r.szImagePath, "/nonexistent/logo.bmp");
        r.nShape = 4;
    });
    AddSolidBox(form);
    form.SetValue(0, 2, "x");
    const QImage page = PrintOnSheet(form, TextOnly());
    // The field covers 200 to 600 px each way, and the window leaves 50 px around it. The second
    // window does the same for the solid box, which must still be printed.
    EXPECT_TRUE(InkOf(page, QRect(150, 150, 500, 500)).empty()); // no figure either: the image wins
    EXPECT_FALSE(InkOf(page, QRect(550, 1150, 1300, 300)).empty());
}

TEST(RecordPrinter, FieldImageIsFittedAndCentred) {
    testsupport::TempDir dir;
    QImage logo(100, 50, QImage::Format_RGB32);
    logo.fill(Qt::black);
    const std::string path = dir.file("logo.bmp");
    ASSERT_TRUE(logo.save(QString::fromStdString(path), "BMP"));
    TestFormWindow form;
    form.AddField(RECT{300, 300, 500, 500}, [&](FieldAttrRec &r) {
        r.wImageFlags = ATTR_IMAGE_BITMAP;
        std::snprintf(r.szImagePath, sizeof r.szImagePath, "%s", path.c_str());
    });
    form.SetValue(0, 1, "");
    const Ink ink = InkOf(PrintOnSheet(form, TextOnly()));
    ASSERT_FALSE(ink.empty());
    // 200 x 200 px at 300 dpi = 400 x 400 at 600; the 2:1 image fills the width.
    EXPECT_NEAR(ink.left, 600, 2);
    EXPECT_NEAR(ink.right, 1000, 2);
    // Fitting 100 x 50 to a width of 400 gives a height of 200. The remaining 200 px are split
    // evenly, so the image starts at 600 + 100 = 700 and ends at 900.
    EXPECT_NEAR(ink.top, 700, 2);
    EXPECT_NEAR(ink.bottom, 900, 2);
}

TEST(RecordPrinter, SampleTextReplacesEveryValue) {
    testsupport::TempDir dir;
    TestFormWindow form;
    form.AddField(RECT{300, 300, 1500, 400});
    form.SetValue(0, 1, "value");
    g_bSampleText = 1;
    PrintJob job;
    job.settings = TextOnly();
    const std::string pdf = dir.file("sample.pdf");
    ASSERT_EQ(PrintRecordsToPdf(QString::fromStdString(pdf), A4(0), 600, &form, job), PRINTJOB_OK);
    g_bSampleText = 0;
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("ああ")));
    EXPECT_FALSE(text.contains(QStringLiteral("value")));
}

TEST(RecordPrinter, RightAlignedItalicEndsAtTheInnerRightEdge) {
    TestFormWindow form;
    form.AddField(RECT{300, 600, 900, 700}, [](FieldAttrRec &r) {
        r.nAlignH = 2;
        r.lfFont.lfItalic = 1;
    }, "ＭＳ ゴシック", 20);
    form.SetValue(0, 1, "HH");
    PrintSettings s = TextOnly();
    s.bAutoFitText = 1;
    // 500 gives 28 twips, as half a millimetre does (28.3). The inner edge is then (4320 - 28) /
    // 2.4, about 1788 px. The slant of an italic can lean past its advance width, so the upper
    // limit checks that the overhang stays inside, and the lower one that the text is not pushed
    // too far left.
    s.nMarginLeft = s.nMarginTop = s.nMarginRight = s.nMarginBottom = 500; // 28 twips
    const Ink ink = InkOf(PrintOnSheet(form, s));
    ASSERT_FALSE(ink.empty());
    const double innerRight = (4320 - 28) * 600.0 / 1440;
    EXPECT_LE(ink.right, innerRight + 1);
    EXPECT_GT(ink.right, innerRight - 20);
}

TEST(RecordPrinter, EvenSpacingSpreadsTheRoomOverAllGaps) {
    TestFormWindow form;
    form.AddField(RECT{300, 600, 1500, 700}, [](FieldAttrRec &r) { r.nAlignH = 3; }, "ＭＳ ゴシック", 20);
    form.SetValue(0, 1, "||||");
    const QImage page = PrintOnSheet(form, TextOnly());
    // Find the four bars along one row; the box is 600..3000 at 600 dpi.
    const int y = 1300;
    std::vector<int> starts, ends;
    const uchar *row = page.constScanLine(y);
    auto dark = [row](int x) { return GreyAt(row, x, false) < 128; };
    // The scan begins 100 px left of the box, so dark(x - 1) stays on the row and text starting
    // too early is seen. An end is the first light pixel after a bar, so start minus end is the
    // exact gap.
    for (int x = 500; x < 3100; ++x) {
        if (dark(x) && !dark(x - 1))
            starts.push_back(x);
        if (!dark(x) && dark(x - 1))
            ends.push_back(x);
    }
    ASSERT_EQ(starts.size(), 4u);
    ASSERT_EQ(ends.size(), 4u);
    const int gap1 = starts[1] - ends[0], gap2 = starts[2] - ends[1], gap3 = starts[3] - ends[2];
    EXPECT_NEAR(gap1, gap2, 2);
    EXPECT_NEAR(gap2, gap3, 2);
    // As much room before the first as after the last.
    EXPECT_NEAR(starts[0] - 600, 3000 - ends[3], 3);
    // Rules out room placed between the characters alone, which would put the first bar close to
    // the left edge.
    EXPECT_GT(starts[0] - 600, 300);
}

TEST(RecordPrinter, AutoFitMarginsShrinkFigureAreasBy28Twips) {
    TestFormWindow form;
    AddSolidBox(form);
    form.SetValue(0, 1, "x");
    PrintSettings s = TextOnly();
    const Ink plain = InkOf(PrintOnSheet(form, s));
    s.bAutoFitText = 1;
    s.nMarginLeft = s.nMarginTop = s.nMarginRight = s.nMarginBottom = 500;
    // The same form is printed twice, first with the fit flag and margins unset. 28 twips is about
    // 11.7 px, and each side must move inwards by that much: left and top grow, right and bottom
    // shrink.
    const Ink inset = InkOf(PrintOnSheet(form, s));
    const double px = 28 * 600.0 / 1440;
    EXPECT_NEAR(inset.left - plain.left, px, 1);
    EXPECT_NEAR(inset.top - plain.top, px, 1);
    EXPECT_NEAR(plain.right - inset.right, px, 1);
    EXPECT_NEAR(plain.bottom - inset.bottom, px, 1);
}

TEST(RecordPrinter, VerticalFaceWithoutVariantPrintsThePlainFaceTurned) {
    auto print = [](const char *face) {
        TestFormWindow form;
        form.AddField(RECT{300, 300, 400, 900}, [](FieldAttrRec &r) { r.wLayout = ATTR_LAYOUT_VERTICAL; }, face, 20);
        form.SetValue(0, 1, "縦書きー");
        return PrintOnSheet(form, TextOnly());
    };
    const QImage at = print("@ＭＳ ゴシック");
    // Two blank sheets would also be equal, so ink is required before the images are compared
    // pixel by pixel. A leading @ is the Windows way of naming the vertical variant of a face.
    EXPECT_FALSE(InkOf(at).empty());
    EXPECT_EQ(at, print("ＭＳ ゴシック"));
}

TEST_F(RecordPrinterPdf, FillModeStacksRowsAndClipsAPartialLastRow) {
    // 12-point rows are 240 twips (50 px at 300 dpi) apart.
    for (int height : {150, 175}) {
        TestFormWindow form;
        form.AddField(RECT{300, 300, 900, 300 + height},
                      [](FieldAttrRec &r) { r.wLayout = ATTR_LAYOUT_MULTILINE; }, "ＭＳ ゴシック", 12);
        form.SetValue(0, 1, "AAA\r\nBBB\r\nCCC\r\nDDD");
        PrintJob job;
        job.settings = TextOnly();
        const QString text = PdfText(Print(form, job, 0, height == 150 ? "three.pdf" : "more.pdf"));
        EXPECT_TRUE(text.contains(QStringLiteral("CCC"))) << height;
        // A height of 150 px holds exactly three 50 px rows, so the fourth is not drawn. At 175
        // half a row is left and DDD is drawn clipped; pdftotext still reports it, because
        // clipping hides ink but leaves the text in the PDF.
        EXPECT_EQ(text.contains(QStringLiteral("DDD")), height == 175) << height;
    }
}

} // namespace

// The drawing toolkit shared by screen and paper: units, fonts, the
// Shift-JIS boundary, vertical writing, figure marks and fitted images.
#include "platform/logfont.h"
#include "platform/paint/field_fonts.h"
#include "platform/sjis.h"
#include "view/draw/field_figures.h"
#include "view/draw/field_image.h"
#include "view/draw/qt_text_device.h"
#include "view/draw/units.h"
#include "view/draw/vertical_text.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using platform::Sjis;

namespace {

// White is the blank state: a pixel becomes ink once its grey falls below 128, so what a test
// draws must be dark to be found.
QImage Canvas(int w = 400, int h = 400) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Bounding box of every pixel that is not white; empty when there is none.
QRect InkBox(const QImage &img, QRect area = QRect()) {
    // The default QRect() is null and stands for the whole image. A given area is not cut to the
    // image, so callers must pass one that lies inside it.
    if (area.isNull())
        area = img.rect();
    // The limits start reversed, so the first ink pixel sets all four and l > r remains true only
    // when no ink was found. A single pixel at (5, 7) gives l = r = 5 and t = b = 7.
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                l = std::min(l, x), r = std::max(r, x);
                t = std::min(t, y), b = std::max(b, y);
            }
    // The two-point QRect includes both corners, so that single pixel comes back 1 wide, and
    // right() and bottom() name the last inked column and row. Blank areas give a null QRect,
    // which is why callers check isNull() before they use the edges.
    return l > r ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Takes a positive em height and negates it, since a negative height in the descriptor means the
// character height and a positive one the cell height.
QFont Gothic(int height) { return MakeFieldFont(FieldFontDesc{Sjis("ＭＳ ゴシック"), -height}); }

TEST(Units, ConversionsRoundOnce) {
    // An inch is 1440 twips, so 300 pixels at 300 dpi are one inch, and 700 pixels are 700 * 1440
    // / 300 = 3360.
    EXPECT_EQ(units::PixelsToTwips(300, 300), 1440);
    EXPECT_EQ(units::PixelsToTwips(700, 300), 3360);
    EXPECT_EQ(units::PixelsToTwips(1, 600), 2);      // 2.4
    EXPECT_EQ(units::PixelsToTwips(5, 0), 0);        // no image yet
    // 1.5 mm is 85.04 twips. The negative value must mirror the positive one, so that a correction
    // to the left is as long as one to the right.
    EXPECT_EQ(units::TenthMmToTwips(15), 85);
    EXPECT_EQ(units::TenthMmToTwips(-15), -85);
    EXPECT_EQ(units::MicrometresToTwips(500), 28);
    EXPECT_EQ(units::TwipsToPixels(1440, 300), 300);
    EXPECT_EQ(units::TenthMmToPixels(10, 300), 12);  // 11.81
    EXPECT_EQ(units::DeviceToTwips(150, 600), 360);
    // 9 points are 9 * 96 / 72 = 12 pixels at 96 dpi; the minus sign marks a character height.
    EXPECT_EQ(PointsToLogFontHeight(9), -12);
    // 120 % of 1441 is 1729.2, rounded to the nearest whole unit.
    EXPECT_EQ(units::ScalePercent(120, 1441), 1729);
}

TEST(Units, PrintScaleIsNeverUsedOutsideItsRange) {
    EXPECT_EQ(units::SanePrintScale(100), 100);
    EXPECT_EQ(units::SanePrintScale(80), 80);
    EXPECT_EQ(units::SanePrintScale(120), 120);
    // Zero and below fall back to 100 instead of being clamped to 80. Positive values outside
    // 80..120 go to the nearer end, as 79 and 500 show.
    EXPECT_EQ(units::SanePrintScale(0), 100);
    EXPECT_EQ(units::SanePrintScale(-5), 100);
    EXPECT_EQ(units::SanePrintScale(79), 80);
    EXPECT_EQ(units::SanePrintScale(500), 120);
}

TEST(FieldFonts, WindowsFacesMapToIpaFonts) {
    struct Case {
        const char *face;
        const char *family;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"@ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS Gothic", "IPAGothic"},
        {"MS PMincho", "IPAPMincho"},     {"", "IPAGothic"},                 {"DejaVu Sans", "DejaVu Sans"},
    };
    // The table covers full-width and ASCII spellings, the @ prefix of vertical faces, which is
    // dropped, an empty name, which gets the Gothic default, and a face with no mapping, which
    // passes through unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(MapFaceToFamily(QString::fromUtf8(c.face)), QString::fromUtf8(c.family)) << c.face;
    // QFontInfo reports the font really resolved, not the one asked for, so this check needs
    // IPAGothic installed. The glyph measurements in the later tests depend on the same fonts.
    QFontInfo info(Gothic(40));
    EXPECT_EQ(info.family(), QStringLiteral("IPAGothic"));
}

TEST(FieldFonts, HeightsAreLogicalPixelsNeverPoints) {
    // A character height is the em; a cell height includes the descent.
    QFont em = Gothic(200);
    EXPECT_EQ(em.pixelSize(), 200);
    // QFont answers -1 for the point size when the size was set in pixels. A point size would make
    // the text depend on the resolution of the paint device.
    EXPECT_EQ(em.pointSize(), -1);
    QFont cell = MakeFieldFont(FieldFontDesc{Sjis("ＭＳ 明朝"), 150});
    EXPECT_EQ(cell.pixelSize(), 150);
    // A damaged size is held to the largest height, whatever its sign.
    EXPECT_EQ(MakeFieldFont(FieldFontDesc{Sjis("ＭＳ 明朝"), INT_MIN}).pixelSize(), kMaxFieldFontHeight);
    // Zero is raised to one pixel, because QFont::setPixelSize does not accept sizes of zero or
    // less.
    EXPECT_EQ(MakeFieldFont(FieldFontDesc{Sjis("ＭＳ 明朝"), 0}).pixelSize(), 1);
    QFont bold = MakeFieldFont(FieldFontDesc{Sjis("ＭＳ ゴシック"), -30, 700, true});
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_TRUE(bold.italic());
}

TEST(TextDevice, BackslashByteIsAHalfWidthYen) {
    // Byte 0x5C is the yen sign in a digit's cell, as Japanese Windows fonts
    // draw it, even where the mapped font only has a full-width yen glyph;
    // the full-width ￥ keeps its own width.
    for (const char *face : {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック"}) {
        const QFont font = MakeFieldFont(FieldFontDesc{Sjis(face), -80});
        QImage byte = Canvas(), slash = Canvas(), wide = Canvas();
        int byteWidth = 0, digitWidth = 0, wideWidth = 0;
        {
            // Each block destroys its device and painter before the image is read further down;
            // painting has to be finished by then.
            QPainter p(&byte);
            QtTextDevice dc(p);
            dc.SelectFont(font, false);
            byteWidth = dc.GetTextExtent("\\").cx;
            digitWidth = dc.GetTextExtent("0").cx;
            dc.TextOut(20, 20, "\\");
        }
        {
            QPainter p(&wide);
            QtTextDevice dc(p);
            dc.SelectFont(font, false);
            wideWidth = dc.GetTextExtent(Sjis("￥")).cx;
            dc.TextOut(20, 20, Sjis("￥"));
        }
        {
            QPainter p(&slash);
            p.setFont(font);
            p.setPen(Qt::black);
            // QPainter::drawText takes the baseline while TextOut takes the top of the cell, so
            // the ascent is added to put this backslash where the byte was drawn. Without it the
            // two images would differ by position alone, and the inequality below would prove
            // nothing.
            p.drawText(QPointF(20, 20 + CellMetricsOf(font, QFontMetricsF(font)).ascent), QString(QChar('\\')));
        }
        const QRect ink = InkBox(byte);
        ASSERT_FALSE(ink.isNull()) << face;
        EXPECT_NE(byte, slash) << face << ": drawn as a backslash";
        EXPECT_EQ(byteWidth, digitWidth) << face;
        EXPECT_GE(ink.left(), 20) << face;
        EXPECT_LE(ink.right(), 20 + byteWidth) << face;
        // The width of the ink is compared as well as the advance: a full-width glyph merely
        // placed in a narrow cell would pass the extent check but not this one.
        EXPECT_LT(ink.width(), InkBox(wide).width()) << face;
        EXPECT_GT(wideWidth, byteWidth) << face;
    }
}

TEST(TextDevice, AmountsWithTheYenSignAlignAndRunDown) {
    const QFont font = Gothic(60);
    struct Case {
        UINT format;
        const char *name;
    } cases[] = {{DT_LEFT, "left"}, {DT_CENTER, "centre"}, {DT_RIGHT, "right"}};
    for (const Case &c : cases) {
        QImage img = Canvas();
        QPainter p(&img);
        QtTextDevice dc(p);
        dc.SelectFont(font, false);
        const std::string amount = "\\12,345";
        const SIZE sz = dc.GetTextExtent(amount);
        // The same amount with a digit in place of the sign must measure the same, or columns of
        // amounts would not line up.
        EXPECT_EQ(sz.cx, dc.GetTextExtent("012,345").cx) << c.name;
        const RECT box{20, 100, 380, 200};
        dc.DrawText(box, amount, c.format | DT_VCENTER | DT_SINGLELINE);
        p.end();
        const QRect ink = InkBox(img);
        ASSERT_FALSE(ink.isNull()) << c.name;
        // The box is 360 wide from x = 20. A text 210 wide would start at 20 for left, 380 - 210 =
        // 170 for right and 20 + 150 / 2 = 95 for centre.
        const int expectedLeft = c.format == DT_LEFT     ? 20
                                 : c.format == DT_RIGHT ? 380 - sz.cx
                                                        : 20 + (360 - sz.cx) / 2;
        // One pixel of slack on either side allows for rounding of the glyph edges.
        EXPECT_GE(ink.left(), expectedLeft - 1) << c.name;
        EXPECT_LE(ink.right(), expectedLeft + sz.cx + 1) << c.name;
        EXPECT_GE(ink.top(), 100) << c.name;
        EXPECT_LE(ink.bottom(), 200) << c.name;
    }
    // Down a column the sign, a half-width character, turns and takes a
    // digit's length.
    QFontMetricsF fm(font);
    const CellMetrics cell = CellMetricsOf(font, fm);
    EXPECT_DOUBLE_EQ(VerticalExtent(fm, cell, QString(QChar(0x00A5))), VerticalExtent(fm, cell, QStringLiteral("0")));
    QImage img = Canvas();
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        // The x argument is the right edge of the column and y its top, so the ink extends left
        // and down from (300, 100).
        DrawVerticalText(p, fm, cell, 300, 100, QString(QChar(0x00A5)));
    }
    const QRect ink = InkBox(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), 100);
    EXPECT_LE(ink.bottom(), 100 + fm.horizontalAdvance(QChar('0')) + 1);
    EXPECT_LE(ink.right(), 300);
}

TEST(TextDevice, TwipsMappingTakesNegatedY) {
    QImage img = Canvas();
    QPainter p(&img);
    // With a y factor of -1 the caller passes logical coordinates that grow upwards, as in the GDI
    // twips mapping: y = -200 lands on row 200. Measured extents stay positive and x is not
    // changed.
    QtTextDevice dc(p, -1);
    dc.SelectFont(Gothic(50), false);
    const SIZE sz = dc.GetTextExtent(Sjis("あ"));
    dc.TextOut(100, -200, Sjis("あ"));
    p.end();
    QRect ink = InkBox(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), 200);
    EXPECT_LE(ink.bottom(), 200 + sz.cy);
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.right(), 100 + sz.cx);
}

TEST(TextDevice, DrawTextAlignsByMeasuredExtentAndClips) {
    QImage img = Canvas();
    QPainter p(&img);
    QtTextDevice dc(p);
    dc.SelectFont(Gothic(40), false);
    const SIZE sz = dc.GetTextExtent("WW");
    dc.DrawText(RECT{50, 50, 350, 150}, "WW", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    // Three characters of 40 pixels need about 120, far more than the 10 available, so ink right
    // of x = 60 would mean that the clip is missing.
    dc.DrawText(RECT{50, 200, 60, 300}, Sjis("あああ"), DT_LEFT | DT_SINGLELINE); // clipped to 10 wide
    p.end();
    // Row 180 lies between the two boxes, which end at 150 and start at 200, so each drawing is
    // measured without the other.
    QRect right = InkBox(img, QRect(0, 0, 400, 180));
    EXPECT_LE(right.right(), 350);
    EXPECT_GE(right.left(), 350 - sz.cx - 1);
    EXPECT_LE(right.bottom(), 150);
    QRect clipped = InkBox(img, QRect(0, 180, 400, 220));
    ASSERT_FALSE(clipped.isNull());
    EXPECT_LE(clipped.right(), 60);
}

TEST(VerticalText, RunsTopDownInsideItsColumn) {
    QImage img = Canvas();
    QPainter p(&img);
    QFont font = Gothic(60);
    p.setFont(font);
    p.setPen(Qt::black);
    QFontMetricsF fm(font);
    const CellMetrics cell = CellMetricsOf(font, fm);
    DrawVerticalText(p, fm, cell, 300, 20, QString::fromUtf8("一二"));
    p.end();
    // With cells of 60 from y = 20, the first character has rows 20 to 79 and the second 80 to
    // 139. Characters set side by side would leave the second area blank.
    QRect first = InkBox(img, QRect(0, 0, 400, 20 + 60));
    QRect second = InkBox(img, QRect(0, 80, 400, 100));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_GT(second.height(), first.height()); // 二 below 一, not beside it
    QRect all = InkBox(img);
    EXPECT_LE(all.right(), 300);
    EXPECT_GE(all.left(), 300 - cell.em - 1);
    EXPECT_EQ(VerticalExtent(fm, cell, QString::fromUtf8("一二")), 2 * cell.em);
}

TEST(VerticalText, LongVowelAndHalfWidthTurnSmallMarksMoveUpRight) {
    EXPECT_EQ(VerticalFormOf(QChar(0x30FC)), VerticalForm::Rotated); // ー
    EXPECT_EQ(VerticalFormOf(QChar('A')), VerticalForm::Rotated);
    EXPECT_EQ(VerticalFormOf(QChar(0xFF71)), VerticalForm::Rotated); // ｱ
    EXPECT_EQ(VerticalFormOf(QChar(0x300C)), VerticalForm::Rotated); // 「
    EXPECT_EQ(VerticalFormOf(QChar(0x3002)), VerticalForm::UpperRight); // 。
    EXPECT_EQ(VerticalFormOf(QChar(0x3063)), VerticalForm::UpperRight); // っ
    EXPECT_EQ(VerticalFormOf(QChar(0x3042)), VerticalForm::Upright); // あ
    // The full-width digit stands upright, although the half-width A and ｱ above are turned.
    EXPECT_EQ(VerticalFormOf(QChar(0xFF11)), VerticalForm::Upright); // １

    QFont font = Gothic(80);
    QFontMetricsF fm(font);
    const CellMetrics cell = CellMetricsOf(font, fm);
    QImage across = Canvas(), down = Canvas(), stop = Canvas();
    {
        QPainter p(&across);
        p.setFont(font);
        p.setPen(Qt::black);
        // The same mark in horizontal writing is the reference: its ink is wider than high here,
        // and must be higher than wide once drawn down the column.
        p.drawText(QPointF(100, 100 + fm.ascent()), QString(QChar(0x30FC)));
    }
    {
        QPainter p(&down);
        p.setFont(font);
        p.setPen(Qt::black);
        DrawVerticalText(p, fm, cell, 200, 100, QString(QChar(0x30FC)));
    }
    {
        QPainter p(&stop);
        p.setFont(font);
        p.setPen(Qt::black);
        DrawVerticalText(p, fm, cell, 200, 100, QString(QChar(0x3002)));
    }
    QRect h = InkBox(across), v = InkBox(down), s = InkBox(stop);
    EXPECT_GT(h.width(), h.height());
    EXPECT_GT(v.height(), v.width());
    // The full stop lies in the upper right quarter of its cell.
    ASSERT_FALSE(s.isNull());
    // With an em of 80 the cell spans x 120 to 200 and y 100 to 180, so the centre of the ink must
    // lie right of 160 and above 140.
    EXPECT_GT(s.center().x(), 200 - cell.em / 2);
    EXPECT_LT(s.center().y(), 100 + cell.em / 2);
}

TEST(VerticalText, SmallKanaSitUpperRightNotMerelyRight) {
    // Horizontal writing sets small kana low in the cell; a vertical column
    // needs them high and to the right, or っ reads as つ.
    for (const char *face : {"ＭＳ ゴシック", "ＭＳ 明朝"}) {
        QFont font = MakeFieldFont(FieldFontDesc{Sjis(face), -200});
        QFontMetricsF fm(font);
        const CellMetrics cell = CellMetricsOf(font, fm);
        for (char16_t c : {u'っ', u'ゃ', u'ァ', u'ョ'}) {
            QImage img = Canvas();
            {
                QPainter p(&img);
                p.setFont(font);
                p.setPen(Qt::black);
                DrawVerticalText(p, fm, cell, 300, 100, QString(QChar(c)));
            }
            // The cell is 100..300 both ways.
            const QRect ink = InkBox(img);
            ASSERT_FALSE(ink.isNull()) << face;
            // QRectF keeps the half pixel that QRect::center() would round away.
            const QPointF centre = QRectF(ink).center();
            // The middle of the cell is (200, 200) and the margin 5 % of the em, 10 pixels here:
            // the centre must lie beyond x = 210 and above y = 190. A glyph moved only to the
            // right fails the second check.
            EXPECT_GT(centre.x(), 200 + 0.05 * cell.em) << face << " U+" << std::hex << unsigned(c);
            EXPECT_LT(centre.y(), 200 - 0.05 * cell.em) << face << " U+" << std::hex << unsigned(c);
            EXPECT_GE(ink.top(), 100) << face;
            EXPECT_LE(ink.right(), 300) << face;
        }
    }
}

TEST(Figures, BoxIsAFrameOrAFilledRectangle) {
    QImage img = Canvas();
    {
        QPainter p(&img);
        DrawFigure(p, RECT{51, 51, 251, 151}, FIGURE_BOX, 10, Qt::black);
        // The box is 14 wide and two sides of 10 would need 20, so no hollow is left and the whole
        // rectangle is filled.
        DrawFigure(p, RECT{301, 301, 315, 315}, FIGURE_BOX, 10, Qt::black); // too small for a frame
    }
    // The ink starts on the left and top coordinates and ends two pixels before the right and
    // bottom ones: 251 gives a last column of 249.
    EXPECT_EQ(InkBox(img, QRect(0, 0, 280, 280)), QRect(QPoint(51, 51), QPoint(249, 149)));
    EXPECT_EQ(qGray(img.pixel(150, 100)), 255); // hollow inside
    // The left side covers columns 51 to 60, so 55 is inside the line and 62 just past it.
    EXPECT_LT(qGray(img.pixel(55, 100)), 128);  // 10 thick
    EXPECT_EQ(qGray(img.pixel(62, 100)), 255);
    EXPECT_LT(qGray(img.pixel(307, 307)), 128); // filled
}

TEST(Figures, SmallCircleIsADotLargeOneARing) {
    QImage img = Canvas();
    {
        QPainter p(&img);
        DrawFigure(p, RECT{11, 11, 110, 110}, FIGURE_CIRCLE, 4, Qt::black);
        DrawFigure(p, RECT{201, 201, 207, 207}, FIGURE_CIRCLE, 4, Qt::black); // d = 2
    }
    EXPECT_EQ(qGray(img.pixel(60, 60)), 255);
    // The ring is 4 thick from its top at row 11, so row 13 is in the line while the centre at
    // (60, 60) stays white.
    EXPECT_LT(qGray(img.pixel(60, 13)), 128);
    QRect dot = InkBox(img, QRect(190, 190, 30, 30));
    ASSERT_FALSE(dot.isNull());
    // A dark centre tells a dot from a small ring. The dot is located by its ink first, so its
    // exact place is not fixed by this test.
    EXPECT_LT(qGray(img.pixel(dot.center())), 128);
}

TEST(Figures, KindsAboveTwelveDrawNothingAndInkStaysInside) {
    // Runs one past the last kind: 0 to 12 must each leave some ink, and 13 none.
    for (int shape = 0; shape <= 13; ++shape) {
        QImage img = Canvas();
        {
            QPainter p(&img);
            DrawFigure(p, RECT{101, 101, 300, 200}, shape, 12, Qt::black);
        }
        QRect ink = InkBox(img);
        if (shape == 13) {
            EXPECT_TRUE(ink.isNull());
            continue;
        }
        ASSERT_FALSE(ink.isNull()) << shape;
        // Right and bottom are exclusive, so 299 and 199 are the last pixels allowed. The line
        // thickness of 12 must therefore grow inwards, not straddle the edge.
        EXPECT_TRUE(QRect(QPoint(101, 101), QPoint(299, 199)).contains(ink)) << shape;
    }
}

TEST(FieldImage, FitsKeepingProportionsCentred) {
    // The smaller of the two ratios decides, and small images are enlarged: min(200 / 50, 100 /
    // 50) = 2 gives 100 x 100, with (200 - 100) / 2 = 50 left free on each side.
    EXPECT_EQ(FitImageRect(RECT{0, 0, 200, 100}, 50, 50), (RECT{50, 0, 150, 100}));
    // Here the width decides: 100 / 200 halves the image to 100 x 50, and its top is 10 + (400 -
    // 50) / 2 = 185.
    EXPECT_EQ(FitImageRect(RECT{10, 10, 110, 410}, 200, 100), (RECT{10, 185, 110, 235}));
    EXPECT_EQ(FitImageRect(RECT{0, 0, 64, 32}, 64, 32), (RECT{0, 0, 64, 32}));
    // An empty path and a file that does not exist both give a null image, so callers can test
    // isNull() instead of handling an error.
    EXPECT_TRUE(LoadFieldImage("").isNull());
    EXPECT_TRUE(LoadFieldImage("/nonexistent/x.bmp").isNull());
}

} // namespace

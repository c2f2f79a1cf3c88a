// The field layer drawn into images: fills and colours by state, frames and
// comb lines, the position correction, line breaks at every zoom, fitting,
// figure marks and field images.
#include "model/attr/formula.h"
#include "model/template/template_access.h"
#include "platform/messages.h"
#include "platform/paint/color.h"
#include "platform/sjis.h"
#include "support/test_form_window.h"
#include "support/test_support.h"
#include "view/draw/field_image.h"
#include "view/render/field_fit.h"
#include "view/render/field_layer.h"
#include "view/render/field_marks.h"

#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

using namespace render;

namespace {

// A COLORREF keeps red in its lowest byte, so 0xC0FFFF is red FF, green FF, blue C0. The colours
// differ from each other and from white, which lets the tests tell from a pixel which rule painted
// it.
constexpr COLORREF kFill = 0xC0FFFF;  // light yellow
constexpr COLORREF kError = 0x8080FF; // pink
constexpr COLORREF kComb = 0x800080;  // purple
constexpr COLORREF kInk = 0x0000FF;   // red figures

// Answers the layer's questions from maps that a test fills beforehand, and records the calls that
// would reach the view. A field missing from the maps has the value 0, no preview text, no place
// in the order and no assignment.
class StandInView : public FieldLayerCallbacks {
public:
    double FieldValue(int field) override { return values.count(field) ? values[field] : 0.0; }
    bool PreviewText(int field, std::string &text) override {
        auto it = preview.find(field);
        if (it == preview.end())
            return false;
        text = it->second;
        return true;
    }
    // A missing field must give -1, because the 0 that the map would insert is a valid first
    // index.
    int OrderIndex(int field) override { return order.count(field) ? order[field] : -1; }
    // Nothing is painted here; the arguments are kept so that a test can check the rectangle and
    // handle size.
    void DrawTracker(QPainter &, int index, const QRect &rc, int handleSize) override {
        trackers.push_back({index, rc, handleSize});
    }
    void FocusEditor() override { ++editorFocused; }
    struct Tracker {
        int index;
        QRect rc;
        int handleSize;
    };
    std::vector<Tracker> trackers;
    int editorFocused = 0;
    bool IsOrderAssigned(int field) override { return assigned.count(field) > 0; }
    std::map<int, double> values;
    std::map<int, std::string> preview;
    std::map<int, int> order;
    std::set<int> assigned;
};

// Tests change the members below and then call Paint, which builds its parameters anew, so a
// change shows in the next paint. GoogleTest makes a new fixture for each test, so no settings
// carry over.
class FieldLayer : public ::testing::Test {
protected:
    // The result points into the fixture's form and view and must not outlive them. hasFocus keeps
    // its default, which the tracker test relies on as being without focus.
    FieldLayerParams Params(double s) {
        FieldLayerParams p;
        p.tmpl = &form.tmpl;
        p.attrs = &form.list;
        p.records = &form.store;
        p.currentRecord = 0;
        p.selectedFields = selected;
        p.selectionRects = selectionRects;
        p.mode = mode;
        p.scale = s;
        p.paperOffset = paperOffset;
        p.settings = settings;
        p.callbacks = &view;
        return p;
    }
    QImage Paint(double s, QSize size = QSize(800, 600)) {
        QImage image(size, QImage::Format_RGB32);
        // The white ground stands for "not painted": a transparent field must leave it showing.
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawFieldLayer(painter, Params(s));
        return image;
    }
    // The lookup result is dereferenced unchecked, so the field must have been added before.
    FieldAttrRec &Attr(int field) { return *form.list.FindField(field); }
    CField &Field(int field) { return *FindFieldByNumber(field, form.tmpl); }

    TestFormWindow form;
    StandInView view;
    std::vector<int> selected;
    std::vector<RECT> selectionRects;
    int mode = CANVAS_INPUT;
    POINT paperOffset{};
    // The members not set here keep their defaults. At 300 dpi one point is 300 / 72, or about 4.2
    // pixels, which the pixel counts in the tests build on.
    RenderSettings settings = [] {
        RenderSettings s;
        s.crFieldFill = kFill;
        s.crErrorFill = kError;
        s.crCombLine = kComb;
        s.nImageDpi = 300;
        return s;
    }();
};

// The share of the pixels of r (exclusive right and bottom) in colour.
double Share(const QImage &image, const RECT &r, COLORREF colour) {
    // Pixels are compared without their alpha byte. The rectangle is not clipped to the image, so
    // callers pass one that lies inside it.
    const QRgb want = ToQColor(colour).rgb();
    int hits = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++all)
            hits += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    // An empty rectangle gives 0.0 instead of a division by zero, so a test that expects 0.0 has
    // to pass a rectangle with pixels in it.
    return all ? double(hits) / all : 0.0;
}

// The point must lie in the image; Near checks that before it calls this.
bool Is(const QImage &image, int x, int y, COLORREF colour) {
    return (image.pixel(x, y) & 0xFFFFFF) == (ToQColor(colour).rgb() & 0xFFFFFF);
}

// Whether any pixel within d of (x, y) has colour.
bool Near(const QImage &image, int x, int y, COLORREF colour, int d) {
    // Searches a square with sides of 2 * d + 1 pixels, so d = 2 looks at up to 25 pixels and
    // allows for rounding and antialiasing at an edge.
    for (int yy = y - d; yy <= y + d; ++yy)
        for (int xx = x - d; xx <= x + d; ++xx)
            if (image.rect().contains(xx, yy) && Is(image, xx, yy, colour))
                return true;
    return false;
}

// The inside of a field at s = 1 without the frame and the pixel beside it.
RECT Inside(const RECT &rc) { return RECT{rc.left + 2, rc.top + 2, rc.right - 1, rc.bottom - 1}; }

} // namespace

TEST_F(FieldLayer, FillsFollowFittingTransparencyAndSelection) {
    const RECT fitting{100, 100, 700, 220};
    const RECT tooSmall{100, 300, 160, 340};
    const int a = form.AddField(fitting);
    const int b = form.AddField(tooSmall);
    form.SetValue(0, a, "AB");
    // Ten full-width characters are too much for a field of 60 x 40 pixels, so this one takes the
    // error fill.
    form.SetValue(0, b, "あいうえおかきくけこ");

    QImage image = Paint(1.0);
    // The limits stay below 1 because the text covers part of the fill, and more of it in the
    // small field.
    EXPECT_GT(Share(image, Inside(fitting), kFill), 0.8);
    EXPECT_GT(Share(image, Inside(tooSmall), kError), 0.5);

    settings.bTransparent = true;
    image = Paint(1.0);
    // Exactly zero: a transparent field that fits may not have a single filled pixel.
    EXPECT_EQ(Share(image, Inside(fitting), kFill), 0.0);
    EXPECT_GT(Share(image, Inside(fitting), 0xFFFFFF), 0.8) << "a fitting transparent field is not filled";
    EXPECT_GT(Share(image, Inside(tooSmall), kError), 0.5) << "a field that does not fit keeps the error fill";

    settings.bTransparent = false;
    // Both fields are selected at once, to show that the selected colours keep fitting and
    // non-fitting fields apart.
    selected = {a, b};
    image = Paint(1.0);
    EXPECT_GT(Share(image, Inside(fitting), kSelectedFieldFill), 0.8);
    EXPECT_GT(Share(image, Inside(tooSmall), kSelectedErrorFill), 0.5);
}

TEST_F(FieldLayer, FigureOnlyFieldThatWouldNotFitHasTheNormalFillUnlessTransparent) {
    const RECT rc{100, 100, 160, 140};
    // Shape 99 is no known figure and inks nothing, so the share measured is that of the fill
    // alone and the limit can be 0.9.
    const int f = form.AddField(rc, [](FieldAttrRec &r) { r.wImageFlags = ATTR_IMAGE_FIGURE; r.nShape = 99; });
    form.SetValue(0, f, "あいうえおかきくけこ");
    EXPECT_GT(Share(Paint(1.0), Inside(rc), kFill), 0.9);
    // The same field and value as above; the transparent setting alone changes the expected fill
    // from normal to error.
    settings.bTransparent = true;
    EXPECT_GT(Share(Paint(1.0), Inside(rc), kError), 0.9);
}

TEST_F(FieldLayer, FormulaFieldsAreGreenAndHugeResultsDoNotFit) {
    const RECT rc{100, 100, 700, 220};
    const RECT huge{100, 300, 700, 420};
    const int f = form.AddField(rc);
    const int g = form.AddField(huge);
    // A formula object without content is enough to mark the field. The number comes from
    // view.values through FieldValue, and no cell is set.
    Attr(f).pFormula = new CFormula;
    Attr(g).pFormula = new CFormula;
    view.values[f] = 12.5;
    view.values[g] = 1e17; // an integer part of 18 digits

    QImage image = Paint(1.0);
    EXPECT_GT(Share(image, Inside(rc), kFormulaFill), 0.8);
    // Sampled on the left edge away from the corners, where the frame is the only thing drawn.
    EXPECT_TRUE(Is(image, rc.left, rc.top + 50, kFormulaFrameColour)) << "the frame is green";
    EXPECT_GT(Share(image, Inside(huge), kError), 0.5);

    selected = {f};
    image = Paint(1.0);
    EXPECT_GT(Share(image, Inside(rc), kSelectedFormulaFill), 0.8);
}

TEST_F(FieldLayer, TextInTheErrorColourIsBlackOnlyWhenItDoesNotFit) {
    const RECT rc{100, 100, 160, 140};
    // With the text in the error colour the value would vanish on the error fill, so black has to
    // replace it there.
    const int f = form.AddField(rc, [](FieldAttrRec &r) { r.crText = kError; });
    form.SetValue(0, f, "あいうえお");
    EXPECT_GT(Share(Paint(1.0), Inside(rc), 0x000000), 0.05);
    form.SetValue(0, f, "1");
    // At 6 points the single digit fits, the fill is no longer the error colour and the text keeps
    // its own, so no black may remain.
    Attr(f).nFontSize = 6;
    EXPECT_EQ(Share(Paint(1.0), Inside(rc), 0x000000), 0.0);
}

TEST_F(FieldLayer, OnlyAPositiveCorrectionMovesTheFields) {
    form.AddField(RECT{100, 100, 300, 200});
    struct Case {
        // The correction in tenths of a millimetre, the zoom, and the column where the left frame
        // line should appear.
        int correction;
        double s;
        int left;
    };
    // +100 (10 mm) at 300 dpi is trunc(300 * 100 / 254) = 118 pixels at s = 1.
    const Case cases[] = {{0, 1.0, 100}, {100, 1.0, 218}, {-50, 1.0, 100}, {100, 0.5, 50 + 59}, {-50, 0.5, 50}};
    for (const Case &c : cases) {
        // Both axes get the same correction, so the row scanned below has to move along with the
        // field.
        paperOffset = POINT{c.correction, c.correction};
        const QImage image = Paint(c.s);
        // The middle of the field. For a correction of 100 at s = 0.5 it is 75 + 59 = 134, inside
        // the shifted field, so the scan from the left crosses its frame.
        const int row = int(150 * c.s) + (c.correction > 0 ? int(300 * c.correction * c.s / 254) : 0);
        // Stays -1 if no frame is found, which no case expects.
        int left = -1;
        for (int x = 0; x < image.width() && left < 0; ++x)
            if (Is(image, x, row, kFrameColour))
                left = x;
        EXPECT_EQ(left, c.left) << "correction " << c.correction << " at s = " << c.s;
    }
}

TEST_F(FieldLayer, DigitCountGivesCombLinesAndDigitBoxesTheirCells) {
    const RECT rc{100, 100, 600, 200};
    // Five digits need four dividing lines; the next field has one digit and needs none.
    const int five = form.AddField(rc, [](FieldAttrRec &r) { r.wLayout = ATTR_LAYOUT_DIGITS; r.nDigits = 5; });
    const int one = form.AddField(RECT{100, 300, 600, 400},
                                  [](FieldAttrRec &r) { r.wLayout = ATTR_LAYOUT_DIGITS; r.nDigits = 1; });
    const int boxes = form.AddField(RECT{100, 450, 400, 550});
    CField &boxField = Field(boxes);
    boxField.wFlags |= FLD_DIGIT_BOXES;
    // Three adjoining cells of 100 pixels that fill the field from 100 to 400.
    for (int k = 0; k < 3; ++k)
        create_outline(&boxField.pCells)->rc = RECT{100 + 100 * k, 450, 200 + 100 * k, 550};
    (void)five;
    (void)one;

    const QImage image = Paint(1.0);
    // Counts a comb pixel only if its left neighbour is not one, so a line several pixels wide
    // counts once. The range leaves out the frame at both ends.
    auto combLines = [&](int y) {
        int lines = 0;
        for (int x = 101; x < 599; ++x)
            lines += Is(image, x, y, kComb) && !Is(image, x - 1, y, kComb);
        return lines;
    };
    EXPECT_EQ(combLines(150), 4);
    EXPECT_EQ(combLines(350), 0);
    // A field of digit boxes shows its cells by their frames, so comb lines would be a second
    // division.
    EXPECT_EQ(combLines(500), 0);
    // The cells are framed, at x = 100, 200, 300 and their right edges.
    EXPECT_TRUE(Is(image, 200, 500, kFrameColour));
    EXPECT_TRUE(Is(image, 300, 500, kFrameColour));
}

TEST_F(FieldLayer, ModesChangeWhatIsDrawn) {
    const RECT rc{100, 100, 300, 200};
    const RECT other{100, 300, 300, 400};
    const int f = form.AddField(rc);
    const int g = form.AddField(other);
    form.SetValue(0, f, "AB");
    // Only f is assigned; g shows the pending colour beside it in the same paint.
    view.assigned = {f};

    mode = CANVAS_FIELD_ORDER;
    QImage image = Paint(1.0);
    // Any text would cover more than one percent of the field, so this limit also proves that the
    // value is left out.
    EXPECT_GT(Share(image, Inside(rc), kOrderAssignedFill), 0.99) << "no text in field-order mode";
    EXPECT_GT(Share(image, Inside(other), kOrderPendingFill), 0.99);
    EXPECT_TRUE(Is(image, rc.left, 150, kFrameColour));

    mode = CANVAS_PRINT_SCALE;
    settings.nPrintScaleX = 0; // never divided by: shown as at 100 %
    settings.nPrintScaleY = 0;
    image = Paint(1.0);
    EXPECT_FALSE(Is(image, rc.left, 150, kFrameColour)) << "no frames in print-scale mode";
    settings.nPrintScaleX = settings.nPrintScaleY = 100;
    // The image painted with a scale of 0 is compared pixel by pixel with the one at 100.
    EXPECT_EQ(Paint(1.0), image);
    settings.nPrintScaleX = settings.nPrintScaleY = 120;
    image = Paint(1.0);
    // Shown shrunk: 300 * 100 / 120 = 250.
    EXPECT_TRUE(Is(image, 240, 120, kFill));
    // The right edge moves from 300 to 250, so column 240 is still filled and 260 is already
    // outside.
    EXPECT_FALSE(Is(image, 260, 120, kFill));

    mode = CANVAS_IMPORT_PREVIEW;
    // No cell was stored for g, so an error fill can only come from this text, whose 20 characters
    // do not fit in 200 x 100 pixels.
    view.preview[g] = platform::Sjis("あいうえおかきくけこさしすせそたちつてと");
    image = Paint(1.0);
    EXPECT_GT(Share(image, Inside(other), kError), 0.3) << "the preview row's value is what is drawn";

    mode = CANVAS_DIVIDER;
    image = Paint(1.0);
    EXPECT_EQ(Share(image, Inside(rc), kFill), 0.0) << "no fills while dividing";
}

TEST_F(FieldLayer, SelectionFrameIsAtLeastOnePixelAtEveryZoom) {
    form.AddField(RECT{160, 160, 480, 480});
    selectionRects = {RECT{160, 160, 480, 480}};
    // The nominal width of 9 pixels becomes 9 and 4 at the first two zooms, and would become 0 at
    // the last two if it were not raised to 1.
    for (double s : {1.0, 0.5, 1.0 / 12, 1.0 / 16}) {
        const QImage image = Paint(s);
        const int left = int(160 * s), width = std::max(1, int(9 * s));
        // The rows taken up by the top and bottom sides are left out; otherwise they would put red
        // into the columns beyond the left side.
        const int y0 = int(160 * s) + width, y1 = int(480 * s) - width;
        auto redInColumn = [&](int x) {
            for (int y = y0; y < y1; ++y)
                if (Is(image, x, y, 0x0000FF))
                    return true;
            return false;
        };
        // These two checks fix the width exactly. At s = 0.5 the left side starts at 80 and is 4
        // wide, so column 83 has red and 84 has none.
        EXPECT_TRUE(redInColumn(left + width - 1)) << "s = " << s;
        EXPECT_FALSE(redInColumn(left + width)) << "s = " << s;
    }
}

TEST_F(FieldLayer, TrackersAreDrawnOnlyWithTheFocusInFieldEditing) {
    form.AddField(RECT{100, 100, 300, 200});
    selectionRects = {RECT{100, 100, 300, 200}};
    mode = CANVAS_FIELD_EDIT;
    // The image is dropped; this paint is made for the calls it causes, or here does not cause.
    Paint(0.5);
    EXPECT_TRUE(view.trackers.empty()) << "no focus, no trackers";
    FieldLayerParams p = Params(0.5);
    p.hasFocus = true;
    // Left unfilled, because the recorded calls are checked and not the pixels.
    QImage image(400, 300, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        DrawFieldLayer(painter, p);
    }
    ASSERT_EQ(view.trackers.size(), 1u);
    // This QRect constructor takes both corner points as given, so the corners are just the
    // field's corners halved.
    EXPECT_EQ(view.trackers[0].rc, QRect(QPoint(50, 50), QPoint(150, 100)));
    EXPECT_EQ(view.trackers[0].handleSize, 6);
    // With the same focus, input mode asks for the editor instead of drawing trackers, so the
    // tracker count stays at 1.
    p.mode = CANVAS_INPUT;
    {
        QPainter painter(&image);
        DrawFieldLayer(painter, p);
    }
    // Exactly 1 also shows that the paint in field editing did not ask for the editor.
    EXPECT_EQ(view.editorFocused, 1);
    EXPECT_EQ(view.trackers.size(), 1u);
}

TEST_F(FieldLayer, RepaintsDrawWhatTheFirstPaintDrew) {
    // Text kept from the first paint at a zoom is replayed on the next ones.
    struct Kind {
        WORD layout;
        int alignH, alignV, digits;
        bool italic, underline;
        const char *value;
    };
    // The rows cover each way of placing text that is kept between paints: the alignments, font
    // styles, digits, several lines and vertical text.
    const Kind kinds[] = {
        {0, 0, 0, 1, false, false, "株式会社ルミナリス"},
        {0, 1, 1, 1, true, false, "中央 Centre"},
        {0, 2, 2, 1, false, true, "12,345"},
        {0, 3, 0, 1, false, false, "均等"},
        {ATTR_LAYOUT_DIGITS, 2, 1, 6, false, false, "98765"},
        {ATTR_LAYOUT_MULTILINE, 0, 0, 1, false, false, "あいうえおかきくけこさしすせそたちつてと"},
        {ATTR_LAYOUT_VERTICAL, 0, 0, 1, false, false, "縦書きー（テスト）"},
        {0, 0, 0, 1, false, false, "\\1,000"},
    };
    int i = 0;
    for (const Kind &k : kinds) {
        // Two columns and four rows. The last field, i = 7, starts at (400, 440) and ends at (760,
        // 540), so all of them stay inside the 800 x 600 image.
        const int x = 20 + (i % 2) * 380, y = 20 + (i / 2) * 140;
        const int f = form.AddField(RECT{x, y, x + 360, y + (k.layout & ATTR_LAYOUT_VERTICAL ? 130 : 100)},
                                    [&](FieldAttrRec &r) {
                                        r.wLayout = k.layout;
                                        r.nAlignH = int16_t(k.alignH);
                                        r.nAlignV = int16_t(k.alignV);
                                        r.nDigits = k.digits;
                                        r.lfFont.lfItalic = k.italic;
                                        r.lfFont.lfUnderline = k.underline;
                                    },
                                    "ＭＳ ゴシック", 7);
        form.SetValue(0, f, k.value);
        ++i;
    }
    for (double s : {1.0, 0.5, 1.0 / 3}) {
        // This paint meets the zoom for the first time and the next one repeats it; their order is
        // what makes the comparison cover both ways of drawing.
        const QImage first = Paint(s);
        const QImage again = Paint(s);
        EXPECT_EQ(again, first) << "s = " << s;
        // Two blank images would be equal too, so enough dark pixels are required as proof of
        // text.
        int dark = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                dark += qGray(first.pixel(x, y)) < 80;
        EXPECT_GT(dark, 100) << "text was drawn at s = " << s;
    }
}

// ---- line breaks at every zoom ---------------------------------------------

namespace {

// A paint device that keeps the text drawn on it, each item with its
// baseline point.
class TextRecorder : public QPaintDevice {
public:
    // The point is the start of the baseline, not the top left corner of the text.
    struct Item {
        QPointF at;
        QString text;
    };
    // Announces every feature so that QPainter hands its calls on instead of emulating them, then
    // drops everything except text. Text sent as a path would be lost here.
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override { items.push_back({p, item.text()}); }
        Type type() const override { return QPaintEngine::User; }
        std::vector<Item> items;
    };
    QPaintEngine *paintEngine() const override { return &engine; }
    // The size of 4000 leaves room for the largest rectangle in these tests at s = 1, and a device
    // pixel ratio of 1 keeps recorded positions equal to drawn ones.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the ratio times its fixed scale here, so the scale itself stands for a
            // ratio of 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
    // Mutable because paintEngine() is const but must return a pointer through which the engine
    // can be changed.
    mutable Engine engine;
};

struct Line {
    QString text;
    double first = 0, last = 0; // x of the first and the last character
};

// Joins neighbouring items with the same baseline into one line, in the order they were drawn. The
// comparison of y is exact, and an item that returns to an earlier baseline starts a new line.
std::vector<Line> LinesOf(const std::vector<TextRecorder::Item> &items) {
    std::vector<Line> lines;
    // Lies far above any real baseline, so the first item opens a line and lines.back() is valid
    // from then on.
    double y = -1e9;
    for (const auto &item : items) {
        if (item.at.y() != y) {
            lines.push_back(Line{QString(), item.at.x(), item.at.x()});
            y = item.at.y();
        }
        lines.back().text += item.text;
        // The start of the last item, not its right end: the width measured later leaves out that
        // last item.
        lines.back().last = item.at.x();
    }
    return lines;
}

} // namespace

TEST_F(FieldLayer, LineBreaksAreTheSameAtEveryZoom) {
    const RECT rc{100, 100, 700, 900};
    struct Layout {
        const char *name;
        WORD layout;
        int alignH;
    };
    const Layout layouts[] = {{"fill mode", ATTR_LAYOUT_MULTILINE, 0},
                              {"three lines, centred", ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT, 1},
                              {"three lines, right", ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT, 2}};
    const int f = form.AddField(rc);
    // Japanese and Latin text mixed, with spaces and a number, offers different places for a line
    // to break.
    form.SetValue(0, f, "ルミナリスは帳票の枠に文字を印刷します。Scanned forms, 123,456 yen. あいうえおかきくけこ");
    for (const Layout &l : layouts) {
        Attr(f).wLayout = l.layout;
        Attr(f).nLines = 3;
        Attr(f).nAlignH = int16_t(l.alignH);
        std::vector<Line> atFullSize;
        // Full size has to come first, because the other zooms are compared with the lines it
        // leaves in atFullSize.
        for (double s : {1.0, 0.5, 0.25, 1.0 / 16}) {
            TextRecorder device;
            {
                QPainter painter(&device);
                DrawFieldLayer(painter, Params(s));
            }
            const std::vector<Line> lines = LinesOf(device.engine.items);
            if (s == 1.0) {
                atFullSize = lines;
                // With fewer lines there would be too few breaks for the comparison to mean
                // anything.
                ASSERT_GE(lines.size(), 3u) << l.name;
                continue;
            }
            ASSERT_EQ(lines.size(), atFullSize.size()) << l.name << " at s = " << s;
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].text, atFullSize[i].text) << l.name << " line " << i << " at s = " << s;
                // Each line keeps its image length at the zoom.
                const double length = atFullSize[i].last - atFullSize[i].first;
                // A line of 400 pixels should measure 200 at s = 0.5 and 25 at 1/16; the 3 pixels
                // allow for positions rounded to whole pixels.
                EXPECT_NEAR(lines[i].last - lines[i].first, length * s, 3.0) << l.name << " line " << i;
            }
        }
    }
}

TEST_F(FieldLayer, OrderNumbersAndTimingMarkLabelsStandAboveTheirRectangles) {
    const int f = form.AddField(RECT{100, 200, 300, 300});
    const int g = form.AddField(RECT{400, 200, 600, 300});
    CField &boxes = Field(g);
    boxes.wFlags |= FLD_DIGIT_BOXES;
    // The cell starts 10 pixels inside the field on both axes, so the expected position tells the
    // cell's corner from the field's.
    create_outline(&boxes.pCells)->rc = RECT{410, 210, 450, 290};
    // The index counts from 0, so 2 is shown as "3"; a field without an index has -1 and is shown
    // as "0".
    view.order[f] = 2;
    create_tmg_rect(&form.tmpl.pTmgRects)->rc = RECT{100, 500, 200, 540};
    form.tmpl.nTmgRects = 1;

    auto texts = [&](int m, bool show) {
        mode = m;
        settings.bShowFieldOrder = show;
        TextRecorder device;
        {
            QPainter painter(&device);
            DrawFieldLayer(painter, Params(1.0));
        }
        std::map<QString, QPointF> at;
        // The recorded points lie on the baseline. Taking off the ascent of the painter's default
        // font turns them into the top of the text, which is what the expected points give.
        const double ascent = QFontMetricsF(QPainter(&device).font()).ascent();
        for (const auto &item : device.engine.items)
            at[item.text] = item.at - QPointF(0, ascent);
        return at;
    };
    // Qt draws the half-width and the kanji parts as two items.
    const QString label = QString::fromUtf8("ﾀｲﾐﾝｸﾞﾏｰｸ");
    std::map<QString, QPointF> at = texts(CANVAS_INPUT, true);
    // A text that was not drawn gives the point (0, 0) from the map, so its absence fails here as
    // well.
    EXPECT_EQ(at[QStringLiteral("3")], QPointF(100, 182));
    EXPECT_EQ(at[QStringLiteral("0")], QPointF(410, 186)) << "outside the input order; at the first cell";
    EXPECT_EQ(at[label], QPointF(130, 480));
    at = texts(CANVAS_INPUT, false);
    EXPECT_EQ(at.count(QStringLiteral("3")), 0u);
    // Field-order mode shows the numbers even with the setting switched off.
    EXPECT_EQ(texts(CANVAS_FIELD_ORDER, false).count(QStringLiteral("3")), 1u);
    at = texts(CANVAS_PRINT_SCALE, true);
    EXPECT_EQ(at.count(QStringLiteral("3")), 0u);
    EXPECT_EQ(at.count(label), 1u) << "labels in every mode";
}

namespace {

// A view window answering the canvas's questions as messages.
class MessageView : public platform::MessageTarget {
public:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case UM_GETFIELDVALUE:
            *platform::FromLParam<double>(lParam) = wParam * 1.5;
            return 0;
        case UM_GETPREVIEWTEXT:
            // Field 2 alone has a preview; for the others the return value 0 means that there is
            // none and the string is not written.
            if (wParam != 2)
                return 0;
            *platform::FromLParam<std::string>(lParam) = "row";
            return 1;
        case UM_GETORDERINDEX:
            // The order messages carry the field number in lParam, unlike the two above, which
            // have it in wParam.
            return lParam == 3 ? 7 : -1;
        case UM_ISORDERASSIGNED:
            return lParam == 3;
        default:
            return 0;
        }
    }
};

} // namespace

TEST(ViewMessageCallbacks, AskTheViewThroughItsMessages) {
    MessageView window;
    ViewMessageCallbacks view(&window);
    EXPECT_EQ(view.FieldValue(4), 6.0);
    std::string text = "old";
    EXPECT_FALSE(view.PreviewText(1, text));
    EXPECT_TRUE(view.PreviewText(2, text));
    EXPECT_EQ(text, "row");
    EXPECT_EQ(view.OrderIndex(3), 7);
    EXPECT_EQ(view.OrderIndex(4), -1);
    EXPECT_TRUE(view.IsOrderAssigned(3));
    EXPECT_FALSE(view.IsOrderAssigned(4));
}

// ---- fitting -----------------------------------------------------------

class Fitting : public FieldLayer {
protected:
    // Returns the size found, or -1 if the search did not set one. Without a text the field's own
    // value is fitted, and the optional result receives the success flag.
    int Fit(int field, const std::string *text = nullptr, bool adjust = false, bool *result = nullptr) {
        int size = -1;
        const bool ok = AutoFitFontSize(Attr(field), Field(field).rcField, size, adjust, text, -1, Params(1.0));
        if (result)
            *result = ok;
        return size;
    }
    bool Fits(int field, const std::string &text, int size) {
        // Takes the fixture's current settings and mode, so a test can change them between two
        // calls.
        return TextFits(Field(field).rcField, text, size, Attr(field), settings, mode);
    }
};

TEST_F(Fitting, SearchFindsTheLargestFittingSizeFromAnyStart) {
    const int f = form.AddField(RECT{0, 0, 600, 100});
    const std::string sample = platform::Sjis("あ");
    // No cell: fitted to the sample character.
    Attr(f).nFontSize = 10;
    const int noCell = Fit(f);
    EXPECT_EQ(noCell, Fit(f, &sample));
    EXPECT_TRUE(Fits(f, sample, noCell));
    // One size more must fail; together with the check above this proves the largest size, not
    // just a fitting one.
    EXPECT_FALSE(Fits(f, sample, noCell + 1));
    // A start that does not fit goes down to the same answer; stored sizes
    // outside 6..72 start inside the range.
    for (int start : {6, 10, 40, 72, 100, 0, -5}) {
        Attr(f).nFontSize = start;
        EXPECT_EQ(Fit(f), noCell) << "start " << start;
    }
    // A longer value fits at a smaller size.
    form.SetValue(0, f, "あいうえおかきくけこ");
    const int longer = Fit(f);
    EXPECT_LT(longer, noCell);
    EXPECT_TRUE(Fits(f, platform::Sjis("あいうえおかきくけこ"), longer));
}

TEST_F(Fitting, EndsOfTheRange) {
    const int big = form.AddField(RECT{0, 0, 3000, 3000});
    const int tiny = form.AddField(RECT{0, 0, 10, 10});
    form.SetValue(0, tiny, "あいう");
    Attr(big).nFontSize = 72;
    // The field would hold far larger characters, so 72 is the upper end of the range and not a
    // result of the space.
    EXPECT_EQ(Fit(big), 72);
    Attr(big).nFontSize = 100;
    EXPECT_EQ(Fit(big), 72);
    bool ok = false;
    // Six points are 25 pixels at 300 dpi, more than the 10 pixels of this field, and yet the
    // lower end of the range is returned.
    EXPECT_EQ(Fit(tiny, nullptr, false, &ok), 6);
    EXPECT_TRUE(ok) << "6 is reported even when nothing fits";
}

TEST_F(Fitting, AdjustGrowsDigitAndLineCounts) {
    const int digits = form.AddField(RECT{0, 0, 1400, 100}, [](FieldAttrRec &r) {
        r.wLayout = ATTR_LAYOUT_DIGITS | ATTR_LAYOUT_LINECOUNT;
        r.nDigits = 5;
        r.nLines = 1;
    });
    const int lines = form.AddField(RECT{0, 0, 1400, 400}, [](FieldAttrRec &r) {
        r.wLayout = ATTR_LAYOUT_MULTILINE | ATTR_LAYOUT_LINECOUNT;
        r.nLines = 2;
    });
    // Seven digits against a count of 5, and below it three lines against a count of 2: neither
    // value can fit at any size until the count grows.
    form.SetValue(0, digits, "1234567");
    form.SetValue(0, lines, "one\r\ntwo\r\nthree");
    bool ok = true;
    Attr(digits).nFontSize = 10;
    // The call without adjusting has to come first, since the adjusting one changes the record.
    EXPECT_EQ(Fit(digits, nullptr, false, &ok), -1) << "size left alone";
    EXPECT_FALSE(ok);
    EXPECT_EQ(Attr(digits).nDigits, 5);
    EXPECT_GT(Fit(digits, nullptr, true, &ok), 0);
    EXPECT_TRUE(ok);
    // The count grows just as far as the value needs, from 5 to 7.
    EXPECT_EQ(Attr(digits).nDigits, 7);

    Fit(lines, nullptr, false, &ok);
    EXPECT_FALSE(ok);
    Fit(lines, nullptr, true, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Attr(lines).nLines, 3);
}

TEST_F(Fitting, FillModeLowersTheSizeWhenLinesRunOut) {
    const int f = form.AddField(RECT{0, 0, 400, 120}, [](FieldAttrRec &r) { r.wLayout = ATTR_LAYOUT_MULTILINE; });
    const std::string one = platform::Sjis("あいう");
    const std::string many = platform::Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねの");
    Attr(f).nFontSize = 12;
    // Both fits start from the same stored 12 points, so the longer text alone causes the
    // difference.
    const int a = Fit(f, &one);
    const int b = Fit(f, &many);
    EXPECT_LT(b, a);
    EXPECT_TRUE(Fits(f, many, b));
}

TEST_F(Fitting, TheErrorFillAgreesWithFittingAtEveryZoom) {
    // Sizes around the limit: the fill is decided at image resolution.
    const RECT rc{100, 100, 500, 160};
    const int f = form.AddField(rc);
    const std::string value = platform::Sjis("あいうえお");
    // The value is in Shift-JIS already and stored as it is, so that Paint and Fits judge the same
    // bytes.
    form.SetRawValue(0, f, value);
    // The field is 60 pixels high. Ten points are about 42 pixels and twenty about 83, so the
    // range has sizes on both sides of the limit.
    for (int size = 10; size <= 20; ++size) {
        Attr(f).nFontSize = size;
        // Decided once per size, without a zoom; each zoom below must show the same answer.
        const bool fits = Fits(f, value, size);
        for (double s : {1.0, 0.5, 0.25, 1.0 / 16}) {
            const QImage image = Paint(s);
            // At 1/16 this leaves a single row, from 8 to 9, clear of the frame.
            const RECT inside{int(rc.left * s) + 2, int(rc.top * s) + 2, int(rc.right * s) - 1, int(rc.bottom * s) - 1};
            // Both sides are yes or no, so an error fill on a fitting field fails just like a
            // missing one.
            EXPECT_EQ(Share(image, inside, kError) > 0.2, !fits) << "size " << size << " at s = " << s;
        }
    }
}

TEST_F(Fitting, PrintScaleZeroIsNeverDividedBy) {
    const int f = form.AddField(RECT{0, 0, 600, 100});
    const std::string value = platform::Sjis("あいう");
    mode = CANVAS_PRINT_SCALE;
    settings.nPrintScaleY = 0;
    // The answer itself does not matter, only that 0 gives the same one as 100.
    const bool atZero = Fits(f, value, 20);
    settings.nPrintScaleY = 100;
    EXPECT_EQ(atZero, Fits(f, value, 20));
}

TEST(InitialFontSize, FromTheCellHeightWithinTheRange) {
    RenderSettings s;
    s.nImageDpi = 300;
    int size = 0;
    // 100 pixels at 300 dpi: 23 points make 96 pixels, 24 make 100.
    InitialFontSize(RECT{0, 0, 400, 100}, size, nullptr, 400, false, s);
    EXPECT_EQ(size, 23);
    InitialFontSize(RECT{0, 0, 4000, 4000}, size, nullptr, 400, false, s);
    // The cell is 4000 pixels high, while 72 points make 300, so the upper end of the range
    // decides.
    EXPECT_EQ(size, 72);
    // A cell lower than its margins counts as one pixel.
    s.bAutoFitText = true;
    // These margins take about 6 pixels on each side, so top and bottom together need more than
    // the cell's 5 pixels of height.
    s.nMarginTop = s.nMarginBottom = s.nMarginLeft = s.nMarginRight = 500;
    InitialFontSize(RECT{0, 0, 40, 5}, size, nullptr, 400, false, s);
    EXPECT_EQ(size, 6);
}

// ---- figures and images -------------------------------------------------

namespace {

// Draws a figure without the field layer, so there is no fill, frame or text and any red pixel
// belongs to the figure. The rectangle is given in image pixels and is not scaled by s.
QImage PaintMark(int shape, const RECT &rc, int lineWidth, double s = 1.0) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    FieldAttrRec attr;
    attr.nShape = shape;
    attr.nLineWidth = lineWidth;
    attr.crShape = kInk;
    QPainter painter(&image);
    DrawFieldMark(painter, rc, s, attr, 300);
    return image;
}

} // namespace

TEST(FieldMarks, EachFigureInksWhereExpected) {
    // Field (100, 100)-(300, 220); the figure area starts one pixel in; the
    // pen is 1 pt = 4 pixels at 300 dpi.
    const RECT rc{100, 100, 300, 220};
    // The clear points matter as much as the inked ones: shapes 2 and 3 swap (120, 113) and (120,
    // 208), and without them a filled field would pass as any figure.
    struct Case {
        int shape;
        std::vector<QPoint> inked;
        std::vector<QPoint> clear;
    };
    const Case cases[] = {
        {0, {{200, 105}, {200, 216}}, {{200, 160}, {110, 110}}},
        {1, {{103, 160}, {297, 160}, {200, 103}}, {{200, 160}}},
        {2, {{200, 160}, {120, 113}}, {{120, 208}}},
        {3, {{200, 160}, {120, 208}}, {{120, 113}}},
        {4, {{120, 113}, {120, 208}}, {{200, 120}}},
        {5, {{200, 160}}, {{200, 140}}},
        {6, {{200, 130}}, {{180, 160}}},
        {7, {{200, 140}, {200, 179}}, {{200, 160}}},
        {8, {{167, 160}, {233, 160}}, {{200, 160}}},
        {9, {{200, 103}, {103, 160}}, {{200, 160}}},
        {10, {{200, 130}, {200, 159}, {200, 188}}, {{200, 145}}},
        {11, {{150, 160}, {199, 160}, {248, 160}}, {{175, 160}}},
        {12, {{202, 216}, {250, 160}}, {{150, 150}}},
    };
    for (const Case &c : cases) {
        const QImage image = PaintMark(c.shape, rc, 100);
        // Inked points may be off by 2 pixels, while clear points need a margin of just 1, so that
        // nearby lines do not disturb them.
        for (const QPoint &p : c.inked)
            EXPECT_TRUE(Near(image, p.x(), p.y(), kInk, 2)) << "shape " << c.shape << " at " << p.x() << "," << p.y();
        for (const QPoint &p : c.clear)
            EXPECT_FALSE(Near(image, p.x(), p.y(), kInk, 1)) << "shape " << c.shape << " at " << p.x() << "," << p.y();
        // Nothing outside the field.
        EXPECT_EQ(Share(image, RECT{0, 0, 400, 100}, kInk), 0.0) << "shape " << c.shape;
    }
    // Numbers below and above the known shapes must draw nothing, so the whole image is measured.
    for (int shape : {13, 50, -1})
        EXPECT_EQ(Share(PaintMark(shape, rc, 100), RECT{0, 0, 400, 300}, kInk), 0.0) << "shape " << shape;
}

TEST(FieldMarks, TinyCircleIsAFilledDotAndThinPensStayVisible) {
    // A 4 x 4 area with a 1-pixel pen: diameter 3, a filled dot.
    const QImage dot = PaintMark(0, RECT{100, 100, 105, 105}, 20);
    EXPECT_TRUE(Is(dot, 102, 103, kInk));
    EXPECT_TRUE(Is(dot, 103, 103, kInk));
    // At 1/16 a 0.1 pt line still has one pixel.
    const QImage thin = PaintMark(5, RECT{10, 10, 60, 30}, 10, 1.0 / 16);
    EXPECT_GT(Share(thin, RECT{10, 10, 60, 30}, kInk), 0.0);
}

class FieldImages : public ::testing::Test {
protected:
    // PNG is lossless, so pixels read back from the file can be compared exactly.
    std::string Save(const QImage &image, const char *name) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    FieldAttrRec WithImage(const std::string &path) {
        FieldAttrRec attr;
        attr.wImageFlags = ATTR_IMAGE_BITMAP;
        // Copies at most one byte less than the buffer holds; a longer path is cut and would name
        // another file.
        std::strncpy(attr.szImagePath, path.c_str(), sizeof attr.szImagePath - 1);
        return attr;
    }
    QImage Canvas() {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    testsupport::TempDir dir;
};

TEST_F(FieldImages, LargeImageIsShrunkAndCentred) {
    // Twice as wide as the field and just as high, so the width decides the scale of one half and
    // the height left over is shared above and below.
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const FieldAttrRec attr = WithImage(Save(red, "red.png"));
    QImage image = Canvas();
    {
        QPainter painter(&image);
        EXPECT_TRUE(DrawImageField(painter, RECT{100, 100, 200, 200}, attr));
    }
    // 100 x 50 at (100, 125).
    EXPECT_EQ(Share(image, RECT{100, 125, 200, 175}, kInk), 1.0);
    // The bands above and below each leave out the one row that touches the image.
    EXPECT_EQ(Share(image, RECT{100, 100, 200, 124}, kInk), 0.0);
    EXPECT_EQ(Share(image, RECT{100, 176, 200, 200}, kInk), 0.0);
}

TEST_F(FieldImages, ImageOfTheFieldsSizeIsCopiedPixelForPixel) {
    QImage pattern(100, 80, QImage::Format_RGB32);
    // A fixed seed gives the same noise in each run. With noise, any smoothing or shift by a pixel
    // changes the result.
    QRandomGenerator rng(13);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, rng.generate() | 0xFF000000u);
    const FieldAttrRec attr = WithImage(Save(pattern, "pattern.png"));
    QImage image = Canvas();
    {
        QPainter painter(&image);
        // The rectangle is 100 x 80, exactly the size of the pattern, so no scaling is needed.
        EXPECT_TRUE(DrawImageField(painter, RECT{50, 60, 150, 140}, attr));
    }
    EXPECT_EQ(image.copy(50, 60, 100, 80), pattern);
}

TEST_F(FieldImages, NothingToDrawIsReportedAndGetsTheErrorFill) {
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string good = Save(red, "red.png");
    const std::string junk = dir.file("junk.png");
    {
        QFile f(QString::fromStdString(junk));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists and can be opened, so this case fails in decoding and not in finding it.
        f.write("not an image");
    }
    struct Case {
        const char *what;
        std::string path;
        RECT rect;
    };
    // The first three cases have room but no usable image, and the last two have a good image but
    // no room: one has zero width, the other has its edges swapped.
    const Case cases[] = {{"no path", "", RECT{10, 10, 50, 50}},
                          {"missing file", dir.file("none.png"), RECT{10, 10, 50, 50}},
                          {"unreadable file", junk, RECT{10, 10, 50, 50}},
                          {"no room", good, RECT{50, 50, 50, 90}},
                          {"inverted room", good, RECT{50, 50, 10, 10}}};
    for (const Case &c : cases) {
        QImage image = Canvas();
        const FieldAttrRec attr = WithImage(c.path);
        {
            QPainter painter(&image);
            EXPECT_FALSE(DrawImageField(painter, c.rect, attr)) << c.what;
        }
        // The good image is plain red, so a single red pixel would show that something was drawn
        // in spite of the result.
        EXPECT_EQ(Share(image, RECT{0, 0, 300, 300}, kInk), 0.0) << c.what;
    }

    // On the canvas the field gets the error fill, also when its margins
    // leave no room.
    TestFormWindow form;
    const RECT rc{10, 10, 30, 30};
    CField *field = create_fld(&form.tmpl.pFields);
    field->rcField = rc;
    field->attr.nFieldNo = 1;
    form.list.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
    FieldAttrRec &rec = *form.list.GetAt(0);
    rec.wImageFlags = ATTR_IMAGE_BITMAP;
    std::strncpy(rec.szImagePath, good.c_str(), sizeof rec.szImagePath - 1);
    // Records and callbacks are left at their defaults; this field's fill is decided by its image
    // and its room.
    FieldLayerParams params;
    params.tmpl = &form.tmpl;
    params.attrs = &form.list;
    params.settings.nImageDpi = 300;
    params.settings.crErrorFill = kError;
    params.settings.bAutoFitText = true;
    // The two side margins need 48 pixels and the field is 20 wide, so the readable image has no
    // room left.
    params.settings.nMarginLeft = params.settings.nMarginRight = 2000; // 24 pixels each
    QImage image = Canvas();
    {
        QPainter painter(&image);
        DrawFieldLayer(painter, params);
    }
    EXPECT_GT(Share(image, Inside(rc), kError), 0.9);
    EXPECT_EQ(Share(image, RECT{0, 0, 300, 300}, kInk), 0.0);
}

TEST_F(FieldImages, DecodedImagesAreKeptUntilTheFileChanges) {
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string path = Save(red, "img.png");
    const QImage first = LoadFieldImage(path);
    // Copies of a QImage that share their pixels have the same cache key, while a newly decoded
    // image would get another one.
    EXPECT_EQ(LoadFieldImage(path).cacheKey(), first.cacheKey()) << "not decoded again";
    // The new image is 10 pixels wider, so its width tells it from a kept copy of the old one.
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Written over the same path, so the path alone cannot tell the loader that its kept image is
    // out of date.
    Save(blue, "img.png");
    const QImage changed = LoadFieldImage(path);
    EXPECT_EQ(changed.width(), 30);
}

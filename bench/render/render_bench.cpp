// Repainting the field layer of a dense A4 form of 999 fields at 300 dpi,
// every field with a value: the whole form at the fit scale, and a window
// of 1920 x 1080 at full size (about 240 fields visible).
#include "platform/sjis.h"
#include "support/test_form_window.h"
#include "view/render/field_layer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kCols = 27, kRows = 37; // 999 fields
constexpr int kPitchX = 91, kPitchY = 94;

std::unique_ptr<TestFormWindow> MakeForm() {
    auto form = std::make_unique<TestFormWindow>();
    static const char *const values[] = {"12", "あい", "345", "ﾙﾐ", "\\80", "6"};
    int i = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col, ++i) {
            const int x = 20 + col * kPitchX, y = 20 + row * kPitchY;
            const int field = form->AddField(RECT{x, y, x + 86, y + 80}, [i](FieldAttrRec &r) {
                r.nAlignH = int16_t(i % 4 == 0 ? 2 : i % 4 == 1 ? 1 : 0);
                r.nAlignV = 1;
            }, "ＭＳ ゴシック", 9);
            form->SetValue(0, field, values[i % 6]);
        }
    }
    return form;
}

struct Canvas {
    std::unique_ptr<TestFormWindow> form = MakeForm();
    render::FieldLayerCallbacks view;
    render::FieldLayerParams Params(double s, POINT origin) {
        render::FieldLayerParams p;
        p.tmpl = &form->tmpl;
        p.attrs = &form->list;
        p.records = &form->store;
        p.scale = s;
        p.origin = origin;
        p.settings.nImageDpi = 300;
        p.settings.crFieldFill = 0xC0FFFF;
        p.settings.crErrorFill = 0x8080FF;
        p.callbacks = &view;
        return p;
    }
};

void Repaint(benchmark::State &state, double s, QSize size, POINT origin) {
    Canvas canvas;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const render::FieldLayerParams params = canvas.Params(s, origin);
    const QRect dirty(QPoint(0, 0), size);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        render::DrawFieldLayer(painter, params, dirty);
    }
}

// A4 at 300 dpi (2480 x 3508) fitted into a window 1100 pixels high.
void RepaintAtFit(benchmark::State &state) { Repaint(state, 1100.0 / 3508, QSize(780, 1100), POINT{0, 0}); }

// Full size, scrolled into the form: 1920 x 1080 of it.
void RepaintAtFullSize(benchmark::State &state) {
    Repaint(state, 1.0, QSize(1920, 1080), POINT{-300, -300});
}

} // namespace

BENCHMARK(RepaintAtFit)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RepaintAtFullSize)->Unit(benchmark::kMillisecond)->MinTime(1.0);


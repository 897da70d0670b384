// What every repaint costs on big drawings: painting all layers while writing the painter code,
// and what saving and opening a project costs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "main_painter.h"
#include "random_ids.h"
#include "vtn_file.h"

using namespace vtn;

namespace {

// `layers` closed shapes of `points` points each, every other point smooth, some gradients.
LayerList makeDrawing(int layers, int points) {
    seedRandomSource(7);
    LayerList out;
    for (int l = 0; l < layers; ++l) {
        auto list = std::make_shared<PointList>();
        const double cx = 50 + (l * 37) % 700, cy = 50 + (l * 53) % 400;
        for (int i = 0; i < points; ++i) {
            const double a = 6.283185307179586 * i / points;
            const QPointF p(cx + 40 * std::cos(a) + 0.25 * l, cy + 40 * std::sin(a) + 0.37);
            if (i % 2)
                list->push_back(DrawPoint::create(p, getRandomInteger(), PointType::HANDLE, true,
                                                  p - QPointF(3, 1.5), p + QPointF(3, 1.5)));
            else
                list->push_back(DrawPoint::create(p, getRandomInteger(), PointType::NORMAL, false,
                                                  {}, {}, i == 0));
        }
        auto close = list->front()->clone();
        close->pointType = PointType::CLOSE;
        list->push_back(close);
        auto layer = VTLayer::create(nullptr, getRandomInteger(), QString("Layer %1").arg(l), list);
        layer->paint =
            VTPaint{0xFF2196F3, l % 2 ? PaintingStyle::fill : PaintingStyle::stroke, 2.0f};
        layer->gradient.type = static_cast<VTGradientType>(l % 3);
        out.push_back(layer);
    }
    return out;
}

void BM_RepaintWithCode(benchmark::State& state) {
    const LayerList layers = makeDrawing(int(state.range(0)), int(state.range(1)));
    VTConfig config("bench", QSizeF(1200, 700));
    config.responsiveCode = state.range(2) != 0;
    QImage image(1200, 700, QImage::Format_ARGB32_Premultiplied);
    qsizetype codeSize = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        MainCustomPainter p(layers, layers.front()->id, config);
        p.onPainterCode = [&](const QString& code) { codeSize = code.size(); };
        p.paint(&painter, QSizeF(1200, 700));
    }
    state.counters["points"] = double(state.range(0) * state.range(1));
    state.counters["code_chars"] = double(codeSize);
}
BENCHMARK(BM_RepaintWithCode)
    ->Args({10, 20, 1})
    ->Args({100, 100, 1})
    ->Args({100, 100, 0})
    ->Args({500, 200, 1})
    ->Unit(benchmark::kMillisecond);

void BM_CodeOnly(benchmark::State& state) {
    const LayerList layers = makeDrawing(int(state.range(0)), int(state.range(1)));
    VTConfig config("bench", QSizeF(1200, 700));
    for (auto _ : state) benchmark::DoNotOptimize(generateCode(layers, config, QSizeF(1200, 700)));
    state.counters["points"] = double(state.range(0) * state.range(1));
}
BENCHMARK(BM_CodeOnly)->Args({100, 100})->Args({500, 200})->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state) {
    const LayerList layers = makeDrawing(int(state.range(0)), int(state.range(1)));
    VTConfig config("bench", QSizeF(1200, 700));
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = encodeVTNFile(prepareRawVTNFileData(layers, config, {}, "N")).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveProject)->Args({100, 100})->Args({500, 200})->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
    const LayerList layers = makeDrawing(int(state.range(0)), int(state.range(1)));
    const QByteArray file =
        encodeVTNFile(prepareRawVTNFileData(layers, VTConfig("bench", QSizeF(1200, 700)), {}, "N"));
    for (auto _ : state) benchmark::DoNotOptimize(readVTNFile(file));
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_OpenProject)->Args({100, 100})->Args({500, 200})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

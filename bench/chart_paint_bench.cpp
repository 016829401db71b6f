// The chart's one drawing path at the sizes the data graph meets after every forward problem and
// inversion step: four curves of a long survey line, and the palette colours of a section.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "charts/grad_palette.h"
#include "charts/plot/chart_data.h"
#include "charts/plot/paint.h"

using namespace kestrane;
using namespace kestrane::plot;

static void BM_PaintDataGraph(benchmark::State &state)
{
    const int points = int(state.range(0));
    ChartData d;
    d.legend.visible = true;
    for (int k = 0; k < 4; ++k) {
        auto *s = d.addSeries<LineSeries>();
        s->pointer.visible = k % 2 == 0;
        s->pointer.style = PointerStyle::Circle;
        s->vertAxis = k < 2 ? AxisSide::Left : AxisSide::Right;
        for (int i = 0; i < points; ++i)
            s->addXY(i * 10.0, std::sin(i * 0.01 + k) * 100);
    }
    QImage image(1600, 500, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        paint(p, d, QRectF(0, 0, 1600, 500));
    }
    state.SetItemsProcessed(state.iterations() * 4 * points);
}
BENCHMARK(BM_PaintDataGraph)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_PaletteColors(benchmark::State &state)
{
    TGradPalette palette;
    palette.SetDefault();
    palette.Stepped = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(palette.GetColors(1023));
}
BENCHMARK(BM_PaletteColors)->Arg(0)->Arg(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The 3D fence viewer's frame: building the scene of 20 curtains of 200 × 50 cells (200,000
// quadrilaterals) with and without transparency (depth order and per-vertex opacity), and, on an
// X display (xvfb-run: Mesa llvmpipe), drawing it through OpenGL.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdio>

#include "views/ui/chart3d.h"

using namespace kestrane;

namespace {

// Builds synthetic fence sections and times scene building on its own and, where a display exists,
// whole frames through the chart widget. TwentyCurtains() supplies the state to both benchmarks,
// and its argument decides whether the opacity table is filled. BM_BuildScene projects with fixed
// axes and camera and never touches a widget, while BM_DrawFrame lets Chart3d do that work from
// the same angles and window size. main() must settle the Qt platform before the application
// object exists, and register the drawing benchmark before the run starts.
Sect3dState TwentyCurtains(bool transparent)
{
    Sect3dState s;
    s.paramlog[0] = false;
    for (int line = 0; line < 20; ++line) {
        fdata row;
        for (int i = 0; i <= 200; ++i)
            row.xnodes.push_back(50.0 * i);
        for (int k = 0; k <= 50; ++k)
            row.znodes.push_back(k * 10.0);
        ararofdoubleM grid(200, arofdoubleM(50));
        for (int c = 0; c < 200; ++c)
            for (int q = 0; q < 50; ++q)
                grid[std::size_t(c)][std::size_t(q)] =
                    2.0 + 0.1 * std::sin(0.05 * c + 0.1 * q + line);
        row.params = {grid};
        const double y = 500.0 * line;
        row.polyline = {{0, y}, {5000, y + 300}, {10000, y}};
        s.rows.push_back(row);
        s.PrepareLine(int(s.rows.size()) - 1);
        s.BuildLineMesh(int(s.rows.size()) - 1);
    }
    s.rows[0].visible = false;
    s.ComputeExtents();
    // The cell values are 2.0 plus or minus 0.1, so these limits span them all.
    s.colorlimits[0] = {1.9, 2.1};
    arofintM colors(kPaletteStripSize);
    // The lowest byte rises by one every two entries while the third falls: entry 100 gives 50 and
    // 205.
    for (int i = 0; i < kPaletteStripSize; ++i)
        colors[std::size_t(i)] = (i / 2) | ((255 - i / 2) << 16);
    s.BuildPaletteStrip(colors, false, 16);
    if (transparent)
        s.opacitytable = {{1.9, 40.0}, {2.1, 100.0}};
    return s;
}

void BM_BuildScene(benchmark::State &st)
{
    const Sect3dState s = TwentyCurtains(st.range(0) != 0);
    Chart3dAxes axes;
    ApplyAxisScales(s, axes);
    LayoutChart3d(axes, 1000, 700);
    Camera3d cam;
    cam.rotation = 30;
    cam.elevation = 20;
    const Projection3d proj = Projection3d::Make(axes, cam, 1000, 700);
    // The chart keeps its scene from frame to frame.
    Scene3d scene;
    for (auto _ : st) {
        BuildScene(s, axes, proj, SceneView::Mesh, nullptr, {}, {}, scene);
        benchmark::DoNotOptimize(scene.triangles.data());
    }
}
BENCHMARK(BM_BuildScene)->Arg(0)->Arg(1)->ArgName("transparent")->Unit(benchmark::kMillisecond);

// One frame: the scene built and drawn, read back so the time includes the GPU's work.
void BM_DrawFrame(benchmark::State &st)
{
    const Sect3dState s = TwentyCurtains(st.range(0) != 0);
    Chart3d chart;
    chart.resize(1000, 700);
    chart.camera().rotation = 30;
    chart.camera().elevation = 20;
    chart.setState(&s);
    chart.show();
    // Handles the pending show and resize events here, so that they do not fall into the first
    // timed frame.
    QApplication::processEvents();
    for (auto _ : st) {
        QImage img = chart.grabFramebuffer();
        benchmark::DoNotOptimize(img.constBits());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // An empty DISPLAY counts as none. The platform variable has to be set before QApplication is
    // constructed, because Qt picks its platform plugin there.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (display)
        qputenv("QT_QPA_PLATFORM", "xcb");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!display)
        std::fputs("bench_chart3d: no X display, drawing not measured (run under xvfb-run)\n",
                   stderr);
    // Qt sees only the program name, which leaves the benchmark flags in argv for Initialize().
    // QApplication keeps a reference to this count, so it must live as long as the application.
    int qargc = 1;
    QApplication app(qargc, argv);
    if (display)
        benchmark::RegisterBenchmark("BM_DrawFrame", BM_DrawFrame)
            ->Arg(0)
            ->Arg(1)
            ->ArgName("transparent")
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

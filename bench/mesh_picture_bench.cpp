// The mesh section's model picture at the size a geophysicist works with: 500 x 200 cells
// following a relief, drawn into a 1600 x 800 picture, as blocks (with and without mesh lines)
// and smooth (node values through the palette texture by the triangle rasteriser). The pictures
// are drawn pixel by pixel into a QImage, which needs no application object.

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>

#include "charts/section2d/mesh_picture.h"
#include "survey/mesh_model.h"

using namespace kestrane;

namespace {

constexpr int kColumns = 500;
constexpr int kRows = 200;
constexpr int kWidth = 1600;
constexpr int kHeight = 800;

MeshModel &model()
{
    static MeshModel m = [] {
        MeshModel mm;
        arofdoubleM x, z;
        for (int i = 0; i <= kColumns; ++i)
            x.push_back(10.0 * i);
        for (int j = 0; j <= kRows; ++j)
            z.push_back(2.0 * j + 0.01 * j * j);
        mm.SetMesh(x, z, {{0, 120}, {1500, 180}, {3200, 90}, {5000, 140}}, 0);
        // A smooth field with a few bodies, so neighbouring cells differ.
        for (int i = 0; i < kColumns; ++i)
            for (int j = 0; j < kRows; ++j)
                mm.grids[0][std::size_t(i)][std::size_t(j)] = 8 * std::sin(i * 0.031) * std::cos(j * 0.047);
        return mm;
    }();
    return m;
}

// The colour range -10 .. 10 on the linear scale.
ColorScale colorScale()
{
    ColorScale scale;
    scale.minvalue = -10;
    scale.maxvalue = 10;
    return scale;
}

PictureMap pictureMap(const MeshModel &m)
{
    return PictureMap::linear(m.xmin, m.ztop, m.xmax, m.zbottom, kWidth, kHeight);
}

} // namespace

static void BM_MeshPictureBlocks(benchmark::State &state)
{
    const MeshModel &m = model();
    MeshChartSettings s;
    s.showmesh = state.range(0) != 0;
    const PictureMap map = pictureMap(m);
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.fill(Qt::transparent);
        DrawMeshCells(picture, m, colorScale(), s, map);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_MeshPictureBlocks)->ArgName("mesh")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_MeshPictureSmooth(benchmark::State &state)
{
    const MeshModel &m = model();
    MeshChartSettings s;
    const PictureMap map = pictureMap(m);
    SmoothInputs in;
    in.texture = raster::PaletteTexture::fromColors(s.palette.ColorTable);
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        RenderSmoothPicture(picture, m, colorScale(), s, map, in);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_MeshPictureSmooth)->Unit(benchmark::kMillisecond);

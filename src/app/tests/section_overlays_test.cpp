// The inversion blocks' borders on the mesh section's picture and the polygon chart's fill under
// the relief, drawn into images and probed at pixels away from the lines' neighbours.

#include "app/section_overlays.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "charts/plot/colors.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_picture.h"
#include "charts/section2d/mesh_section.h"
#include "survey/polygon/polygon_model.h"
#include "survey/mesh_model.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

bool black(const QImage &im, int x, int y)
{
    return im.pixelColor(x, y) == QColor(Qt::black);
}

// A 4 x 3 mesh of 10 m columns and 5 m rows over a 400 x 150 picture: 10 pixels per metre.
struct Picture {
    MeshModel mesh;
    PictureMap map = PictureMap::linear(0, 0, 40, 15, 400, 150);
    QImage image {400, 150, QImage::Format_ARGB32_Premultiplied};
    Picture()
    {
        mesh.SetMesh({0, 10, 20, 30, 40}, {0, 5, 10, 15}, {}, 2.0);
        image.fill(Qt::white);
    }
};

TEST(PaintInversionBlocks, BordersBetweenBlocksOnly)
{
    Picture pic;
    // Row 0 one block per cell, rows 1-2 merged two columns wide, the cell (3, 2) fixed.
    const ararofintM blocks = {{0, 1, 2, 3}, {4, 4, 5, 5}, {4, 4, 5, -1}};
    PaintInversionBlocks(pic.image, pic.mesh, pic.map, blocks);
    const QImage &im = pic.image;
    struct Probe {
        const char *what;
        int x, y;
        bool line;
    };
    const Probe probes[] = {
        {"row 0 | row 1", 50, 50, true},
        {"row 0 | row 1, right", 350, 50, true},
        {"cells of row 0", 100, 25, true},
        {"inside a merged block", 100, 75, false},
        {"between merged blocks", 200, 75, true},
        {"rows 1 and 2 of one block", 50, 100, false},
        {"fixed cell's top", 350, 100, true},
        {"fixed cell's left", 300, 125, true},
        {"outer left border", 0, 25, false},
        {"outer top border", 50, 0, false},
        {"inside a cell", 55, 20, false},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(black(im, p.x, p.y), p.line) << p.what;
}

TEST(PaintInversionBlocks, ATableOfAnotherMeshDrawsNothing)
{
    Picture pic;
    const QImage before = pic.image;
    PaintInversionBlocks(pic.image, pic.mesh, pic.map, {{0, 1, 2, 3}, {4, 5, 6, 7}});
    PaintInversionBlocks(pic.image, pic.mesh, pic.map, {{0, 1}, {2, 3}, {4, 5}});
    EXPECT_EQ(pic.image, before);
}

// The frame fill over a bottom axis from -100 to 1100 m and X nodes 0, 500, 1000: the relief
// depths of the end nodes continue to the axis ends, and everything below the relief is filled.
TEST(PaintPolygonFrameFill, BelowTheReliefOverTheWholeAxis)
{
    QImage im(1300, 600, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::white);
    const plot::ScaleMap h {plot::ScaleKind::Linear, 1.0, -100, 1100, 50, 1250};
    const plot::ScaleMap v {plot::ScaleKind::Linear, 1.0, 0, 500, 50, 550};
    const QRectF plot(50, 50, 1200, 500);
    {
        QPainter p(&im);
        PaintPolygonFrameFill(p, {0, 500, 1000}, {100, 200, 50}, plot, h, v, Qt::red);
    }
    const auto red = [&](double x, double z) {
        return im.pixelColor(int(h.valueToPixel(x)), int(v.valueToPixel(z))) == QColor(Qt::red);
    };
    struct Probe {
        const char *what;
        double x, z;
        bool filled;
    };
    const Probe probes[] = {
        {"left of the mesh, below the first depth", -90, 150, true},
        {"left of the mesh, above it", -90, 60, false},
        {"mid node, below", 500, 260, true},
        {"mid node, above", 500, 150, false},
        {"right of the mesh, below the last depth", 1090, 80, true},
        {"right of the mesh, above it", 1090, 20, false},
        {"near the plot's bottom", 300, 495, true},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(red(p.x, p.z), p.filled) << p.what;
    // Clipped to the plot rectangle.
    EXPECT_EQ(im.pixelColor(20, 400), QColor(Qt::white));
    EXPECT_EQ(im.pixelColor(600, 580), QColor(Qt::white));
}

// On the polygon chart: only with colours from the colour scale and a polygon model, in the colour
// the mesh section gives to the frame's density or magnetisation.
TEST(PolygonChartBeforeDrawAxes, FrameColourFromTheMeshScale)
{
    TTModelSection2d section;
    section.model().SetMesh({0, 500, 1000}, {0, 100, 200}, {}, 1.0);
    section.SetRange(1, 4.0, 0.0);
    TPolygonChart chart;
    chart.resize(600, 400);
    chart.data().bottomAxis().setMinMax(-100, 1100);
    chart.data().leftAxis().setMinMax(-50, 300);
    chart.grab(); // lays the plot out
    const QRectF plot = chart.data().layout().plotRect;
    ASSERT_FALSE(plot.isEmpty());
    const QPoint probe = plot.center().toPoint();

    const auto paintOn = [&](bool colorsFromScale, int method) {
        QImage im(600, 400, QImage::Format_ARGB32_Premultiplied);
        im.fill(Qt::white);
        QPainter p(&im);
        PolygonChartBeforeDrawAxes(p, chart, section, colorsFromScale, method);
        p.end();
        return im.pixelColor(probe);
    };
    chart.model().polymodel.clear();
    EXPECT_EQ(paintOn(true, 0), QColor(Qt::white)); // no model
    Polygon frame;
    frame.props[std::size_t(kSlotDensity)] = 1.0;
    frame.props[std::size_t(kSlotSusceptibility)] = 3.0;
    chart.model().polymodel = {{frame}};
    EXPECT_EQ(paintOn(false, 0), QColor(Qt::white));
    const QColor density = plot::toQColor(section.ValueToColor(1.0));
    const QColor magnetisation = plot::toQColor(section.ValueToColor(3.0));
    ASSERT_NE(density, magnetisation);
    EXPECT_EQ(paintOn(true, 0), density);
    EXPECT_EQ(paintOn(true, 1), magnetisation);
}

}  // namespace KESTRANE_UNITY_ID

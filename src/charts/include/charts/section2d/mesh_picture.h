#pragma once
// The model picture of the mesh section: the cells painted into an image, in blocks (each cell
// one colour, with selection and fixed-cell dot patterns, mesh lines, relief extension and object
// borders) or smooth (node values interpolated through the palette texture by the triangle
// rasteriser, and the layered model's bands, labels and node marks). Free functions over the
// model, the display settings and the map from model positions to picture pixels, so the chart
// widget, exports, tests and benchmarks draw the same pixels.

#include <QImage>
#include <QString>

#include <vector>

#include "charts/grad_palette.h"
#include "charts/plot/color_value.h"
#include "charts/plot/scale.h"
#include "charts/plot/style.h"
#include "charts/raster/triangle_raster.h"
#include "charts/section2d/mesh_colors.h"
#include "numerics/arrays.h"

namespace kestrane {

class MeshModel;

namespace plot {
class Axis;
class ImageItem;
} // namespace plot

// What the main window decides for the layered model's picture.
struct LayeredView {
    bool drawLabels = false;  // "Draw labels": parameter values written on the layers
    bool editMarks = false;   // "Edit mode": boundary nodes marked
    bool transparent = false; // "Transparent": the cells show under the layers' boundaries
    int shownKind = 0;        // parameter kind whose labels are written (layered-model dialog)
    int activeMethod = 0;     // 0 gravity, 1 magnetics: the parameter kind drawn and fixed flags
};

// Display settings of the mesh section (the chart's fields of the same names).
struct MeshChartSettings {
    MeshChartSettings();
    // The defaults of the display settings; the palette's colour table rebuilt at colorcount.
    void SetDisplayDefaults();

    TGradPalette palette;     // its ColorTable holds colorcount + 1 colours, index 0 the lowest
    int colorcount = 1023;
    bool histcolors = false;  // the colour table is histogram-equalised
    bool smoothmode = false;
    bool showcolorbar = true;
    int bargap = 10;          // pixels between the plot and the colour bar
    int barwidth = 15;
    bool showcursormark = true;
    QString colorbartitle;
    plot::Font colorbarfont;
    int meshcolor = plot::kColorGray;
    int bordercolor = plot::kColorBlack;
    int selectcolor = plot::kColorWhite;
    bool selectinverted = true;
    int fixedcolor = plot::kColorBlack;
    bool showmesh = true;
    bool showborders = false;
    int contrastpct = 10;     // "Object difference, %"
    int wandpct = 10;         // "Selection admissibility, %"
    int alterpct = 10;        // "Parameter alteration, %"
    int transparency = 50;    // percent, while a background picture is shown
    double methodmin = 0;     // colour range the main window keeps for the active method
    double methodmax = 0;
    QString palettetext;      // settings text the main window hands over
    LayeredView layeredview;
};

// Model position -> pixel of the model picture. The picture's pixel (0, 0) lies at the model
// corner (xmin, ztop); a picture smaller than the rectangle it covers on screen (a deep zoom)
// scales accordingly.
struct PictureMap {
    plot::ScaleMap h;
    plot::ScaleMap v;
    double originX = 0; // axis pixel of the picture's column 0 and row 0
    double originY = 0;
    double scaleX = 1;  // picture pixels per axis pixel, negative where the axis runs backwards
    double scaleY = 1;
    int width = 0;
    int height = 0;

    // Picture column of x and row of a depth z, rounded half to even.
    int XToPixel(double x) const;
    int ZToPixel(double z) const;

    // The map of a picture of `pictureSize` laid over the image item's rectangle on its axes.
    static PictureMap fromImage(const plot::ImageItem &item, const plot::Axis &h, const plot::Axis &v,
                                QSize pictureSize);
    // The model rectangle (x0, z0)..(x1, z1) spread linearly over a width x height picture.
    static PictureMap linear(double x0, double z0, double x1, double z1, int width, int height);
};

// Picture corners of cell (i, j): left and right columns and the four rows of its corners.
struct CellCorners {
    int x0 = 0, yTL = 0, x1 = 0, yBL = 0, yTR = 0, yBR = 0;
};

// Pixel columns of the X nodes and rows of every node's depth, computed once for a whole picture.
struct MeshPixels {
    std::vector<int> x;   // per X node
    std::vector<int> z;   // per node, X node major: z[i * nz + j]
    int nz = 0;

    static MeshPixels of(const MeshModel &m, const PictureMap &map);
    int zAt(int i, int j) const { return z[std::size_t(i) * std::size_t(nz) + std::size_t(j)]; }
    CellCorners cell(int i, int j) const
    {
        return {x[std::size_t(i)], zAt(i, j), x[std::size_t(i) + 1], zAt(i, j + 1), zAt(i + 1, j), zAt(i + 1, j + 1)};
    }
};

CellCorners cellCorners(const MeshModel &m, const PictureMap &map, int i, int j);

// The 8 x 8 dot pattern of selected and fixed cells: a dot every fourth pixel both ways, at
// (column, row) = (0, 1), (4, 1), (0, 5), (4, 5) of each tile.
const std::array<std::uint8_t, 8> &CellPatternRows();
// Colour of the dots of a cell of colour `cell` (0x00BBGGRR): the selection colour, the fixed-cell
// colour or, for a cell that is both, their mean; white dots turn black on a light cell.
int CellMarkColor(bool selected, bool fixed, int selectcolor, int fixedcolor, int cell);

// Draws cell (i, j) with the given corners into the picture (pixel by pixel, no antialiasing):
// fill or dot pattern, relief extension of the bottom row down to the picture's bottom edge,
// mesh outline or the cell's own edges, and object borders (right and bottom ones too with
// fullBorders, as after an edit).
void DrawMeshCell(raster::Canvas &picture, const MeshModel &m, const MeshChartSettings &s,
                  const ColorScale &scale, const CellCorners &c, int i, int j, bool fullBorders);

// Draws every cell, column by column from the left, each column from the top down.
void DrawMeshCells(QImage &picture, const MeshModel &m, const ColorScale &scale,
                   const MeshChartSettings &s, const PictureMap &map);

// A picture's pixels for the drawing routines (32-bit ARGB formats only; others are converted).
raster::Canvas pictureCanvas(QImage &picture);

// Node values of the smooth picture, [X node][Z node]: the mean of the four cells around each node
// (indices limited to the mesh, so border nodes repeat their own cells), geometric on the
// logarithmic scale.
ararofdoubleM SmoothNodeValues(const ararofdoubleM &grid, int scaletype);

// What the smooth picture needs beside the model and the settings.
struct SmoothInputs {
    raster::PaletteTexture texture;
    bool standalone = false;
    double depthCap = 0; // the depth axis's maximum: layer labels stay above it
};

// Renders the smooth picture: the picture is cleared to transparent, the cells (unless the model
// is layered, where they show only under transparent layers) are drawn as fans of four triangles
// around their centres with texture coordinates interpolated through the palette texture, then
// the layers' bands, boundaries, labels and node marks.
void RenderSmoothPicture(QImage &picture, const MeshModel &m, const ColorScale &scale,
                         const MeshChartSettings &s, const PictureMap &map, const SmoothInputs &in);

} // namespace kestrane

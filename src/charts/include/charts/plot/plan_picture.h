#pragma once
// Pictures laid under the plan views of the stations: a picture file (raster, or SVG as a vector
// picture), a DXF drawing drawn into a vector picture, and the palette of the value maps made
// from the stations' own values.

#include <QImage>
#include <QPicture>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "numerics/expected.h"

namespace kestrane {

namespace plot {
class Chart;
class ImageItem;
class PointSeries;
} // namespace plot

struct DxfDrawing;
class IsolineImages;
class TPseudoSection2d;

struct LoadedPicture {
    QImage image;
    QPicture picture;
    QRectF rect;
    bool ok = false;
    Error error; // why the file could not be read at all (a pipe, a device …); empty otherwise
};

// A raster picture, or an SVG (our stand-in for the old metafiles) as a vector picture, read
// through the one guard. Pictures of more pixels than a sane bound are refused rather than
// allocated.
LoadedPicture LoadPlanPicture(const QString &file);

// The drawing as a vector picture with y running down; `rect` gets its extents in the picture.
QPicture DxfPicture(const DxfDrawing &d, QRectF &rect);

// The value map's section: 30 levels, no contour lines and no levels of the user's, colours
// blue-white-red for topography, else the six colours of the field maps.
void SetPlanValuePalette(TPseudoSection2d &section, bool topography);

// The one background of a plan chart: an image item under everything else, stretched between
// the two points of a corner series that is not drawn. Both are made with the first background.
class PlanBackground
{
public:
    explicit PlanBackground(plot::Chart &chart) : m_chart(chart) { }

    // Null before the first background.
    plot::ImageItem *image() const { return m_image; }
    plot::PointSeries *corners() const { return m_corners; }

    // The picture's pixel (0, 0) at (left, top) and its far corner at (right, bottom), shown.
    void place(const std::array<double, 4> &rect);
    // Switched off; its picture is kept for the next background.
    void hide();

    // The rectangle dialog: preset left, top, right, bottom; nothing when cancelled.
    using AskRectangle =
        std::function<std::optional<std::array<double, 4>>(const std::array<double, 4> &)>;
    enum class Load { Placed, Cancelled, NotLoaded, Unreadable, Failed };
    // A picture file by its extension: ".dxf" drawn, its extents divided by dxfDivisor offered
    // in the dialog; ".sec" with its picture and corners (nothing when either is wanting); any
    // other picture placed by the dialog, preset with the plan's axis ranges. Failed when a
    // reader refused a file, `failure` getting its message: the DXF reader's, or the guard's for
    // a file that is no regular file or too large.
    Load loadFile(const QString &file, const AskRectangle &ask, double dxfDivisor = 1.0,
                  Error *failure = nullptr);
    // The contour picture `isolines` made on the chart becomes the background; its own item
    // stays hidden.
    void takeIsolinePicture(IsolineImages &isolines);

    // The plot area of the chart as it is laid out: corners in axis values, size in pixels.
    struct VisiblePlan {
        double left = 0, top = 0, right = 0, bottom = 0;
        int width = 0, height = 0;
    };
    VisiblePlan visiblePlan();
    // The background placed over the visible plan with `picture` (empty: no picture).
    void placeOverPlan(const VisiblePlan &plan, const QImage &picture);

private:
    void ensure();

    plot::Chart &m_chart;
    plot::ImageItem *m_image = nullptr;
    plot::PointSeries *m_corners = nullptr;
};

} // namespace kestrane

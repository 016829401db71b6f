#pragma once
// Contour pictures of scattered points for other charts (the plan map's grid background, the
// survey editor's station plan): an off-screen contour section triangulates, contours and colours
// the points, and its picture goes into an image item of the target chart, stretched over the
// points' extent. Each target chart gets its own image item and corner series on its first call,
// so two windows keep their own pictures.

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kestrane {

namespace plot {
class Chart;
class ImageItem;
class PointSeries;
} // namespace plot

class TPseudoSection2d;

// One scattered point: x and z are the target chart's horizontal and vertical coordinates.
struct Point3d {
    double x = 0.0;
    double z = 0.0;
    double value = 0.0;
};
using ar3d = std::vector<Point3d>;

// Points closer than this (squared distance in x, z) to an earlier point are left out.
inline constexpr double kNearPointDistance2 = 0.001;

class IsolineImages : public QObject {
    Q_OBJECT

public:
    explicit IsolineImages(QObject *parent = nullptr);
    ~IsolineImages() override;

    // The off-screen section, made at the first call (or here); its left axis is linear.
    TPseudoSection2d &section();

    // Called after the points are loaded and before the section is built: the caller sets the
    // section's levels, palette and options.
    std::function<void(TPseudoSection2d &section)> beforeRender;

    // The target's image item and corner series, made on its first call (null before).
    struct Target {
        plot::ImageItem *image = nullptr;
        plot::PointSeries *corners = nullptr;
    };
    Target targetOf(const plot::Chart &chart) const;

    // Contours the points in the section and shows the picture in `target` over the points'
    // extent. An empty array leaves the section empty and the target's picture empty.
    void MakeIsolineImage(plot::Chart &target, const ar3d &points);

private:
    std::unique_ptr<TPseudoSection2d> m_section;
    std::map<const plot::Chart *, Target> m_targets;
};

} // namespace kestrane

/*
 * Renders contour pictures of point sets for other charts. One hidden section chart does the work
 * for all targets: it is emptied, filled, rebuilt and redrawn on each call, and its raster or
 * vector result is copied to an image item in the target. The items are kept in a map keyed by the
 * target's address, and the entry is erased when that chart is destroyed.
 */
#include "charts/contour/isoline_image.h"

#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"

namespace kestrane {

IsolineImages::IsolineImages(QObject *parent) : QObject(parent) {}

IsolineImages::~IsolineImages() = default;

TPseudoSection2d &IsolineImages::section()
{
    if (!m_section) {
        m_section = std::make_unique<TPseudoSection2d>();
        m_section->leftAxis().setLogarithmic(false);
        // Never shown: a size of its own for the layout its picture is made in.
        m_section->resize(640, 480);
    }
    return *m_section;
}

// Looks up without inserting: a chart that has had no picture made yields a default Target.
IsolineImages::Target IsolineImages::targetOf(const plot::Chart &chart) const
{
    const auto it = m_targets.find(&chart);
    return it == m_targets.end() ? Target{} : it->second;
}

void IsolineImages::MakeIsolineImage(plot::Chart &target, const ar3d &points)
{
    TPseudoSection2d &c = section();
    auto [it, added] = m_targets.try_emplace(&target);
    Target &t = it->second;
    // Items are added on the first call for a target; later calls refill the same ones, so
    // pictures do not pile up.
    if (added) {
        t.image = target.data().addImage();
        t.corners = target.data().addSeries<plot::PointSeries>();
        t.corners->pointer.visible = false;
        t.corners->showInLegend = false;
        t.corners->NoClick = true;
        // A target that goes takes its items with it.
        connect(&target, &QObject::destroyed, this, [this, key = &target] { m_targets.erase(key); });
    }

    ContourSection &s = c.section();
    s.clearPoints();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point3d &p = points[i];
        bool near = false;
        // Compares x and z with all earlier points, including dropped ones, and ignores the value.
        // If B is near A and C is near B alone, both B and C are dropped. The work grows with the
        // square of the point count.
        for (std::size_t j = 0; j < i && !near; ++j) {
            const double dx = p.x - points[j].x, dz = p.z - points[j].z;
            near = dx * dx + dz * dz < kNearPointDistance2;
        }
        if (!near)
            s.AddPoint(false, p.x, p.z, p.value);
    }
    // The last chance to change the section's settings before they are used for this picture.
    if (beforeRender)
        beforeRender(c);
    c.Rebuild(true);
    c.MakeLevels();
    c.Redraw();

    plot::ImageItem &image = *t.image;
    if (s.trianglecount() == 0) {
        // No field: nothing to show, not the last field's picture.
        image.image = QImage();
        image.picture = QPicture();
    } else if (s.smoothmode && !c.imagetool->image.isNull()) {
        image.image = c.imagetool->image;
        image.picture = QPicture();
    } else {
        image.image = QImage();
        image.picture = c.picture();
        image.pictureRect = c.imagetool->pictureRect;
    }
    // The picture over the points' extent, as the section spans it.
    if (c.extentseries->count() == 2) {
        const double x0 = c.extentseries->xValue(0), z0 = c.extentseries->yValue(0);
        const double x1 = c.extentseries->xValue(1), z1 = c.extentseries->yValue(1);
        // The invisible corner points are replaced on each call and follow the picture's area.
        t.corners->clear();
        t.corners->addXY(x0, z0);
        t.corners->addXY(x1, z1);
        image.setArea(x0, z0, x1, z1);
    }
    image.active = true;
    target.update();
}

} // namespace kestrane
